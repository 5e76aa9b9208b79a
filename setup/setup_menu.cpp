#include "setup/setup_menu.h"

// Placeholder until the configuration utility lands.
int run_setup() {
    return 0;
}

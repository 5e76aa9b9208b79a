#include "door/sysop_tools.h"
#include "platform/console/screen.h"

namespace {
// The one copy of the local screen that the help box and the shell put back.
SavedScreen saved_screen;
}  // namespace

void save_screen() {
    screen_save(saved_screen);
}
void restore_screen() {
    screen_restore(saved_screen);
}

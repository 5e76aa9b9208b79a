#include "platform/console/console.h"
#include "platform/console/screen.h"
#include "platform/process.h"
#include "setup/main_menu.h"

namespace {

ExitProc previous_exit_proc = nullptr;

// However the utility ends (a signal included), the sysop gets the normal cursor back.
void restore_cursor() {
    screen_set_cursor(CursorShape::Underline);
    if (previous_exit_proc != nullptr) previous_exit_proc();
}

void run_utility() {
    console_open();
    run_setup();
}

}  // namespace

int main(int argc, char** argv) {
    process_init(argc, argv);
    previous_exit_proc = set_exit_proc(restore_cursor);
    process_run_guarded(run_utility);
}

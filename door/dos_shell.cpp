#include "door/call_notices.h"
#include "door/door_info.h"
#include "door/sysop_tools.h"
#include "door/terminal.h"
#include "platform/console/console.h"
#include "platform/console/console_watch.h"
#include "platform/console/screen.h"
#include "platform/process.h"
#include "serial/port.h"

void door_shell() {
    // A shell is the sysop's alone: without a terminal of the sysop's it would have nowhere to
    // run but the caller's line. Said on the local screen only; the caller sees nothing.
    // A watched call's shell is the watcher's: started by the watching program, on its terminal,
    // as its user. The door never starts one for a remote call itself.
    int terminal_in = -1, terminal_out = -1;
    const bool watcher_runs_it = console_watched();
    if (!watcher_runs_it && !console_sysop_terminal(terminal_in, terminal_out)) {
        screen_writeln("");
        screen_writeln("No DOS shell: the sysop's console has no terminal of its own.");
        return;
    }
    door_writeln("");
    door_writeln("Sysop dropping to Dos, please stand-by....");
    save_screen();
    // No handler of the door may stay active while another program owns the machine.
    if (!door_info.local_mode) port_close();
    // The terminal is handed over and taken back inside; a shell that cannot be started leaves
    // the door where it was.
    if (watcher_runs_it) {
        console_watch_shell();
    } else {
        run_command_interpreter(terminal_in, terminal_out);
    }
    if (!door_info.local_mode) port_open(door_info.com_port);
    restore_screen();
    // The caller was told to stand by: the time in the shell is not theirs to have been idle.
    call_notices_caller_key();
}

#include "door/door_info.h"
#include "door/sysop_tools.h"
#include "door/terminal.h"
#include "platform/process.h"
#include "serial/port.h"

void door_shell() {
    door_writeln("");
    door_writeln("Sysop dropping to Dos, please stand-by....");
    save_screen();
    // No handler of the door may stay active while another program owns the machine.
    if (!door_info.local_mode) port_close();
    // The terminal is handed over and taken back inside; a shell that cannot be started leaves
    // the door where it was.
    run_command_interpreter();
    if (!door_info.local_mode) port_open(door_info.com_port);
    restore_screen();
}

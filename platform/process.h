#pragma once
// The program as DOS runs it: its parameters, its exit code, and the exit chain that runs on
// every way out (the end of main, end_program, a terminating signal, a fatal I/O error).

#include <string>
#include <vector>

// Program start: keeps argv, installs the signal handlers, reads the clock settings.
void process_init(int argc, char** argv);
// DOS ParamCount / ParamStr: parameters 1..n; ParamStr of a missing one is "".
int param_count();
std::string param_str(int index);
void set_params(const std::vector<std::string>& params);  // tests

using ExitProc = void (*)();
// Installs a handler at the head of the chain and returns the one it replaces, which the new
// handler calls when it is done (so handlers run newest first).
ExitProc set_exit_proc(ExitProc handler);
// The exit code of the run in progress (for handlers).
int exit_code();

// Ends the program: runs the exit chain once, restores the terminal and exits with `code`.
[[noreturn]] void end_program(int code);
// For tests: instead of exiting, end_program throws ProgramEnded after running the chain.
struct ProgramEnded {
    int code;
};
void process_set_test_mode(bool throw_instead_of_exit);

// A terminating signal (SIGHUP, SIGTERM, SIGINT) that arrived; 0 when none. The waits check it
// and end the program through the chain. SIGHUP is the caller hanging up.
int process_pending_signal();
void process_check_signals();
// Whether SIGHUP has been seen at all (a hang-up of the terminal the caller is on).
bool process_hangup_seen();

// Runs the command interpreter (COMSPEC, else SHELL, else /bin/sh) with the terminal handed
// over, and waits for it. False when it could not be started.
bool run_command_interpreter();

#pragma once
// The program as DOS runs it: its parameters, its exit code, and the exit chain that runs on
// every way out (the end of main, end_program, a terminating signal, a fatal I/O error).

#include <string>
#include <string_view>
#include <vector>

// Program start: keeps argv, installs the signal handlers, reads the clock settings.
void process_init(int argc, char** argv);
// DOS ParamCount / ParamStr: parameters 1..n; ParamStr of a missing one is "".
int param_count();
std::string param_str(int index);
void set_params(const std::vector<std::string>& params);  // tests

// The exit chain works as the PC runtime's: end_program takes the installed handler, clears the
// slot and calls it; a handler hands over by installing the one it replaced (kept from
// set_exit_proc's result) before it returns. This repeats until the slot stays empty.
using ExitProc = void (*)();
ExitProc set_exit_proc(ExitProc handler);
// The exit code of the run in progress (for handlers), which a handler may change, as the
// runtime's ExitCode: a failure found on the way out still reaches the caller of the program.
int exit_code();
void set_exit_code(int code);

// The exit code of a run the system refused what it needs: memory, a thread, a descriptor, its
// random source. The door's own codes (door/exit_codes.h) never take it.
inline constexpr int EXIT_SYSTEM_REFUSED = 12;

// Ends the program: runs the exit chain once, restores the terminal and exits with `code`.
// Called again while the chain runs (a wait inside a handler seeing a signal, say), it skips the
// rest of the chain.
[[noreturn]] void end_program(int code);
// Ends the program when the system refused it what it needs (memory, a thread, a descriptor):
// `reason` on standard error (and so in the log), then the exit chain with EXIT_SYSTEM_REFUSED.
[[noreturn]] void end_program_refused(std::string_view reason);
// Runs the program's body so that nothing it throws ends it without the exit chain: an exception
// that reaches here (out of memory, a thread or descriptor the system would not give) ends it
// through end_program_refused with the exception's own words. One that cannot reach here (thrown
// where nothing may throw, or on another thread) still restores the terminal and says why before
// the program exits, never an abort.
void process_run_guarded(void (*body)());
// For tests: instead of exiting, end_program throws ProgramEnded after running the chain.
struct ProgramEnded {
    int code;
};
void process_set_test_mode(bool throw_instead_of_exit);
// In test mode the waits count themselves; a test that would wait for ever ends the program with
// this code instead.
inline constexpr int TEST_WAIT_EXHAUSTED = 250;
void process_count_wait();
// Tests: an empty exit chain and no pending signal.
void process_reset();

// Restorers run after the exit chain and from crash-signal handlers, so they must use only
// async-signal-safe calls (tcsetattr, write); the latest registered runs first. The console's
// terminal and a raw-mode line use them.
using RestoreProc = void (*)();
void process_add_restorer(RestoreProc restorer);
// Closers run on every orderly way out, after the exit chain and before the restorers, in the
// order registered: the console gives its terminal back here.
using CloseProc = void (*)();
void process_add_closer(CloseProc closer);
// How the terminal is handed to the sysop's command interpreter and taken back; the console
// registers it when it opens.
void process_set_terminal_handover(void (*suspend)(), void (*resume)());

// Whether descriptor `fd` was open when the program started, before it opened anything of its
// own (0, 1 and 2 closed then stand on /dev/null now and count as not open). A process that never
// ran process_init (the tests, which hand over their lines themselves) has all of them.
bool process_descriptor_inherited(int fd);

// SIGTSTP gives the terminals registered here back as they were while the program is stopped (the
// console's host terminal, a raw-mode line); SIGCONT takes them again. Both procedures must be
// async-signal-safe.
void process_add_stop_handlers(RestoreProc on_stop, RestoreProc on_continue);

// Terminating signals (SIGHUP, SIGTERM, SIGINT) are recorded by their handlers and acted on at
// the waits: process_check_signals ends the program through the chain with exit code 0. SIGHUP
// is the caller hanging up: when the caller's line is the terminal that hung up, the line claims
// it, and carrier loss then ends the call in the watchdog's own way.
void process_check_signals();
// Ends the program at the next wait as an interrupt (SIGINT) would: for a key that means
// "leave" where the program itself cannot be reached.
void process_request_end();
void process_claim_hangup(bool claimed);
bool process_hangup_seen();
int process_pending_signal();
// A terminating signal's name for the sysop ("SIGINT"); "signal N" for any other.
std::string process_signal_name(int signal_number);
// Tests: as if the signal had arrived.
void process_raise_for_test(int signal_number);

// Writes text on standard output as it is (a usage text, a list for a sysop's pipe).
void write_standard_output(std::string_view text);

// Runs the command interpreter (COMSPEC, else SHELL, else /bin/sh) on the sysop's terminal, whose
// descriptors become its standard input, output and error (no other descriptor of the program
// goes with it), and waits for it. False when it could not be started, and at once without a
// terminal (a negative descriptor).
bool run_command_interpreter(int terminal_in, int terminal_out);

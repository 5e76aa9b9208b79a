// A door the system refuses what it needs (a thread, descriptors, memory) ends through its exit
// chain with the reason on standard error and in the log, the console's terminal as it was and
// the refusal's exit code, never an abort.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "tests/reliability/door_process.h"

namespace {

constexpr int EXIT_SYSTEM_REFUSED = 12;
// A user id of its own, which no other process on the machine has.
constexpr uid_t LONE_USER = 64711;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

TEST(SystemRefusals, EachEndsThroughTheExitChainWithItsReason) {
    struct Case {
        const char* name;
        int resource;
        rlim_t limit;
        std::string reason;  // on standard error and in the log
        bool needs_root;     // a process limit counts a user's processes: the door's own user
    };
    const Case cases[] = {
        // The door alone may run as that user: its device thread is one process too many.
        {"no thread", RLIMIT_NPROC, 1,
         "tamble: cannot go on: cannot start the device thread: ", true},
        {"8 MB of address space", RLIMIT_AS, 8'000'000, "tamble: cannot go on: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && geteuid() != 0) {
            std::cout << "skipped " << c.name << ": needs root to run as a user of its own\n";
            continue;
        }
        if (c.resource == RLIMIT_AS && ADDRESS_SANITIZER) {
            std::cout << "skipped " << c.name << ": the address sanitizer needs far more\n";
            continue;
        }
        DoorDirectory dir;
        dir.remote_setup();
        DoorOptions options;
        options.console = true;
        options.user = c.needs_root ? LONE_USER : 0;
        options.limits = {{c.resource, c.limit}};
        options.error_file = dir.path() + "/stderr.txt";
        // The leak checker's own thread would be refused too, and it would end the run its way.
        options.env = {"ASAN_OPTIONS=detect_leaks=0"};
        DoorProcess door(dir, options);
        EXPECT_EQ(door.wait_exit(), EXIT_SYSTEM_REFUSED);
        EXPECT_TRUE(
            same_terminal_settings(door.console_settings(), door.console_settings_before()));
        const std::string said = dir.read("stderr.txt");
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        // The log says it as every error: "ERROR: " in place of the program's name.
        EXPECT_NE(dir.read("TAMBLE.LOG").find("ERROR: " + c.reason.substr(8)), std::string::npos)
            << dir.read("TAMBLE.LOG");
    }
}

}  // namespace

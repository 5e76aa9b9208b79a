/*
 * Runs program bodies through run_to_end, which hands back the exit code, or -1 where the body
 * simply returns, so that endings can be checked inside the test process. The exit handlers record
 * their order in a shared trail, which each test using them clears first.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/process.h"
#include "tests/support/platform_env.h"

namespace {

std::string trail;
// What each handler replaced; it must be saved before the chain runs, or the older handler would
// be lost.
ExitProc first_previous = nullptr;
ExitProc second_previous = nullptr;

void first_handler() {
    trail += "first;";
    set_exit_proc(first_previous);
}
void second_handler() {
    trail += "second;";
    set_exit_proc(second_previous);
}

using ProcessTest = PlatformTest;

TEST_F(ProcessTest, TheExitChainRunsNewestFirstOnceAndKeepsTheCode) {
    trail.clear();
    first_previous = set_exit_proc(first_handler);
    second_previous = set_exit_proc(second_handler);
    EXPECT_EQ(run_to_end([] { end_program(7); }), 7);
    EXPECT_EQ(trail, "second;first;");
}

TEST_F(ProcessTest, ATerminatingSignalEndsTheProgramAtTheNextWait) {
    trail.clear();
    first_previous = set_exit_proc(first_handler);
    // Raised outside run_to_end: the signal stays pending until event_wait acts on it.
    process_raise_for_test(SIGTERM);
    EXPECT_EQ(run_to_end([] { event_wait(1000); }), 0);
    EXPECT_EQ(trail, "first;");
}

TEST_F(ProcessTest, AClaimedHangupIsLeftToTheLine) {
    process_claim_hangup(true);
    process_raise_for_test(SIGHUP);
    EXPECT_EQ(run_to_end([] { event_wait(0); }), -1);
    EXPECT_TRUE(process_hangup_seen());
    process_claim_hangup(false);
    // No second signal is raised: the hangup already seen ends the program once the claim is
    // dropped.
    EXPECT_EQ(run_to_end([] { event_wait(0); }), 0);
}

TEST_F(ProcessTest, ParametersAreNumberedFromOne) {
    set_params({"/L", "3"});
    EXPECT_EQ(param_count(), 2);
    EXPECT_EQ(param_str(1), "/L");
    EXPECT_EQ(param_str(2), "3");
    EXPECT_EQ(param_str(3), "");
    EXPECT_EQ(param_str(0), "");
}

TEST(ClockTest, TheManualClockGivesDateTimeAndPausesAtOnce) {
    clock_set_manual(2026, 3, 7, 23, 59, 59);
    EXPECT_EQ(clock_date().weekday, 6);  // a Saturday
    // 23:59:59 plus 1.5 s is 00:00:00.50 on the 8th; clock_now_ms counts from the set time, hence
    // 1500.
    clock_pause(1500);
    const ClockTime t = clock_time();
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 50);
    EXPECT_EQ(clock_date().day, 8);
    EXPECT_EQ(clock_now_ms(), 1500);
}

// A 32-bit time_t ends in January 2038: there the start could not even be made (mktime gives
// -1) and the door's date fell back to 1970.
TEST(ClockTest, TheDateRunsOnPast2038) {
    // 2040 is a leap year, so two seconds on is 1 March, 00:00:01.
    clock_set_manual(2040, 2, 29, 23, 59, 59);
    clock_advance(2000);
    const ClockDate date = clock_date();
    EXPECT_EQ(date.year, 2040);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 1);
    EXPECT_EQ(date.weekday, 4);  // a Thursday
    EXPECT_EQ(clock_time().second, 1);
}

}  // namespace

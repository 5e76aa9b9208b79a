#pragma once
// The PC's clock: the date, the time of day with hundredths, a monotonic count and pauses.
// TAMBLE_CLOCK_START="YYYY-MM-DD HH:MM:SS" starts it at that local time and TAMBLE_CLOCK_RATE=N
// runs it N times faster; pauses, waits and the time limit all follow it. Unit tests may also
// drive it by hand.

#include <cstdint>

struct ClockDate {
    std::uint16_t year = 0, month = 0, day = 0;
    std::uint16_t weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

struct ClockTime {
    std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Reads the environment settings; called once at program start (and by tests to start over).
void clock_init();
ClockDate clock_date();
ClockTime clock_time();
// Milliseconds of the program's clock since clock_init, monotonic, following the rate.
std::int64_t clock_now_ms();
// Waits `ms` milliseconds of the program's clock, reading no keys; the wait hooks (events.h) run
// first so that the pause shows what was written before it.
void clock_pause(std::int64_t ms);
// The real time a wait of `ms` program milliseconds takes (for timeouts of poll and friends).
std::int64_t clock_real_ms(std::int64_t ms);
// Real milliseconds on a monotonic count, whatever the rate: the lines' deadlines for poll.
std::int64_t real_now_ms();

// Test control: a manual clock stands still between clock_advance calls, and a pause advances it
// at once instead of sleeping.
void clock_set_manual(int year, int month, int day, int hour, int minute, int second);
void clock_advance(std::int64_t ms);
void clock_set_rate(double rate);

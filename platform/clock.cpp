/*
 * Keeps the program's time, which follows the system, runs at another rate or from a chosen start,
 * or is moved by hand. The wall clock is either the system's own or the start time plus the
 * elapsed program time of clock_now_ms, and dates and times are taken from it. All modes share one
 * state record, which clock_init and clock_set_manual replace whole, dropping any earlier rate or
 * start. Pauses are measured in program time and turned into real waiting by clock_real_ms.
 */
#include "platform/clock.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/events.h"
#include "platform/process.h"

namespace {

using steady = std::chrono::steady_clock;

struct ClockState {
    bool manual = false;
    bool system_time = true;  // no start given and rate 1: the system's own time of day
    double rate = 1.0;
    std::time_t start_epoch = 0;  // local wall time at the start
    steady::time_point real_start = steady::now();
    std::int64_t manual_ms = 0;
};

ClockState state;

std::time_t local_epoch(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies at that time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Milliseconds since the epoch of the program's wall clock.
std::int64_t wall_ms() {
    if (state.system_time && !state.manual) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    return static_cast<std::int64_t>(state.start_epoch) * 1000 + clock_now_ms();
}

std::tm wall_tm(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return tm;
}

}  // namespace

void clock_init() {
    state = ClockState{};
    // Serves when only the rate is set: the wall clock then begins at the present time and runs on
    // at that rate.
    state.start_epoch = std::time(nullptr);
    if (const char* rate = std::getenv("TAMBLE_CLOCK_RATE"); rate && *rate) {
        const double value = std::atof(rate);
        // atof gives 0 for text that is no number, so such a setting leaves the rate at 1.
        if (value > 0 && value <= 1e6) state.rate = value;
    }
    if (const char* start = std::getenv("TAMBLE_CLOCK_START"); start && *start) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        if (std::sscanf(start, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
            const std::time_t epoch = local_epoch(y, mo, d, h, mi, s);
            if (epoch != static_cast<std::time_t>(-1)) {
                state.start_epoch = epoch;
                state.system_time = false;
            }
        }
    }
    if (state.rate != 1.0) state.system_time = false;
}

std::int64_t clock_now_ms() {
    if (state.manual) return state.manual_ms;
    const auto real =
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - state.real_start);
    return static_cast<std::int64_t>(static_cast<double>(real.count()) * state.rate / 1000.0);
}

ClockDate clock_date() {
    const std::tm tm = wall_tm(wall_ms());
    return ClockDate{
        static_cast<std::uint16_t>(tm.tm_year + 1900), static_cast<std::uint16_t>(tm.tm_mon + 1),
        static_cast<std::uint16_t>(tm.tm_mday), static_cast<std::uint16_t>(tm.tm_wday)};
}

ClockTime clock_time() {
    // One reading supplies both the seconds and the hundredths, so the two cannot fall on
    // different sides of a second.
    const std::int64_t ms = wall_ms();
    const std::tm tm = wall_tm(ms);
    return ClockTime{static_cast<std::uint16_t>(tm.tm_hour), static_cast<std::uint16_t>(tm.tm_min),
                     static_cast<std::uint16_t>(tm.tm_sec),
                     static_cast<std::uint16_t>((ms % 1000) / 10)};
}

std::int64_t real_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch())
        .count();
}

std::int64_t clock_real_ms(std::int64_t ms) {
    if (state.manual) return 0;
    const double real = static_cast<double>(ms) / state.rate;
    // At rate 10, 5 ms are half a real millisecond; raising that to 1 keeps a waiting loop from
    // spinning on zero timeouts.
    return real < 1.0 && ms > 0 ? 1 : static_cast<std::int64_t>(real);
}

void clock_pause(std::int64_t ms) {
    event_run_wait_hooks();
    if (ms <= 0) return;
    if (state.manual) {
        state.manual_ms += ms;
        return;
    }
    // Sleeps on the clock alone (keys are not read), but a terminating signal still ends it.
    const std::int64_t until = clock_now_ms() + ms;
    // What is left is worked out from the clock on each pass, so a poll that runs late or is cut
    // short by a signal does not move the end. Slices of at most 1000 program milliseconds bring
    // the signal check round during a long pause.
    for (std::int64_t left = ms; left > 0; left = until - clock_now_ms()) {
        process_check_signals();
        poll(nullptr, 0, static_cast<int>(clock_real_ms(left < 1000 ? left : 1000)));
    }
    process_check_signals();
}

void clock_set_manual(int year, int month, int day, int hour, int minute, int second) {
    state = ClockState{};
    state.manual = true;
    state.system_time = false;
    state.start_epoch = local_epoch(year, month, day, hour, minute, second);
}

void clock_advance(std::int64_t ms) {
    // Only manual mode reads this count, so in the other modes the call moves nothing.
    state.manual_ms += ms;
}

void clock_set_rate(double rate) {
    if (rate <= 0) return;
    // Keep the current program time continuous across the change.
    const std::int64_t now = clock_now_ms();
    state.rate = rate;
    state.system_time = false;
    // Backdates the start to fit the new rate: 60,000 ms at rate 10 put it 6 real seconds back,
    // which reads as 60,000 again.
    state.real_start = steady::now() - std::chrono::microseconds(static_cast<std::int64_t>(
                                           static_cast<double>(now) * 1000.0 / rate));
}

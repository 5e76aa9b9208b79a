#include "door/door_log.h"

#include <cstdio>

#include "door/door_info.h"
#include "platform/clock.h"
#include "platform/dos/io_error.h"
#include "platform/dos/log_file.h"
#include "platform/error_stream.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {
std::string program_name = "Tamble";

std::string two_digits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

std::string time_stamp() {
    const ClockDate date = clock_date();
    const ClockTime time = clock_time();
    return pc_decimal(date.year) + "-" + two_digits(date.month) + "-" + two_digits(date.day) + " " +
           two_digits(time.hour) + ":" + two_digits(time.minute) + ":" + two_digits(time.second);
}

// Before the drop file is read the node may still be 0: the run is node 1 then, as the door
// itself settles it.
int node_number() {
    return door_info.node == 0 ? 1 : door_info.node;
}
}  // namespace

void door_log_use(std::string_view dos_name) {
    if (pc_upper(dos_name) == "OFF") dos_name = {};
    log_file_set(dos_name);
}

void log_event(std::string_view text) {
    std::string line = time_stamp() + " Node " + pc_decimal(node_number()) + "  ";
    line.append(text);
    log_file_append(line);
}

void log_error(std::string_view text) {
    log_event(std::string("ERROR: ") + std::string(text));
    error_stream_line(std::string("tamble: ") + std::string(text));
}

void report_io_failure(const DosFailure& failure) {
    log_error(io_failure_text(failure));
    // Told once: a later failure that is not a file's (the lock's) must not repeat this one.
    dos_record_failure({}, dos_error::NONE);
}

void startup_failure(int exit_code, std::string_view message) {
    log_error(message);
    end_program(exit_code);
}

void door_log_program(std::string_view name_and_version) {
    program_name = std::string(name_and_version);
}

const std::string& door_log_program_name() {
    return program_name;
}

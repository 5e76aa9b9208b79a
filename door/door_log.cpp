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

constexpr std::string_view PROGRAM_PREFIX = "tamble: ";

// Every failure any layer says on standard error goes into the log too.
void copy_error_to_log(std::string_view line) {
    if (line.starts_with(PROGRAM_PREFIX)) line.remove_prefix(PROGRAM_PREFIX.size());
    log_event(std::string("ERROR: ") + std::string(line));
}
}  // namespace

void door_log_use(std::string_view dos_name) {
    if (pc_upper(dos_name) == "OFF") dos_name = {};
    log_file_set(dos_name);
    error_stream_set_copy(copy_error_to_log);
}

void log_event(std::string_view text) {
    std::string line = time_stamp() + " Node " + pc_decimal(node_number()) + "  ";
    line.append(text);
    log_file_append(line);
}

void log_error(std::string_view text) {
    // In the log through the copy that door_log_use installed.
    error_stream_line(std::string(PROGRAM_PREFIX) + std::string(text));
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

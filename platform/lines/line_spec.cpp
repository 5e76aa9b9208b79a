/*
 * Turns the text of a line setting into a LineSpec and a LineSpec back into text, and picks the
 * terminal profile a line starts with. Parsing works from the end: the trailing words for telnet
 * and the terminal are cut off first, then the prefix of what remains chooses the form and its
 * number, path or host and port are checked. A failure returns no spec and leaves a message for
 * the user in the error string. The description writes the same syntax the parser reads, so the
 * two have to change together.
 */
#include "platform/lines/line_spec.h"

#include <charconv>

namespace {

// Takes 0 up to and including max. The limit of 9 characters keeps the value within a 32-bit long,
// and the end check refuses trailing characters, as in "3x". On failure the caller's value is left
// untouched.
bool parse_number(std::string_view text, long max, long& value) {
    if (text.empty() || text.size() > 9) return false;
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v < 0 || v > max) return false;
    value = v;
    return true;
}

// The words after the line itself: ",telnet" and one terminal word, in either order.
bool strip_words(std::string_view& text, bool& telnet, std::optional<TerminalProfile>& profile,
                 std::string& error) {
    // Takes one word off the right end each time round: "fd:3,telnet,vt" loses vt, then telnet,
    // and leaves "fd:3". An unknown word stops the loop and stays in the text, so a device path
    // may contain a comma.
    for (;;) {
        const std::size_t comma = text.rfind(',');
        if (comma == std::string_view::npos) return true;
        const std::string_view word = text.substr(comma + 1);
        if (word == "telnet" && !telnet) {
            telnet = true;
        } else if (const auto named = terminal_profile_from_word(word); named && !profile) {
            profile = named;
        } else if (named || word == "telnet") {
            error = "the word ," + std::string(word) + " is given twice";
            return false;
        } else {
            return true;  // part of the line itself, or a mistake the line's rule reports
        }
        text = text.substr(0, comma);
    }
}

// Port 0 passes the number check and is refused here.
bool parse_tcp_port(std::string_view text, std::uint16_t& port) {
    long value = 0;
    if (!parse_number(text, 65535, value) || value == 0) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// "[HOST:]PORT" (a host in brackets for an IPv6 address, as in [::1]:2323); false for a colon
// with no host before it.
bool split_host_port(std::string_view where, std::string_view& host, std::string_view& port) {
    host = {};
    port = where;
    // The last colon separates the port, so the colons within an IPv6 address stay with the host.
    // "2323" alone succeeds with an empty host; ":2323" and "[]:2323" fail.
    const auto colon = where.rfind(':');
    if (colon == std::string_view::npos) return true;
    host = where.substr(0, colon);
    port = where.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return !host.empty();
}

}  // namespace

std::optional<LineSpec> parse_line_spec(std::string_view text, std::string& error) {
    LineSpec spec;
    std::string_view rest = text;
    bool telnet = false;
    if (!strip_words(rest, telnet, spec.profile, error)) return std::nullopt;
    // "none,telnet" fails this test and falls through to the telnet error further down.
    if (rest == "none" && !telnet) {
        spec.kind = LineKind::none;
        return spec;
    }
    if (rest == "stdio") {
        spec.kind = LineKind::stdio;
        spec.telnet = telnet;
        return spec;
    }
    if (rest.substr(0, 3) == "fd:") {
        long fd = 0;
        if (!parse_number(rest.substr(3), 1 << 20, fd)) {
            error = "fd: needs a descriptor number, as in fd:3 or fd:3,telnet";
            return std::nullopt;
        }
        spec.kind = LineKind::fd;
        spec.fd = static_cast<int>(fd);
        spec.telnet = telnet;
        return spec;
    }
    if (rest.substr(0, 8) == "connect:") {
        std::string_view host;
        std::string_view port_text;
        // A bare port is good enough for split_host_port, so "connect:2323" has to be caught by
        // the test for an empty host.
        if (!split_host_port(rest.substr(8), host, port_text) || host.empty()) {
            error = "connect: needs a host and a TCP port, as in connect:127.0.0.1:2323";
            return std::nullopt;
        }
        if (!parse_tcp_port(port_text, spec.tcp_port)) {
            error = "connect: needs a TCP port from 1 to 65535, as in connect:127.0.0.1:2323";
            return std::nullopt;
        }
        spec.kind = LineKind::connect;
        spec.host = std::string(host);
        spec.telnet = telnet;
        return spec;
    }
    // Has to come after the forms that take the word and before those that don't. It also stops
    // "listen:2323,telnet", although a listen line speaks telnet anyway.
    if (telnet) {
        error = ",telnet goes only after stdio, fd:N or connect:HOST:PORT";
        return std::nullopt;
    }
    if (rest.substr(0, 4) == "tty:") {
        if (rest.size() == 4) {
            error = "tty: needs a device path, as in tty:/dev/ttyS0";
            return std::nullopt;
        }
        spec.kind = LineKind::tty;
        spec.path = std::string(rest.substr(4));
        return spec;
    }
    if (rest.substr(0, 7) == "listen:") {
        std::string_view port_text;
        std::string_view host;
        if (!split_host_port(rest.substr(7), host, port_text)) {
            error = "listen: has an empty host before the port";
            return std::nullopt;
        }
        if (!parse_tcp_port(port_text, spec.tcp_port)) {
            error = "listen: needs a TCP port from 1 to 65535, as in listen:2323";
            return std::nullopt;
        }
        spec.kind = LineKind::listen;
        spec.host = std::string(host);
        // Set without being asked for: a listen line has no plain form.
        spec.telnet = true;
        return spec;
    }
    error =
        "expected stdio, fd:N, fd:N,telnet, tty:PATH, listen:[HOST:]PORT, connect:HOST:PORT or "
        "none, with a terminal word ,cp437 ,vt ,utf8 ,ascii or ,auto if wanted";
    return std::nullopt;
}

// The line's own word wins over the control file's default, and that over the kind: with neither
// given, "listen:2323" starts with detection and "stdio" with cp437.
TerminalProfile starting_profile(const LineSpec& spec, std::optional<TerminalProfile> fallback) {
    if (spec.profile) return *spec.profile;
    if (fallback) return *fallback;
    return spec.kind == LineKind::listen ? TerminalProfile::detect : TerminalProfile::cp437;
}

namespace {

std::string describe_line_kind(const LineSpec& spec) {
    const std::string telnet = spec.telnet ? ",telnet" : "";
    switch (spec.kind) {
        case LineKind::none:
            return "none";
        case LineKind::stdio:
            return "stdio" + telnet;
        case LineKind::fd:
            return "fd:" + std::to_string(spec.fd) + telnet;
        case LineKind::tty:
            return "tty:" + spec.path;
        case LineKind::listen:
            // No brackets are needed for an IPv6 host, since reading it back splits at the last
            // colon. Telnet is left out because the parser refuses the word on a listen line.
            return "listen:" + (spec.host.empty() ? "" : spec.host + ":") +
                   std::to_string(spec.tcp_port);
        case LineKind::connect:
            return "connect:" +
                   (spec.host.find(':') != std::string::npos ? "[" + spec.host + "]" : spec.host) +
                   ":" + std::to_string(spec.tcp_port) + telnet;
    }
    return "none";
}

}  // namespace

std::string describe_line_spec(const LineSpec& spec) {
    std::string text = describe_line_kind(spec);
    // The terminal word appears only if the setting named one, and always last: "stdio,vt,telnet"
    // comes back as "stdio,telnet,vt".
    if (spec.profile) text += "," + std::string(terminal_profile_word(*spec.profile));
    return text;
}

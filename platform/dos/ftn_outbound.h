#pragma once
// The files an FTN tosser shares with its mailer (binkd) in the binkley-style outbound and the
// inbound: an FTN address, a file attached to a node in crash flavour, the files waiting in an
// inbound, and a file moved aside once read. The mailer carries the files; nothing here speaks
// to the network. Errors are DOS error numbers, with dos_last_failure() telling what and why.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FtnAddress {
    std::uint16_t zone = 0, net = 0, node = 0, point = 0;
    bool operator==(const FtnAddress&) const = default;
};

// "zone:net/node" or "zone:net/node.point", decimal, zone 1..32767, net and node 0..32767, point
// 0..32767; anything else (blanks, signs, a domain, leading zeros) is no address.
std::optional<FtnAddress> ftn_parse_address(std::string_view text);
// "2:5020/1042", with ".point" only when it is not 0.
std::string ftn_format_address(const FtnAddress& address);

struct FtnAttach {
    std::string outbound;    // the outbound of the mailer's default zone (binkd's domain line)
    std::uint16_t own_zone;  // that default zone: other zones live in "outbound.zzz"
    FtnAddress to;
    std::string attach_dir;  // where the attached file is kept until the mailer sends it
    std::string file_name;   // its name as the far end receives it
    std::string contents;
    // Earlier attaches to the same node whose names start with this are taken back (their flow
    // lines and files): the new file holds all they held.
    std::string superseded_prefix;
    // How long a busy node (the mailer in a session with it) is waited for, polling.
    std::int64_t busy_wait_ms = 30'000;
};

// Writes the file into `attach_dir` by atomic replacement and adds it, to be deleted once sent
// ("^"), to the node's crash flow file (".clo"), holding the node's busy flag (".bsy") meanwhile
// as every program that writes a binkley-style outbound does, so that the mailer never reads a
// flow file half-written or sends a file half-made.
int ftn_attach_crash(const FtnAttach& attach);

// The regular files directly in `dir` whose names end with `suffix` (without regard to case),
// in byte order of their names.
std::vector<std::string> ftn_inbound_files(std::string_view dir, std::string_view suffix);
// Moves `path` into the folder `dir` (created when missing) beside it under its own name, or
// with a number added when that is taken; never overwrites. A DOS error number.
int ftn_move_aside(std::string_view path, std::string_view dir);
// Makes the folder `name` (a DOS name) unless it is there. A DOS error number.
int ftn_make_folder(std::string_view name);

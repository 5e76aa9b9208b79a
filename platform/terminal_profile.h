#pragma once
// What a caller's terminal reads. The programs write CP437 bytes, ANSI-BBS sequences and form
// feeds; a terminal of another kind gets them turned into its own at the very end of the way
// out, so the programs' bytes stay the same for every caller:
//   cp437  the bytes unchanged (ANSI-BBS terminals; hosts that convert CP437 themselves)
//   vt     CP437 bytes, the form feed as cursor home and erase display (an xterm-type terminal
//          behind a host that converts the characters but passes the form feed through)
//   utf8   every PC character as its Unicode character in UTF-8, the form feed as for vt
//   ascii  the nearest ASCII for box, block and accented characters, the form feed as for vt
//   auto   not known yet: found out when the line opens, cp437 when nothing answers

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TerminalProfile : std::uint8_t { cp437, vt, utf8, ascii, detect };

// The profile a setting's word names ("cp437", "vt", "utf8", "ascii", "auto", any case).
std::optional<TerminalProfile> terminal_profile_from_word(std::string_view word);
// The word of a profile, as a sysop writes it.
std::string_view terminal_profile_word(TerminalProfile profile);

// Turns the programs' bytes into a profile's. It keeps its place across calls, so a sequence
// split between two writes is still seen whole. ANSI music (ESC [ M ... control-N) never
// reaches a terminal other than cp437: a VT terminal would take ESC [ M as "delete line" and
// show the notes as text.
class ProfileEncoder {
  public:
    // The most bytes one byte of the programs' can become (the form feed).
    static constexpr std::size_t MAX_EXPANSION = 7;

    explicit ProfileEncoder(TerminalProfile profile = TerminalProfile::cp437) : profile_(profile) {}
    void set_profile(TerminalProfile profile);
    TerminalProfile profile() const { return profile_; }
    // Whether bytes pass unchanged (cp437, and auto until it is decided).
    bool passes_through() const;

    void encode(const std::uint8_t* bytes, std::size_t count, std::string& out);
    void encode(std::string_view text, std::string& out);

  private:
    enum class State : std::uint8_t { text, escape, csi_start, csi, music };
    void put_text(std::uint8_t byte, std::string& out) const;

    TerminalProfile profile_;
    State state_ = State::text;
    std::size_t music_length_ = 0;
};

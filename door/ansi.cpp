/*
 * Carries out what the parser finds in the caller's ANSI text, either on a text screen or, through
 * ansi_follow, with nothing drawn. Each entry point wraps references to the state, and to the
 * screen if there is one, in a short-lived Painter or Follower and hands it with the text to
 * ansi_parser, which calls back for glyphs, controls and finished sequences. What must outlast a
 * call lives in AnsiState, so the pieces of one stream have to come in order and with the same
 * state.
 */
#include "door/ansi.h"

#include <algorithm>

#include "door/ansi_colours.h"
#include "door/ansi_final_bytes.h"
#include "door/ansi_parser.h"
#include "platform/ascii.h"
#include "platform/console/screen.h"

AnsiState ansi_state;

namespace {

constexpr int TAB_WIDTH = 8;
constexpr int LAST_ROW = 25;

// Only a missing number becomes 1: "" moves one place, while an explicit "0" stays 0 and leaves
// the cursor where it is.
int count_or_one(std::string_view params) {
    std::size_t pos = 0;
    const int n = read_sequence_parameter(params, pos);
    return n < 0 ? 1 : n;
}

// The sequence gives the row first but screen_goto takes the column first: "5;10" ends as
// screen_goto(target, 10, 5). With empty parameters pos is already past the end at the second
// read, which must then report no number, so that the cursor goes to 1,1.
[[gnu::noinline]] void move_to(TextScreen& target, std::string_view params) {
    std::size_t pos = 0;
    int row = read_sequence_parameter(params, pos);
    if (row < 0) row = 1;
    ++pos;  // the separator, whatever it is
    int column = read_sequence_parameter(params, pos);
    if (column < 0) column = 1;
    screen_goto(target, column, row);
}

// A move that would leave the screen is dropped whole, not shortened to the edge: from row 20,
// down 10 would reach 30, beyond LAST_ROW, so the cursor stays on row 20. The default arm takes
// any other action as a move back, so callers pass the four moves alone.
void relative_move(TextScreen& target, SequenceAction action, int n) {
    const int x = screen_where_x(target);
    const int y = screen_where_y(target);
    switch (action) {
        case SequenceAction::cursor_up:
            if (y - n >= 1) screen_goto(target, x, y - n);
            break;
        case SequenceAction::cursor_down:
            if (y + n <= LAST_ROW) screen_goto(target, x, y + n);
            break;
        case SequenceAction::cursor_forward:
            if (x + n <= SCREEN_COLUMNS) screen_goto(target, x + n, y);
            break;
        default:  // cursor_back
            if (x - n >= 1) screen_goto(target, x - n, y);
            break;
    }
}

void play_music(std::string_view params) {
    // The min keeps empty parameters from making substr throw; they give an empty tune.
    ansi_play(params.substr(std::min<std::size_t>(1, params.size())));  // after the M
}

[[gnu::noinline]] void other_sequence(TextScreen& target, AnsiState& state, SequenceAction action,
                                      std::string_view params) {
    switch (action) {
        case SequenceAction::colours:
            ansi_remembered_colours(target, state, params);
            break;
        case SequenceAction::cursor_position:
            move_to(target, params);
            break;
        case SequenceAction::cursor_up:
        case SequenceAction::cursor_down:
        case SequenceAction::cursor_forward:
        case SequenceAction::cursor_back:
            relative_move(target, action, count_or_one(params));
            break;
        case SequenceAction::erase_line:
            screen_clear_eol(target);
            break;
        case SequenceAction::save_cursor:
            // One place is kept for each state, without colours: a second save overwrites the
            // first, and a restore may come in a later write.
            state.saved_column = static_cast<std::uint16_t>(screen_where_x(target));
            state.saved_row = static_cast<std::uint16_t>(screen_where_y(target));
            break;
        case SequenceAction::restore_cursor:
            screen_goto(target, state.saved_column, state.saved_row);
            break;
        case SequenceAction::music:
            play_music(params);
            break;
        case SequenceAction::none:
            break;  // the parser ends sequences at final bytes alone
    }
}

// What the parser finds, done on a screen and an interpreter's state.
struct Painter {
    TextScreen& target;
    AnsiState& state;

    void glyphs(const std::uint8_t* bytes, std::size_t count) {
        screen_write_glyphs(target, bytes, count);
    }
    void short_glyphs(const std::uint8_t* bytes, std::size_t count) {
        screen_write_short_glyphs(target, bytes, count);
    }
    void screen_char(std::uint8_t c) { screen_write_char(target, c); }
    void form_feed() { screen_clear_window(target); }
    void tab() {
        // At least one space, then on to the next multiple of 8; the bound only guards a screen
        // whose cursor would not move.
        for (int i = 0; i < SCREEN_COLUMNS; ++i) {
            // Written before the test, so a cursor already on a stop moves on: column 3 takes five
            // spaces to reach 8, column 8 takes eight to reach 16.
            screen_write_char(target, ' ');
            if (screen_where_x(target) % TAB_WIDTH == 0) break;
        }
    }
    void lone_escape() {
        // Only the flags change, not the screen's present colours; the effect shows at the next
        // colour sequence, where a bare "31" after this gives plain red even if bold was on
        // before.
        state.bold = state.blink = false;
        screen_write_char(target, static_cast<std::uint8_t>(ascii::ESC));
    }
    // The sequences ANSI art is made of (colours, places, moves to the right) inline on every
    // path; the rest through one call.
    [[gnu::always_inline]] void sequence(char final_byte, std::string_view params) {
        switch (const SequenceAction action = sequence_action(final_byte)) {
            case SequenceAction::colours:
                // The quick way takes only full settings such as "0;1;33;44" and changes nothing
                // when it returns false, so the fallback still meets the colours it needs for its
                // look-up.
                if (!ansi_full_colours(target, state, params))
                    ansi_remembered_colours(target, state, params);
                break;
            case SequenceAction::cursor_position:
                move_to(target, params);
                break;
            case SequenceAction::cursor_forward:
                relative_move(target, action, count_or_one(params));
                break;
            default:
                other_sequence(target, state, action, params);
                break;
        }
    }
};

// A screen nobody sees: the sequences are followed, and only the music is carried out.
struct Follower {
    // Colour and cursor sequences leave this untouched, so drawing resumed later starts from the
    // colours and saved place the last drawing left.
    AnsiState& state;

    void glyphs(const std::uint8_t*, std::size_t) {}
    void short_glyphs(const std::uint8_t*, std::size_t) {}
    void screen_char(std::uint8_t) {}
    void form_feed() {}
    void tab() {}
    void lone_escape() { state.bold = state.blink = false; }
    void sequence(char final_byte, std::string_view params) {
        if (sequence_action(final_byte) == SequenceAction::music) play_music(params);
    }
};

}  // namespace

void ansi_reset() {
    music_state = MusicState{};
    // Without this, the first bytes of the next write could be taken as the rest of a sequence cut
    // off earlier. The saved cursor and the remembered colours are kept here, unlike in
    // ansi_state_reset.
    ansi_parser::abandon_sequence(ansi_state);
    ansi_state.bold = ansi_state.blink = false;
    screen_writeln(" ANSI-BBS driver routines installed.");
    screen_writeln(" Local rendering of the caller's screens, with ANSI music on the speaker.");
    screen_writeln(" Part of the Tamble door.");
}

void ansi_write_to(TextScreen& target, AnsiState& state, std::string_view text) {
    Painter painter{target, state};
    ansi_parser::draw<ansi_parser::NativeBlocks>(state, painter, text);
}

void ansi_write_portably(TextScreen& target, AnsiState& state, std::string_view text) {
    Painter painter{target, state};
    ansi_parser::draw<ansi_parser::PortableBlocks>(state, painter, text);
}

void ansi_write(std::string_view text) {
    ansi_write_to(screen, ansi_state, text);
}

void ansi_follow(std::string_view text) {
    Follower follower{ansi_state};
    ansi_parser::follow(ansi_state, follower, text);
}

void ansi_state_reset() {
    ansi_state = AnsiState{};
    music_state = MusicState{};
    // The colour memory is shared by every screen and state, outside both records, so it has to be
    // emptied separately for a run to start with nothing remembered.
    ansi_colours_forget();
}

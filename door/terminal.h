#pragma once
// The door terminal: every character the door shows and every key it reads. Output goes to the
// caller (through the port layer, as ANSI sequences for colours and moves) and to the local screen
// at once; keys come from either side.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc_colours.h"

// The caller's cursor keys as door_read_key gives them (the PC's control-E, X, D and S).
inline constexpr char CURSOR_UP_KEY = 5;
inline constexpr char CURSOR_DOWN_KEY = 24;
inline constexpr char CURSOR_RIGHT_KEY = 4;
inline constexpr char CURSOR_LEFT_KEY = 19;

inline constexpr std::size_t DOOR_STRING_LENGTH = 255;
inline constexpr std::size_t DOOR_NAME_LENGTH = 60;

struct TerminalState {
    std::uint8_t fore = pc_colour::LIGHT_GREY;
    std::uint8_t back = pc_colour::BLACK;
    std::int16_t local_fore = pc_colour::LIGHT_GREY, local_back = pc_colour::BLACK;
    std::int16_t default_fore = pc_colour::LIGHT_GREY, default_back = pc_colour::BLACK;
    std::int16_t line_count = 1;
    bool more_enabled = true;
    std::string stacked_input;
    char held_key = 0;
    bool last_key_remote = false;
    bool local_ansi = false;
    // No console shows the local screen for the rest of the run (start-up found none): the status
    // line need not move every second, and unless the call notices read the screen back, the
    // local copy of the output is not drawn (of a screen file only its ANSI music still plays).
    bool console_unseen = false;
    std::string door_name = "Your Door Name";
    std::uint8_t screen_rows = 25;
};

extern TerminalState terminal;
void terminal_reset();

// The sequences the door sends for a colour (0-15 foreground, 0-7 background) and a cursor move,
// for text that must look the same elsewhere (the score bulletins). A dim foreground comes with
// a reset ("0;3F"), which takes the background back to black on the caller's side too: the
// door's own colour rule, which its screens allow for by sending the background after it.
std::string ansi_fore_sequence(int colour);
std::string ansi_back_sequence(int colour);
std::string ansi_goto_sequence(int column, int row);

void door_send(std::string_view text);
void door_write(std::string_view text);
// As much of `text` as the caller's port takes now without waiting, to both sides; returns how
// much (0 only when door_write of the first byte would wait for room).
std::size_t door_write_some(std::string_view text);
void door_writeln(std::string_view text);
void door_fore(int colour);
void door_back(int colour);
void door_goto(int column, int row);
void door_clear_screen();
bool door_key_waiting();
char door_read_key();
std::string door_read_line();

// Applies a colour to the local screen, recording it as local_fore / local_back; applied only
// when the control file leaves local colour on.
void local_set_fore(int colour);
void local_set_back(int colour);
// Writes to the local screen only (through the ANSI interpreter while local_ansi is set).
void local_write(std::string_view text);

#include "platform/console/watch_screen.h"

#include <algorithm>

#include "platform/console/screen.h"

namespace {
constexpr std::size_t HEADER = 4;  // rows, cursor column, cursor row, cursor shape
}

std::string watch_screen_payload() {
    const int rows = screen.rows;
    std::string payload;
    payload.reserve(HEADER + static_cast<std::size_t>(rows * SCREEN_COLUMNS) * 2);
    payload += static_cast<char>(rows);
    payload += static_cast<char>(screen.cursor_column);
    payload += static_cast<char>(screen.cursor_row);
    payload += static_cast<char>(screen.cursor_shape == CursorShape::Hidden ? 0 : 1);
    for (int i = 0; i < rows * SCREEN_COLUMNS; ++i) {
        const ScreenCell& cell = screen.cells[static_cast<std::size_t>(i)];
        payload += static_cast<char>(cell.ch);
        payload += static_cast<char>(cell.attr);
    }
    return payload;
}

bool watch_apply_screen(std::string_view payload) {
    if (payload.size() < HEADER) return false;
    const int rows = static_cast<unsigned char>(payload[0]);
    if ((rows != 25 && rows != SCREEN_MAX_ROWS) ||
        payload.size() != HEADER + static_cast<std::size_t>(rows * SCREEN_COLUMNS) * 2)
        return false;
    if (rows != screen.rows)
        screen_set_mode(rows == 25 ? ScreenMode::Color80x25 : ScreenMode::Font8x8);
    screen.rows = rows;
    screen.window_bottom = rows;
    for (int i = 0; i < rows * SCREEN_COLUMNS; ++i) {
        const auto at = HEADER + static_cast<std::size_t>(i) * 2;
        screen.cells[static_cast<std::size_t>(i)] = ScreenCell{
            static_cast<std::uint8_t>(payload[at]), static_cast<std::uint8_t>(payload[at + 1])};
    }
    screen.cursor_column =
        std::clamp<int>(static_cast<unsigned char>(payload[1]), 1, SCREEN_COLUMNS);
    screen.cursor_row = std::clamp<int>(static_cast<unsigned char>(payload[2]), 1, rows);
    screen.cursor_shape = payload[3] == 0 ? CursorShape::Hidden : CursorShape::Underline;
    ++screen.generation;
    return true;
}

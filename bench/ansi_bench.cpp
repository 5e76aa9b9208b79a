// The local copy of the caller's screen alone: the shipped screen files, repeated to a few
// megabytes, through the interpreter in 64 KB pieces as a screen file is shown, with every row
// drawn (a console shows it) and with only the rows from the notice row down (nobody sees it).
// The reference in the same run is memchr looking for every escape in the same bytes, about the
// least any interpreter must do to find its sequences.
//
//   ansi_bench [DATA_DIR] [MEGABYTES] [drawn|unseen|followed]   (default: data, 4, all)
//
// One measure alone, under `perf stat -e cycles:u,instructions:u` (or callgrind, where the
// counters are not there), gives its cycles or instructions a byte; "followed" is the screen no
// console shows and no notice reads back, whose sequences are only followed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "door/ansi.h"
#include "platform/ascii.h"
#include "platform/console/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t PIECE = 64 * 1024;
constexpr int NOTICE_ROW = 24;
constexpr int ROUNDS = 5;

std::string screens(const std::filesystem::path& directory, double megabytes) {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".ANS") names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    std::string one;
    for (const auto& name : names) {
        std::ifstream in(name, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        one += text.substr(0, text.find(ascii::SUB));
    }
    if (one.empty()) return one;
    std::string all;
    const auto want = static_cast<std::size_t>(megabytes * 1e6);
    while (all.size() < want)
        all += one;
    return all;
}

// Nanoseconds a byte, the least of ROUNDS.
double ns_per_byte(const std::string& text, const std::function<void(std::string_view)>& run) {
    double best = 1e30;
    for (int round = 0; round < ROUNDS; ++round) {
        screen_reset();
        ansi_state_reset();
        screen_window(1, 1, SCREEN_COLUMNS, NOTICE_ROW);
        const auto started = Clock::now();
        for (std::size_t at = 0; at < text.size(); at += PIECE)
            run(std::string_view(text).substr(at, PIECE));
        const std::chrono::duration<double, std::nano> took = Clock::now() - started;
        best = std::min(best, took.count() / static_cast<double>(text.size()));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string text =
        screens(argc > 1 ? argv[1] : "data", argc > 2 ? std::atof(argv[2]) : 4);
    if (text.empty()) {
        std::fprintf(stderr, "no .ANS screens found\n");
        return 1;
    }
    const std::string only = argc > 3 ? argv[3] : "";
    if (only == "drawn" || only == "unseen" || only == "followed") {
        screen_reset();
        ansi_state_reset();
        screen_window(1, 1, SCREEN_COLUMNS, NOTICE_ROW);
        screen_draw_from_row(only == "drawn" ? 1 : NOTICE_ROW);
        for (std::size_t at = 0; at < text.size(); at += PIECE) {
            if (only == "followed") {
                ansi_follow(std::string_view(text).substr(at, PIECE));
            } else {
                ansi_write(std::string_view(text).substr(at, PIECE));
            }
        }
        std::printf("%zu bytes, cursor at %d,%d\n", text.size(), screen.cursor_column,
                    screen.cursor_row);
        return 0;
    }
    std::size_t escapes = 0;
    const double scan = ns_per_byte(text, [&escapes](std::string_view piece) {
        for (const char *at = piece.data(), *end = at + piece.size();
             (at = static_cast<const char*>(
                  std::memchr(at, ascii::ESC, static_cast<std::size_t>(end - at))));
             ++at)
            ++escapes;
    });
    const double drawn = ns_per_byte(text, [](std::string_view piece) { ansi_write(piece); });
    const double unseen = ns_per_byte(text, [](std::string_view piece) {
        screen_draw_from_row(NOTICE_ROW);
        ansi_write(piece);
        screen_draw_from_row(1);
    });
    std::printf("%.2f MB of screen files, a sequence every %.1f bytes, least of %d:\n",
                static_cast<double>(text.size()) / 1e6,
                static_cast<double>(text.size() * ROUNDS) / static_cast<double>(escapes), ROUNDS);
    std::printf("  memchr for escapes      %6.3f ns/byte\n", scan);
    std::printf("  every row drawn         %6.3f ns/byte   %5.1fx memchr\n", drawn, drawn / scan);
    std::printf("  from the notice row     %6.3f ns/byte   %5.1fx memchr\n", unseen, unseen / scan);
    return 0;
}

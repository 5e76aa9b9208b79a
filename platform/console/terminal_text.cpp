/*
 * Turns runs of CP437 text into UTF-8 with ANSI colours and writes them on standard output if that
 * terminal may show them. The byte string is built without touching the terminal. The writer makes
 * its checks first and returns false with nothing written when one of them fails.
 */
#include "platform/console/terminal_text.h"

#include <unistd.h>

#include <cstdint>

#include "platform/ascii.h"
#include "platform/console/console.h"
#include "platform/control_sequences.h"
#include "platform/cp437.h"
#include "platform/process.h"

namespace {

constexpr int PC_BRIGHT = 8;

std::string colour_sequence(int colour) {
    // Both forms begin with a reset, so bold from a bright run (8 to 15) cannot carry over into a
    // dark one that follows.
    if (colour >= PC_BRIGHT)
        return csi({sgr::RESET, sgr::BOLD, sgr::FOREGROUND + ansi_hue(colour)}, 'm');
    return csi({sgr::RESET, sgr::FOREGROUND + ansi_hue(colour)}, 'm');
}

// What the terminal must take as a control stays one; every other byte is its PC glyph.
bool kept_as_control(char byte) {
    return byte == ascii::BEL || byte == ascii::LF || byte == ascii::CR;
}

}  // namespace

std::string terminal_text_bytes(const std::vector<TerminalTextRun>& runs) {
    std::string out;
    bool coloured = false;
    for (const TerminalTextRun& run : runs) {
        if (run.colour != TERMINAL_OWN_COLOUR) {
            out += colour_sequence(run.colour);
            coloured = true;
        } else if (coloured) {
            // Needed only on leaving a coloured run; runs in the terminal's own colours alone
            // produce no sequence.
            out += csi_seq::SGR_RESET;
            coloured = false;
        }
        for (const char byte : run.text) {
            if (kept_as_control(byte)) {
                out.push_back(byte);
            } else {
                // The cast keeps bytes from 0x80 up from becoming negative where char is signed.
                utf8_append(out, cp437_to_unicode(static_cast<std::uint8_t>(byte)));
            }
        }
    }
    if (coloured) out += csi_seq::SGR_RESET;
    return out;
}

bool terminal_text_write(const std::vector<TerminalTextRun>& runs,
                         const std::vector<StreamIdentity>& caller_streams) {
    if (console_switched_off() || console_attached() || isatty(STDOUT_FILENO) != 1) return false;
    if (may_be_any_of(identity_of_descriptor(STDOUT_FILENO), caller_streams)) return false;
    write_standard_output(terminal_text_bytes(runs));
    return true;
}

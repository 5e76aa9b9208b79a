#pragma once
// The keys today's terminals send, made into the keys the door's own rules know, before those
// rules see anything:
//   DEL (the Backspace of most terminals)      backspace
//   CR LF, CR NUL                              one CR; a LF alone is Enter too
//   ESC [ ... A/B/C/D, ESC O A/B/C/D           the cursor key as ESC [ A/B/C/D
//   any other escape sequence (function keys,  nothing: taken whole, so no part of it lands
//   Home/End, a cursor-position report)        as keys
//   ESC and any other byte                     as they came (the door's rule: ESC, then the key)
//   NUL and the byte after it                  as they came (a PC's extended key: its scan code)
//   NUL with nothing after it                  nothing (what a host leaves of a CR NUL)
// A sequence split between reads is put together; an escape with nothing after it for
// LONE_ESCAPE_MS is a key of its own, and a NUL with nothing after it for as long is dropped, so
// that it never waits in the queue as the first half of a key that is not coming.

#include <cstddef>
#include <cstdint>
#include <string>

class CallerInput {
  public:
    // Real milliseconds an escape waits for the rest of its sequence.
    static constexpr std::int64_t LONE_ESCAPE_MS = 100;

    // The caller's bytes, normalised, appended to `out`.
    void decode(const std::uint8_t* bytes, std::size_t count, std::string& out);
    // Whether the start of an escape sequence is held back, waiting for its rest.
    bool holding() const { return state_ != State::data && state_ != State::after_cr; }
    // The rest did not come: what was held becomes keys (a lone ESC, ESC O) or nothing (the
    // beginning of a longer sequence, a lone NUL).
    void give_up(std::string& out);

  private:
    enum class State : std::uint8_t { data, after_cr, escape, csi, csi_bracket, ss3, extended };
    void sequence_done(char final_byte, std::string& out);

    State state_ = State::data;
    std::size_t sequence_length_ = 0;
};

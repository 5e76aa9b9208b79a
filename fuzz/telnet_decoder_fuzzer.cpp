// Any bytes from a caller: the decoder never crashes, never hands on more data than it was
// given, and its answers are whole three-byte option replies.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/lines/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TelnetCodec codec;
    codec.opening_offer();
    // Half the inputs as a line that asked for the terminal's name.
    if (size && (data[0] & 1)) codec.request_terminal_type();
    std::string out, replies;
    // Split at the first byte's value, so that sequences cut between two reads are covered.
    const std::size_t split = size ? data[0] % (size + 1) : 0;
    codec.decode(data, split, out, replies);
    codec.decode(data + split, size - split, out, replies);
    if (out.size() > size || replies.size() % 3 != 0) std::abort();
    return 0;
}

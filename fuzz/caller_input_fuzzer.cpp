// Any bytes a caller's terminal sends: the key normaliser never crashes, never hands on more
// keys than it was given bytes, and leaves nothing held once it gives up; the probe's answers
// come out of the same bytes the same way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/caller_input.h"
#include "platform/lines/terminal_detect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Split at the first byte's value, so that sequences cut between two reads are covered.
    const std::size_t split = size ? data[0] % (size + 1) : 0;
    CallerInput input;
    std::string keys;
    input.decode(data, split, keys);
    input.decode(data + split, size - split, keys);
    input.give_up(keys);
    if (keys.size() > size || input.holding()) std::abort();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ProbeAnswers answers;
    std::string typed;
    answers.take(bytes.substr(0, split), typed);
    answers.take(bytes.substr(split), typed);
    answers.finish(typed);
    if (typed.size() > size || answers.count() > 2) std::abort();
    return 0;
}

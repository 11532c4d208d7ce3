// The replay reader on any file, and its round trip: a file it reads is written again to the
// same bytes, and its records read as the reader promised. When SF_FUZZ_SEE names the game's
// sprite folder, a file that reads is also verified: its run is stepped through the game's
// world, which must take any start and any record the reader lets through.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/replay_file.h"
#include "shell/replay_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReplayFile replay;
    std::string error;
    if (!parse_replay(bytes, "", &replay, &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (encode_replay(replay) != bytes) std::abort();
    ReplayStreamReader reader(replay.stream, replay.start.now);
    ReplayRecord record;
    uint32_t steps = 0;
    for (int got; (got = reader.next(&record)) != 0;) {
        if (got < 0) std::abort();
        steps += record.kind == RECORD_STEP;
    }
    if (steps != replay.steps) std::abort();

    // Stepping costs time per step: only short runs, so the fuzzer keeps its pace.
    static const char* const see = std::getenv("SF_FUZZ_SEE");
    if (see && replay.steps <= 5000) {
        replay.start.gameVersion = SF_PROJECT_VERSION;
        verify_replay_bytes(encode_replay(replay), see, &error);
    }
    return 0;
}

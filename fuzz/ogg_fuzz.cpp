// The Ogg Vorbis decoder on a stream held in memory: the open with its header packets, the
// stream's channels, rate and length, one plain read to the end (bounded), then looping reads
// that go on from the start at the end, as music does. A read never returns more than asked,
// and a looping read never spins on a stream that yields no samples.
#include <climits>
#include <cstdlib>

#include "audio/ogg_decoder.h"
#include "audio/sound_decoder.h"

namespace {

constexpr int PIECE = 4096;
// Bytes read before a run stops: enough for the small seeds to end and loop several times.
constexpr int PLAIN_LIMIT = 1 << 22;
constexpr int LOOPED_PIECES = 256;

void check(int got) {
    if (got < 0 || got > PIECE) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enable_ogg_decoder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    DecoderContext* stream = open_decoder_on_memory(data, static_cast<int>(size));
    if (stream == nullptr) return 0;
    if (decoder_channels(stream) <= 0 || decoder_rate(stream) <= 0) std::abort();
    decoder_frames(stream);
    static uint8_t buffer[PIECE];
    for (int total = 0; total < PLAIN_LIMIT; total += PIECE) {
        const int got = decoder_read(stream, buffer, PIECE, 0);
        check(got);
        if (got < PIECE) break;
    }
    if (decoder_rewind(stream) == 0) {
        for (int i = 0; i < LOOPED_PIECES; ++i) {
            const int got = decoder_read(stream, buffer, PIECE, DECODE_LOOP);
            check(got);
            if (got < PIECE) break;
        }
    }
    decoder_close(stream);
    return 0;
}

#include "audio/music_stream.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "audio/mixer.h"
#include "audio/sound_decoder.h"
#include "platform/audio_output.h"
#include "system/program.h"

namespace {

// The shortest wait between two looks at a voice, and the bytes a voice plays a millisecond.
constexpr int REFILL_POLL_MS = 10;
constexpr int OUTPUT_BYTES_PER_MS = AUDIO_RATE * 4 / 1000;

// The refill threads, one per voice that plays a stream. Main thread only.
std::thread refillThreads[VOICE_COUNT];

// Wakes a refill thread from its wait between two looks at its voice as soon as its stream is
// ended, so that ending (or restarting) a stream does not wait for the thread's next look.
std::mutex wakeMutex;
std::condition_variable wake;

// Waits up to ms milliseconds; returns false once the stream has been ended.
bool wait_while_active(Voice* voice, int ms) {
    std::unique_lock<std::mutex> lock(wakeMutex);
    return !wake.wait_for(lock, std::chrono::milliseconds(ms),
                          [voice] { return voice->streamActive.load() == 0; });
}

// Ends the stream of a voice and wakes its refill thread.
void end_stream(Voice& voice) {
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        voice.streamActive.store(0);
    }
    wake.notify_all();
}

// Decodes `half` bytes into `to`, silencing whatever the decoder could not fill. Returns true
// when the stream ended inside this half.
bool fill_half(DecoderContext* decoder, uint8_t* to, int half, uint32_t flags) {
    int got = decoder_read(decoder, to, half, flags);
    if (got < 0) got = 0;
    if (got < half) std::memset(to + got, 0, size_t(half - got));
    return got < half;
}

// The refill of one streamed voice: which half is to be decoded next, and where the stream
// ended once it has.
struct Refill {
    Voice* voice = nullptr;
    DecoderContext* decoder = nullptr;
    uint32_t flags = 0;
    bool secondNext = true;
    int endHalf = -1;  // the half holding the last bytes, once known
};

// One look at the voice: decodes the half it has left, if it has. The voice plays the ring as a
// loop; remaining counts down from the ring size, so remaining > half means the voice is in the
// first half. Returns false once the refill is over (the voice stopped or plays out its end).
bool refill_step(Refill& r) {
    Voice* voice = r.voice;
    uint8_t* ring = const_cast<uint8_t*>(voice->data.load(std::memory_order_relaxed));
    const int size = voice->ringSize;
    const int half = size / 2;
    int32_t remaining = voice_remaining(*voice);
    if (remaining == 0) return false;  // the voice was stopped
    bool inFirstHalf = remaining > half;

    if (r.endHalf == 1) {
        // The voice is in the first half; it plays the second one to its silent end and
        // stops at the end of the ring.
        voice->loop.store(0);
        return false;
    }
    if (r.endHalf == 0) {
        // The last bytes are in the first half: once the voice is back in it, silence the
        // second half and let the voice stop at the end of the ring.
        if (!inFirstHalf) return true;
        std::memset(ring + half, 0, size_t(size - half));
        voice->ringFills.fetch_add(1, std::memory_order_release);
        voice->loop.store(0);
        return false;
    }
    if (r.secondNext && inFirstHalf) {
        if (fill_half(r.decoder, ring + half, size - half, r.flags)) r.endHalf = 1;
        voice->ringFills.fetch_add(1, std::memory_order_release);
        r.secondNext = false;
    } else if (!r.secondNext && remaining < half) {
        if (fill_half(r.decoder, ring, half, r.flags)) r.endHalf = 0;
        voice->ringFills.fetch_add(1, std::memory_order_release);
        r.secondNext = true;
    }
    return true;
}

// How long the next look can wait: until the voice, playing at the output's pace, leaves the
// half it is in for the half the next refill is due in (a half of the ring lasts about 186
// ms), and at least one poll period; one poll period while the stream plays out its end. A
// voice mixed ahead of that pace is refilled late by no more than a poll period after the
// wait.
int next_look_ms(const Refill& r) {
    if (r.endHalf >= 0) return REFILL_POLL_MS;
    const int32_t remaining = voice_remaining(*r.voice), half = r.voice->ringSize / 2;
    // The second half is due once the voice is back in the first one (the ring's end);
    // the first half once the voice is in the second one.
    const int32_t ahead = r.secondNext ? (remaining > half ? 0 : remaining) : remaining - half;
    return std::max(REFILL_POLL_MS, ahead / OUTPUT_BYTES_PER_MS);
}

// The refill thread of a voice: a look whenever the next refill may be due, until the refill
// is over.
void refill(Refill r) {
    voice_publish(*r.voice, r.voice->ringSize);  // audible from here, from the start of the ring
    // Ended while waiting: the ring is not ours.
    while (wait_while_active(r.voice, next_look_ms(r)))
        if (!refill_step(r)) break;
    r.voice->streamActive.store(0);
    r.voice->refillRunning.store(0);
}

// Without threads: the refills that the output's own render runs before each buffer.
Refill inPlace[VOICE_COUNT];
bool inPlaceActive[VOICE_COUNT] = {};

}  // namespace

int start_stream_voice(int voiceIndex, ObjectId number, const SoundEffect& sound, int flags,
                       int volume) {
    Voice& v = voice_table()[voiceIndex];
    uint8_t* ring = sound.data;
    const int size = sound.size;

    // Every play starts from the beginning of the stream.
    decoder_rewind(sound.decoder);
    voice_prepare(v, ring, size, volume, true, uint32_t(flags));
    v.sound = number;
    v.decoder = sound.decoder;
    v.ringSize = size;
    v.streamActive.store(1);
    v.refillRunning.store(1);

    // The ring may be the one a voice of this sound was mixing from until it was stopped just
    // now; that buffer must be finished before the ring is written again.
    await_running_render();

    // The first half is decoded here, before the thread exists; from then on only the thread
    // uses the decoder.
    Refill r;
    r.voice = &v;
    r.decoder = sound.decoder;
    r.flags = uint32_t(flags);
    r.endHalf = fill_half(sound.decoder, ring, size / 2, uint32_t(flags)) ? 0 : -1;
    if (!threads_available()) {
        // The refill runs inside the output's render, just before each buffer is mixed, so it
        // sees the very position the mix is at (the browser renders on the main thread).
        inPlace[voiceIndex] = r;
        inPlaceActive[voiceIndex] = true;
        voice_publish(v, size);
        return 1;
    }
    try {
        refillThreads[voiceIndex] = std::thread(refill, r);
    } catch (const std::system_error&) {
        v.streamActive.store(0);
        v.refillRunning.store(0);
        v.decoder = nullptr;
        return 0;
    }
    return 1;
}

void refill_streams_in_place() {
    for (int i = 0; i < VOICE_COUNT; ++i) {
        if (!inPlaceActive[i]) continue;
        Voice& v = voice_table()[i];
        if (v.streamActive.load() != 0 && refill_step(inPlace[i])) continue;
        inPlaceActive[i] = false;
        v.streamActive.store(0);
        v.refillRunning.store(0);
        v.decoder = nullptr;
    }
}

void end_voice(int voiceIndex) {
    Voice& v = voice_table()[voiceIndex];
    if (inPlaceActive[voiceIndex]) {
        inPlaceActive[voiceIndex] = false;
        v.streamActive.store(0);
        v.refillRunning.store(0);
        v.decoder = nullptr;
    }
    std::thread& thread = refillThreads[voiceIndex];
    if (thread.joinable()) {
        end_stream(v);
        thread.join();
        v.decoder = nullptr;
    }
    voice_stop(v);
}

bool voice_reserved(int voiceIndex) {
    if (inPlaceActive[voiceIndex]) return true;
    std::thread& thread = refillThreads[voiceIndex];
    if (!thread.joinable()) return false;
    if (voice_table()[voiceIndex].refillRunning.load()) return true;
    thread.join();
    voice_table()[voiceIndex].decoder = nullptr;
    return false;
}

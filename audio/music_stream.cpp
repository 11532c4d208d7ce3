#include "audio/music_stream.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "audio/mixer.h"
#include "audio/sound_decoder.h"

namespace {

constexpr int REFILL_POLL_MS = 10;

// The refill threads, one per voice that plays a stream. Main thread only.
std::thread refillThreads[VOICE_COUNT];

// Wakes a refill thread from its wait between two looks at its voice as soon as its stream is
// ended, so that ending (or restarting) a stream does not wait for the thread's next look.
std::mutex wakeMutex;
std::condition_variable wake;

// Waits up to one poll period; returns false once the stream has been ended.
bool wait_while_active(Voice* voice) {
    std::unique_lock<std::mutex> lock(wakeMutex);
    return !wake.wait_for(lock, std::chrono::milliseconds(REFILL_POLL_MS),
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

// Keeps the ring of a streamed voice filled. The voice plays the ring as a loop; remaining
// counts down from the ring size, so remaining > half means the voice is in the first half.
void refill(Voice* voice, DecoderContext* decoder, uint32_t flags, bool endedInFirstHalf) {
    uint8_t* ring = const_cast<uint8_t*>(voice->data.load(std::memory_order_relaxed));
    const int size = voice->ringSize;
    const int half = size / 2;

    voice_publish(*voice, size);  // audible from here, from the start of the ring

    bool secondNext = true;
    int endHalf = endedInFirstHalf ? 0 : -1;  // the half holding the last bytes, once known
    while (wait_while_active(voice)) {        // ended while waiting: the ring is not ours
        int32_t remaining = voice_remaining(*voice);
        if (remaining == 0) break;  // the voice was stopped
        bool inFirstHalf = remaining > half;

        if (endHalf == 1) {
            // The voice is in the first half; it plays the second one to its silent end and
            // stops at the end of the ring.
            voice->loop.store(0);
            break;
        }
        if (endHalf == 0) {
            // The last bytes are in the first half: once the voice is back in it, silence the
            // second half and let the voice stop at the end of the ring.
            if (!inFirstHalf) continue;
            std::memset(ring + half, 0, size_t(size - half));
            voice->ringFills.fetch_add(1, std::memory_order_release);
            voice->loop.store(0);
            break;
        }
        if (secondNext && inFirstHalf) {
            if (fill_half(decoder, ring + half, size - half, flags)) endHalf = 1;
            voice->ringFills.fetch_add(1, std::memory_order_release);
            secondNext = false;
        } else if (!secondNext && remaining < half) {
            if (fill_half(decoder, ring, half, flags)) endHalf = 0;
            voice->ringFills.fetch_add(1, std::memory_order_release);
            secondNext = true;
        }
    }
    voice->streamActive.store(0);
    voice->refillRunning.store(0);
}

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
    bool ended = fill_half(sound.decoder, ring, size / 2, uint32_t(flags));
    try {
        refillThreads[voiceIndex] = std::thread(refill, &v, sound.decoder, uint32_t(flags), ended);
    } catch (const std::system_error&) {
        v.streamActive.store(0);
        v.refillRunning.store(0);
        v.decoder = nullptr;
        return 0;
    }
    return 1;
}

void end_voice(int voiceIndex) {
    Voice& v = voice_table()[voiceIndex];
    std::thread& thread = refillThreads[voiceIndex];
    if (thread.joinable()) {
        end_stream(v);
        thread.join();
        v.decoder = nullptr;
    }
    voice_stop(v);
}

bool voice_reserved(int voiceIndex) {
    std::thread& thread = refillThreads[voiceIndex];
    if (!thread.joinable()) return false;
    if (voice_table()[voiceIndex].refillRunning.load()) return true;
    thread.join();
    voice_table()[voiceIndex].decoder = nullptr;
    return false;
}

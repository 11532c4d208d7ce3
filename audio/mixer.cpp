#include "audio/mixer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/music_stream.h"
#include "audio/sound.h"
#include "platform/audio_output.h"

namespace {

constexpr uint64_t make_state(uint32_t generation, int32_t remaining) {
    return uint64_t(generation) << 32 | uint32_t(remaining);
}
constexpr uint32_t state_generation(uint64_t state) {
    return uint32_t(state >> 32);
}
constexpr int32_t state_remaining(uint64_t state) {
    return int32_t(uint32_t(state));
}

struct RetiredBlock {
    void* block;
    uint64_t epoch;  // render epoch when it was retired
};

struct SoundSystem {
    bool on = false;
    ObjectTable* table = nullptr;
    Voice voices[VOICE_COUNT]{};
    // Incremented on entry to and on exit from every render: odd while a buffer is mixed.
    std::atomic<uint64_t> renderEpoch{0};
    std::atomic<uint64_t> buffers{0};
    std::vector<RetiredBlock> retired;  // main thread only
};

SoundSystem sys;

void render_callback(void*, uint8_t* buffer, int byteCount) {
    render_voices(buffer, byteCount);
}

inline int16_t load_sample(const uint8_t* p) {
    return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

inline void store_sample(uint8_t* p, int value) {
    auto u = uint16_t(int16_t(value));
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
}

// A sample seen through a byte buffer: may alias the bytes it is read from.
using AliasedSample = int16_t __attribute__((may_alias));

#if defined(__SSE2__)
// Eight samples scaled by f / 128 (f < 128). |s| * f / 128 rounded down is the high half of the
// unsigned product |s| * (f << 9) (|s| <= 32768 and f << 9 <= 65024 both fit 16 unsigned bits),
// and giving it back the sign of s truncates toward zero, as s * f / 128 does. The scaled
// sample always fits 16 bits, so a saturating add of it is the sum clipped to 16 bits.
inline __m128i scale8(__m128i s, __m128i factor) {
    __m128i sign = _mm_srai_epi16(s, 15);
    __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(s, sign), sign);
    __m128i scaled = _mm_mulhi_epu16(magnitude, factor);
    return _mm_sub_epi16(_mm_xor_si128(scaled, sign), sign);
}

inline void add8(AliasedSample* destination, __m128i v) {
    auto* d = reinterpret_cast<__m128i*>(destination);
    _mm_storeu_si128(d, _mm_adds_epi16(_mm_loadu_si128(d), v));
}
#endif

inline int16_t mix_one(int source, int destination, int f) {
    int t = source * f / 128 + destination;
    return int16_t(t < -32768 ? -32768 : (t > 32767 ? 32767 : t));
}

// The mix on samples in the host's byte order (little-endian hosts), eight at a time where
// the processor has SSE2. Sample buffers are 2-byte aligned: malloc'd blocks, WAV data copied
// into blocks of their own, positions that move by whole samples, and the output's buffers.
void mix_native(AliasedSample* __restrict destination, const AliasedSample* __restrict source,
                int samples, int f) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i factor = _mm_set1_epi16(int16_t(uint16_t(f << 9)));
    for (; i + 8 <= samples; i += 8) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        add8(destination + i, f == 128 ? s : scale8(s, factor));
    }
#endif
    for (; i < samples; ++i) destination[i] = mix_one(source[i], destination[i], f);
}

// The same for a mono source: frames samples of source, each into both samples of its frame.
void mix_native_mono(AliasedSample* __restrict destination, const AliasedSample* __restrict source,
                     int frames, int f) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i factor = _mm_set1_epi16(int16_t(uint16_t(f << 9)));
    for (; i + 8 <= frames; i += 8) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i v = f == 128 ? s : scale8(s, factor);
        add8(destination + 2 * i, _mm_unpacklo_epi16(v, v));
        add8(destination + 2 * i + 8, _mm_unpackhi_epi16(v, v));
    }
#endif
    for (; i < frames; ++i) {
        destination[2 * i] = mix_one(source[i], destination[2 * i], f);
        destination[2 * i + 1] = mix_one(source[i], destination[2 * i + 1], f);
    }
}

void free_retired(bool everything) {
    uint64_t now = sys.renderEpoch.load();
    std::erase_if(sys.retired, [&](const RetiredBlock& r) {
        // An even epoch at retirement means no render was running: every later render starts
        // after the voice was stopped and cannot see the block. An odd one means one was
        // running; once the epoch has moved on, that render is over.
        bool safe = everything || (r.epoch % 2 == 0) || now != r.epoch;
        if (safe) std::free(r.block);
        return safe;
    });
}

}  // namespace

int32_t voice_remaining(const Voice& voice) {
    return state_remaining(voice.state.load());
}

const uint8_t* voice_position(const Voice& voice) {
    int32_t remaining = voice_remaining(voice);
    if (remaining == 0) return nullptr;
    const int32_t played = voice.length.load(std::memory_order_relaxed) - remaining;
    return voice.data.load(std::memory_order_relaxed) +
           (voice.mono.load(std::memory_order_relaxed) ? played / 2 : played);
}

void voice_prepare(Voice& voice, const uint8_t* data, int32_t length, int32_t volume, bool loop,
                   uint32_t playFlags, bool mono) {
    // A new generation with nothing to play first: a render that is reading the old fields
    // right now sees the state change and drops what it read.
    uint64_t old = voice.state.load();
    // All of these are sequentially consistent, which is what makes the render's before-and-
    // after check of the state sound (and is free for the loads on common processors).
    voice.state.store(make_state(state_generation(old) + 1, 0));
    voice.data.store(data);
    voice.length.store(std::max(length, 0) & (mono ? ~3 : ~1));
    voice.mono.store(mono ? 1 : 0);
    voice.volume.store(std::clamp(volume, 0, 100));
    voice.loop.store(loop ? 1 : 0);
    voice.playFlags.store(playFlags);
}

void voice_publish(Voice& voice, int32_t remaining) {
    uint64_t old = voice.state.load();
    int32_t length = voice.length.load(std::memory_order_relaxed);
    voice.state.store(make_state(state_generation(old) + 1, std::clamp(remaining, 0, length)));
}

void voice_start(Voice& voice, const uint8_t* data, int32_t length, int32_t volume, bool loop,
                 uint32_t playFlags, bool mono) {
    voice_prepare(voice, data, length, volume, loop, playFlags, mono);
    voice_publish(voice, length);
}

void voice_stop(Voice& voice) {
    uint64_t old = voice.state.load();
    voice.state.store(make_state(state_generation(old) + 1, 0));
}

void mix_samples(uint8_t* destination, const uint8_t* source, int byteCount, int f) {
    if (f == 0 || byteCount <= 0) return;
    const int samples = byteCount / 2;
    bool aligned =
        ((reinterpret_cast<uintptr_t>(destination) | reinterpret_cast<uintptr_t>(source)) & 1) == 0;
    if (std::endian::native == std::endian::little && aligned) {
        // Whole samples in the host's order, eight at a time where the processor has SSE2.
        mix_native(reinterpret_cast<AliasedSample*>(destination),
                   reinterpret_cast<const AliasedSample*>(source), samples, f);
        return;
    }
    for (int i = 0; i < samples; ++i) {
        int s = load_sample(source + 2 * i);
        int v = s * f / 128;
        int t = v + load_sample(destination + 2 * i);
        store_sample(destination + 2 * i, std::clamp(t, -32768, 32767));
    }
}

void mix_samples_mono(uint8_t* destination, const uint8_t* source, int byteCount, int f) {
    if (f == 0 || byteCount <= 0) return;
    const int frames = byteCount / 4;
    bool aligned =
        ((reinterpret_cast<uintptr_t>(destination) | reinterpret_cast<uintptr_t>(source)) & 1) == 0;
    if (std::endian::native == std::endian::little && aligned) {
        mix_native_mono(reinterpret_cast<AliasedSample*>(destination),
                        reinterpret_cast<const AliasedSample*>(source), frames, f);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        const int s = load_sample(source + 2 * i);
        for (int c = 0; c < 2; ++c) {
            uint8_t* d = destination + 4 * i + 2 * c;
            store_sample(d, std::clamp(s * f / 128 + load_sample(d), -32768, 32767));
        }
    }
}

namespace {

// Mixes output bytes [at, at + n) of a voice's pass into destination.
void mix_voice(uint8_t* destination, const uint8_t* data, int32_t at, int n, int f, bool mono) {
    if (mono)
        mix_samples_mono(destination, data + at / 2, n, f);
    else
        mix_samples(destination, data + at, n, f);
}

}  // namespace

void render_voice_table(Voice* voices, int count, uint8_t* buffer, int byteCount) {
    std::memset(buffer, 0, size_t(std::max(byteCount, 0)));
    for (int i = 0; i < count; ++i) {
        Voice& v = voices[i];
        // A writer can change the voice between our reads; then the state differs afterwards
        // and the voice is read again. A voice changing that often is skipped for this buffer.
        for (int attempt = 0; attempt < 4; ++attempt) {
            uint64_t seen = v.state.load();
            int32_t remaining = state_remaining(seen);
            if (remaining <= 0) break;
            const uint8_t* data = v.data.load();
            int32_t length = v.length.load();
            bool loop = v.loop.load() != 0;
            bool mono = v.mono.load() != 0;
            // Pairs with the refill thread's release after it wrote a half of a stream's ring.
            (void)v.ringFills.load(std::memory_order_acquire);
            if (v.state.load() != seen) continue;
            if (!data || remaining > length) break;  // never read outside the data

            int f = volume_factor(std::clamp(v.volume.load(std::memory_order_relaxed), 0, 100));
            int n = std::min(byteCount, remaining);
            mix_voice(buffer, data, length - remaining, n, f, mono);
            int32_t left = remaining - n;
            if (loop && left == 0) {
                // Wrap inside this buffer. A loop shorter than the rest of the buffer is played
                // as often as it takes to fill it; the data is never read past its length.
                int done = n;
                left = length;
                while (done < byteCount) {
                    int m = std::min(byteCount - done, left);
                    mix_voice(buffer + done, data, length - left, m, f, mono);
                    done += m;
                    left -= m;
                    if (left == 0) left = length;
                }
            }
            // Lost only when the main thread stopped or restarted the voice meanwhile: its
            // change stands, and this buffer was the last one mixed from the old state.
            v.state.compare_exchange_strong(seen, make_state(state_generation(seen), left));
            break;
        }
    }
}

int render_voices(uint8_t* buffer, int byteCount) {
    sys.renderEpoch.fetch_add(1);
    refill_streams_in_place();
    render_voice_table(sys.voices, VOICE_COUNT, buffer, byteCount);
    sys.buffers.fetch_add(1, std::memory_order_relaxed);
    sys.renderEpoch.fetch_add(1);
    return 0;
}

ObjectTable* init_sound() {
    if (sys.on) return sys.table;
    for (Voice& v : sys.voices) {
        v.state.store(0);
        v.sound = 0;
        v.decoder = nullptr;
        v.refillRunning.store(0);
        v.streamActive.store(0);
    }
    ObjectTable* table = create_table(int(sizeof(SoundEffect)), 64, free_sound);
    if (!table) return sys.table;
    sys.buffers.store(0);
    if (!audio_output_open(render_callback, nullptr)) {
        destroy_table(table);
        return sys.table;
    }
    sys.table = table;
    sys.on = true;
    return table;
}

void end_sound() {
    if (!sys.on) return;
    audio_output_close();
    // The audio thread has ended: releasing the sounds stops their voices, ends any refill
    // thread, and the sample memory can go at once.
    release_all(sys.table);
    free_retired(true);
    destroy_table(sys.table);
    sys.table = nullptr;
    sys.on = false;
}

void pause_sounds(int paused) {
    if (sys.on) audio_output_hold(paused);
}

int sound_system_on() {
    return sys.on ? 1 : 0;
}
ObjectTable* sound_table() {
    return sys.table;
}
Voice* voice_table() {
    return sys.voices;
}
uint64_t rendered_buffers() {
    return sys.buffers.load(std::memory_order_relaxed);
}

void await_running_render() {
    const uint64_t epoch = sys.renderEpoch.load();
    if (epoch % 2 == 0) return;
    // A render mixes one buffer of a few milliseconds of sound and never blocks.
    while (sys.renderEpoch.load() == epoch) std::this_thread::yield();
}

void retire_sample_memory(void* block) {
    if (!block) return;
    if (!audio_output_is_open()) {
        std::free(block);
        return;
    }
    sys.retired.push_back({block, sys.renderEpoch.load()});
    free_retired(false);
}

void collect_retired_memory() {
    free_retired(false);
}

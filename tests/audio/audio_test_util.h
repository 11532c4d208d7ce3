// Helpers shared by the audio tests: WAV images built in memory, temporary folders, and the
// real SDL output through its disk driver (which writes every rendered buffer to a file).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "audio/music_stream.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"

namespace audio_test {

using Bytes = std::vector<uint8_t>;

inline void put_u32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

inline void put_id(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

inline void put_chunk(Bytes& b, const char* id, const Bytes& body) {
    put_id(b, id);
    put_u32(b, uint32_t(body.size()));
    for (uint8_t byte : body) b.push_back(byte);
}

inline Bytes samples_bytes(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) {
        b.push_back(uint8_t(uint16_t(s)));
        b.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return b;
}

inline std::vector<int16_t> bytes_samples(const uint8_t* data, size_t byteCount) {
    std::vector<int16_t> s(byteCount / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(uint16_t(data[2 * i]) | uint16_t(data[2 * i + 1]) << 8);
    return s;
}

inline Bytes fmt_body() {
    // PCM, 2 channels, 44100 Hz, 176400 bytes a second, 4 bytes a frame, 16 bits.
    return {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
}

// RIFF, WAVE, then the given chunks in order.
inline Bytes riff(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Bytes b;
    put_id(b, "RIFF");
    put_u32(b, 0);
    put_id(b, "WAVE");
    for (auto& [id, body] : chunks) put_chunk(b, id, body);
    uint32_t riffSize = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riffSize, 4);
    return b;
}

inline Bytes wav(const std::vector<int16_t>& samples) {
    return riff({{"fmt ", fmt_body()}, {"data", samples_bytes(samples)}});
}

inline Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string fixture(const char* name) {
    return std::string(SF_SOURCE_DIR) + "/tests/audio/fixtures/" + name;
}

// A fresh folder below the system's temporary folder, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sf-audio-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

// Waits until the condition holds, for at most 20 s (a deadline against hangs, not a timing
// check). Returns whether it held.
template <class Condition>
bool eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool wait_buffers(uint64_t count) {
    uint64_t target = rendered_buffers() + count;
    return eventually([&] { return rendered_buffers() >= target; });
}

inline bool all_voices_free() {
    for (int i = 0; i < VOICE_COUNT; ++i)
        if (voice_remaining(voice_table()[i]) != 0) return false;
    return true;
}

// Selects an SDL audio driver for the next init_sound. The disk driver writes to `file`, one
// buffer every `delayMs` (its default is real time).
inline void use_dummy_driver() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

inline void use_disk_driver(const std::string& file, int delayMs = -1) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    if (delayMs >= 0)
        setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    else
        unsetenv("SDL_DISKAUDIODELAY");
}

// Index of the first nonzero sample at or after `from`, or -1.
inline long first_nonzero(const std::vector<int16_t>& s, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] != 0) return long(i);
    return -1;
}

// The fixture of the audio tests: the real output, opened on SDL's dummy driver or on its disk
// driver (which writes every rendered buffer to `out`), and ended after each test.
class AudioTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string out = dir.file("out.raw");

    // The output on the dummy driver, with the Ogg decoder.
    static void open_dummy() {
        use_dummy_driver();
        ASSERT_NE(init_sound(), nullptr);
        enable_ogg_decoder();
    }
    // The output on the disk driver, a buffer every delayMs; the Ogg decoder when asked.
    void open_disk(int delayMs, bool ogg) {
        use_disk_driver(out, delayMs);
        ASSERT_NE(init_sound(), nullptr);
        if (ogg) enable_ogg_decoder();
    }
    void TearDown() override { end_sound(); }

    // Ends the output (which closes the disk driver's file) and returns what it wrote.
    std::vector<int16_t> finish() {
        end_sound();
        Bytes raw = read_file(out);
        return bytes_samples(raw.data(), raw.size());
    }

    // Holds the device, plays the streamed sound `number` on voice 0 with the flags and mixes
    // its output on this thread until it has `samples` samples or (with `untilSilent`) the voice
    // has stopped by itself; the device never mixes a buffer of it. `beforeBuffer`, when given,
    // is called with the index of each buffer of this play just before it is mixed. Before each
    // buffer, and once more at the end, it waits until the refill thread has filled the half
    // after the one the voice is in, or has ended: the thread fills a half once it has seen the
    // voice inside the other one, so the output never runs ahead of what the thread has seen, a
    // slow thread delays the output instead of leaving stale bytes in it, and on return the
    // thread has nothing left to do until the voice moves on (so a next call may restart the
    // sound). The device stays held. Returns the samples, or an empty vector when the play
    // failed, the thread stopped the voice early or it did not keep up within the deadline of
    // eventually().
    static std::vector<int16_t> play_in_step(
        ObjectId number, int flags, size_t samples, bool untilSilent = false,
        const std::function<void(int buffer)>& beforeBuffer = nullptr) {
        constexpr int BUFFER_BYTES = 4096;
        pause_sounds(1);
        Voice& v = voice_table()[0];
        const uint32_t fillsBefore = v.ringFills.load();
        if (play_sound(number, flags) != 1) return {};
        const int half = STREAM_RING_BYTES / 2;
        std::vector<int16_t> got;
        // The refill thread makes the voice audible from the start of the ring.
        if (!eventually([&] { return voice_remaining(v) > 0 || !v.refillRunning.load(); }))
            return {};
        uint64_t played = 0;  // bytes of the ring played since the play, across its wraps
        // Half n of the play is the ring's refill n. At the end of the first half of the ring
        // the voice is in neither half, and the thread waits for it to go on.
        auto caught_up = [&] {
            const uint64_t in = played / half;
            const bool between = played % half == 0 && in % 2 == 1;
            const uint32_t needed = uint32_t(between ? in : in + 1);
            return eventually([&] {
                return v.ringFills.load() - fillsBefore >= needed || !v.refillRunning.load();
            });
        };
        for (int buffer = 0; untilSilent ? voice_remaining(v) > 0 : got.size() < samples;
             ++buffer) {
            if (!caught_up()) return {};
            if (!untilSilent && voice_remaining(v) == 0) return {};
            if (beforeBuffer) beforeBuffer(buffer);
            alignas(4) uint8_t bytes[BUFFER_BYTES];
            render_voices(bytes, BUFFER_BYTES);
            const std::vector<int16_t> mixed = bytes_samples(bytes, BUFFER_BYTES);
            got.insert(got.end(), mixed.begin(), mixed.end());
            played += BUFFER_BYTES;
        }
        if (!caught_up()) return {};
        return got;
    }

    static int load(ObjectId number, const Bytes& bytes) {
        return load_sound_from_memory(number, bytes.data(), int(bytes.size()));
    }
    static int load(ObjectId number, const std::vector<int16_t>& samples) {
        return load(number, wav(samples));
    }
    static std::vector<int16_t> samples_of(ObjectId number) {
        const SoundEffect* s = find_sound(number);
        return s ? bytes_samples(s->data, size_t(s->size)) : std::vector<int16_t>{};
    }
};

}  // namespace audio_test

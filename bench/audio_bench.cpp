// Audio benchmarks beside their nearest peers: our 32-voice mix against the same mix made with
// SDL's own mixing routine and against the memory traffic any such mix needs, and loading the
// game's music whole against a plain vorbisfile decode loop of the same file; and the CPU the
// game's music costs while it streams (the whole process: SDL's audio thread, which mixes, and
// the refill thread, which decodes), per 200 ms played.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "platform/audio_output.h"
#include "platform/vorbis.h"

namespace {

constexpr int BUFFER_BYTES = 4096;  // one output buffer of 1024 frames
constexpr int VOICE_BYTES = 1 << 20;

// 32 different stretches of noise-like samples, one per voice.
std::vector<uint8_t> make_voice_data() {
    std::vector<uint8_t> data(size_t(VOICE_BYTES) * VOICE_COUNT);
    uint32_t x = 12345;
    for (uint8_t& b : data) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return data;
}

void BM_Mix32Voices(benchmark::State& state) {
    std::vector<uint8_t> data = make_voice_data();
    std::vector<Voice> voices(VOICE_COUNT);
    for (int i = 0; i < VOICE_COUNT; ++i)
        voice_start(voices[size_t(i)], data.data() + size_t(i) * VOICE_BYTES, VOICE_BYTES, 80, true,
                    1);
    std::vector<uint8_t> buffer(BUFFER_BYTES);
    for (auto _ : state) {
        render_voice_table(voices.data(), VOICE_COUNT, buffer.data(), BUFFER_BYTES);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BUFFER_BYTES * VOICE_COUNT);
}
BENCHMARK(BM_Mix32Voices);

void BM_Mix32VoicesSdlMixAudioFormat(benchmark::State& state) {
    std::vector<uint8_t> data = make_voice_data();
    std::vector<size_t> position(VOICE_COUNT, 0);
    std::vector<uint8_t> buffer(BUFFER_BYTES);
    const int volume = volume_factor(80);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, BUFFER_BYTES);
        for (int i = 0; i < VOICE_COUNT; ++i) {
            const uint8_t* voice = data.data() + size_t(i) * VOICE_BYTES;
            audio_output_reference_mix(buffer.data(), voice + position[size_t(i)], BUFFER_BYTES,
                                       volume);
            position[size_t(i)] = (position[size_t(i)] + BUFFER_BYTES) % VOICE_BYTES;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BUFFER_BYTES * VOICE_COUNT);
}
BENCHMARK(BM_Mix32VoicesSdlMixAudioFormat);

// The floor of any 32-voice mix at this machine's memory speed: one read of each voice's
// samples and one write of the output buffer, with no arithmetic beyond folding the bytes read
// into one word so that the reads cannot be left out.
void BM_Mix32VoicesMemoryFloor(benchmark::State& state) {
    std::vector<uint8_t> data = make_voice_data();
    std::vector<size_t> position(VOICE_COUNT, 0);
    std::vector<uint8_t> buffer(BUFFER_BYTES);
    for (auto _ : state) {
        uint64_t folded = 0;
        for (int i = 0; i < VOICE_COUNT; ++i) {
            const uint8_t* voice = data.data() + size_t(i) * VOICE_BYTES + position[size_t(i)];
            for (int k = 0; k < BUFFER_BYTES; k += 8) {
                uint64_t word;
                std::memcpy(&word, voice + k, 8);
                folded ^= word;
            }
            position[size_t(i)] = (position[size_t(i)] + BUFFER_BYTES) % VOICE_BYTES;
        }
        std::memset(buffer.data(), int(folded & 0x7f), BUFFER_BYTES);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BUFFER_BYTES * VOICE_COUNT);
}
BENCHMARK(BM_Mix32VoicesMemoryFloor);

// The game folder's music, found from the benchmark program's own place in the build tree.
std::string theme_path() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    for (auto dir = self.parent_path(); !error && !dir.empty(); dir = dir.parent_path()) {
        auto candidate = dir / "game" / "hearm" / "theme.ogg";
        if (std::filesystem::exists(candidate)) return candidate.string();
        if (dir == dir.root_path()) break;
    }
    return {};
}

void BM_LoadThemeWhole(benchmark::State& state) {
    std::string path = theme_path();
    if (path.empty()) return state.SkipWithError("no game/hearm/theme.ogg");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!init_sound()) return state.SkipWithError("no audio output");
    enable_ogg_decoder();
    for (auto _ : state) {
        int loaded = load_sound(0, path.c_str());
        benchmark::DoNotOptimize(loaded);
        if (!loaded) {
            state.SkipWithError("theme.ogg did not load");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            (find_sound(0) ? find_sound(0)->size : 0));
    end_sound();
}
BENCHMARK(BM_LoadThemeWhole)->Unit(benchmark::kMillisecond);

void BM_LoadThemePlainVorbisfile(benchmark::State& state) {
    std::string path = theme_path();
    if (path.empty()) return state.SkipWithError("no game/hearm/theme.ogg");
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = vorbis_decode_file_plain(path.c_str());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_LoadThemePlainVorbisfile)->Unit(benchmark::kMillisecond);

// The theme streamed and looping through SDL's dummy output, as the game plays it: each
// iteration is 200 ms of wall-clock time, counted as the process's CPU in it.
void BM_ThemeStreaming(benchmark::State& state) {
    std::string path = theme_path();
    if (path.empty()) return state.SkipWithError("no game/hearm/theme.ogg");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!init_sound()) return state.SkipWithError("no audio output");
    enable_ogg_decoder();
    if (!load_sound(0, path.c_str(), SOUND_STREAM) || play_sound(0, SOUND_LOOP) != 1) {
        end_sound();
        return state.SkipWithError("theme.ogg did not stream");
    }
    for (auto _ : state) usleep(200000);
    end_sound();
}
BENCHMARK(BM_ThemeStreaming)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

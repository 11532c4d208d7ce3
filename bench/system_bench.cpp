// Costs of the services the game calls many times per frame: random numbers, registry
// look-ups, line reading and the sky colour.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "display/registry.h"
#include "shell/game_loop.h"
#include "system/files.h"
#include "system/random.h"
#include "world/game_state.h"

namespace {

// The seed is fixed, so each run draws the same sequence. DoNotOptimize keeps the unused result
// from being optimised away.
void BM_RandomInt(benchmark::State& state) {
    random_seed(1);
    for (auto _ : state) benchmark::DoNotOptimize(random_int(192));
}
BENCHMARK(BM_RandomInt);

void BM_RandomBytes(benchmark::State& state) {
    // Allocated once outside the timed loop, so that only the filling is measured.
    std::string buffer(size_t(state.range(0)), '\0');
    for (auto _ : state) {
        random_bytes(buffer.data(), int32_t(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RandomBytes)->Arg(64)->Arg(4096);

struct Element {
    int32_t tag;
    int32_t value;
};

// Numbers are a direct index; handles are found by walking the dynamic list.
void BM_RegistryLookup(benchmark::State& state) {
    ObjectTable* table = create_table(sizeof(Element), 64, nullptr);
    ObjectId handles[64];
    for (int i = 0; i < 64; ++i) {
        // Each turn makes one object under a number and one under a handle, so both kinds of
        // look-up search the same table.
        obtain_as<Element>(table, i)->tag = 1;
        Element* e = obtain_as<Element>(table, NEW_OBJECT, &handles[i]);
        e->tag = 1;
    }
    bool byHandle = state.range(0) == 1;
    int i = 0;
    for (auto _ : state) {
        // The mask cycles through the 64 entries (i = 64 gives 0 again), so the time averages over
        // every position in the list, not one lucky place.
        benchmark::DoNotOptimize(lookup(table, byHandle ? handles[i & 63] : ObjectId(i & 63)));
        ++i;
    }
    destroy_table(table);
}
BENCHMARK(BM_RegistryLookup)->Arg(0)->Arg(1);

void BM_ReadLines(benchmark::State& state) {
    char path[] = "/tmp/sf-bench-lines-XXXXXX";
    // mkstemp creates the file and writes its name over the X's, hence the writable array.
    int fd = mkstemp(path);
    close(fd);
    {
        // The inner scope closes the stream, so all lines are on disk before the first read.
        std::ofstream out(path);
        for (int i = 0; i < 10000; ++i) out << "line " << i << " of the settings\r\n";
    }
    init_files();
    for (auto _ : state) {
        // Reading uses the lines up, so each iteration loads the file again; loading and closing
        // count in the time.
        read_file(0, path);
        int lines = 0;
        for (int i = 0; i < 10000; ++i) lines += !read_line(0).empty();
        close_file(0);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
    unlink(path);
}
BENCHMARK(BM_ReadLines);

void BM_SkyColour(benchmark::State& state) {
    clear_game_state();
    game.skyTint1 = 205;
    game.skyTint2 = game.skyTint3 = 255;
    float phase = 0;
    for (auto _ : state) {
        game.beatPhase = phase;
        // Sweeps the beat in steps of 0.01, starting over near 1, so the figure covers the whole
        // beat.
        phase = phase >= 0.99f ? 0.0f : phase + 0.01f;
        benchmark::DoNotOptimize(sky_colour());
    }
}
BENCHMARK(BM_SkyColour);

}  // namespace

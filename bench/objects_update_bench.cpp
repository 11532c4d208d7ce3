// The world's per-frame work over a long run: the object pass, the shots moving and testing
// every object, on the real tables with a world the spawner made far beyond the level (the
// camera has flown past most of it, as in a long run), with a weapon's worth of shots in flight.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/game_folder.h"
#include "shell/level.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "world/game_state.h"
#include "world/objects_update.h"
#include "world/shots.h"
#include "world/spawner.h"
#include "world/weapons.h"

namespace {

// The level and then `waves` spawned waves, the camera at the last of them.
void build_long_world(int waves) {
    reset_game_state();
    build_world_without_screen((game_folder() / "see").string());
    random_seed(42);
    load_level();
    game.intro = 0;
    for (int i = 0; i < waves; ++i) {
        game.worldObjects.last();
        spawn_wave();
    }
    game.cameraX = game.spawnThresholdX;
    game.balloonWorldX = game.cameraX + 300;
    game.balloonWorldY = 5000;  // out of reach: the benchmark measures the passes, not a run
}

// Flames: the weapon with the most shots in flight at once (one every 50 ms, slow).
void add_shots(int count) {
    const WeaponType* flame = game.weapons.find("flame");
    for (int i = 0; i < count; ++i) {
        Shot& s = game.shots.add();
        s.weapon = flame;
        s.x = game.cameraX + 100 + i * 5;
        s.y = 60 + (i * 37) % 380;
        s.vx = 0;
        s.vy = 0;
    }
}

void BM_ObjectPass(benchmark::State& state) {
    build_long_world(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        update_world_objects();
        game.now += 10;
    }
    state.counters["objects"] = game.worldObjects.count();
}
BENCHMARK(BM_ObjectPass)->Arg(0)->Arg(1000)->Arg(10000);

void BM_ShotsInFlight(benchmark::State& state) {
    build_long_world(static_cast<int>(state.range(0)));
    const int shots = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        game.shots.clear();
        add_shots(shots);
        state.ResumeTiming();
        update_shots();
        benchmark::DoNotOptimize(game.shots.count());
    }
    state.counters["objects"] = game.worldObjects.count();
}
BENCHMARK(BM_ShotsInFlight)->Args({0, 40})->Args({1000, 40})->Args({10000, 40});

void BM_SpawnWave(benchmark::State& state) {
    build_long_world(0);
    for (auto _ : state) {
        game.worldObjects.last();
        spawn_wave();
    }
}
BENCHMARK(BM_SpawnWave);

}  // namespace

// A seeded player for recorded runs, through the game's own functions: it steers toward the
// weapons thrown up and otherwise wanders, fires in bursts, and steps the world with the clock
// of the steady pace (1000/75 ms a step). Each of its steps is recorded as the game records a
// frame, so a run it plays becomes a replay exactly as one played by hand.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/replay_recorder.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "world/game_state.h"

namespace replay_bot {

// The world as --verify builds it: the game's tables and level, the sprites' sizes from the
// given folder, no screen, no sound handles; the sound switches on as on a desktop with sound.
inline void build_world(const std::string& seeFolder, int32_t seed) {
    reset_game_state();
    init_messages();
    build_world_without_screen(seeFolder);
    game.audioAvailable = game.soundOn = game.musicOn = 1;
    game.musicLength = 96050;
    random_seed(seed);
    game.now = 5000;
    load_level();
    game.runStartTime = game.now;
}

class Bot {
public:
    explicit Bot(uint32_t seed) : pick_(seed) {}

    // One frame as the game plays it: the step runs (recorded while a recording is made), the
    // message box goes on.
    void step() {
        choose();
        FrameInput in{};
        in.steering.left = h_ == 1;
        in.steering.right = h_ == 2;
        in.steering.up = v_ == 1;
        in.steering.down = v_ == 2;
        in.steering.horizontalReleased = oldH_ != 0 && h_ != oldH_;
        in.steering.verticalReleased = oldV_ != 0 && v_ != oldV_;
        if (!balloon_is_steered()) in.steering = {};
        in.fire = fire_;
        stepsDone_ += 1;
        in.now = int32_t(startNow_ + stepsDone_ * 1000 / STEPS_PER_SECOND);
        run_world_step(in);
        if (game.currentWeapon) held_.insert(game.weapons.name_of(game.currentWeapon));
    }

    // R, as the game takes it: a new run, its start time on the world's clock.
    static void new_run() {
        start_run();
        game.runStartTime = game.now;
    }

    void start_clock() {
        startNow_ = game.now;
        stepsDone_ = 0;
    }

    const std::set<std::string>& weapons_held() const { return held_; }

private:
    // Toward the nearest weapon ahead (one not held yet first), else a wandering course; fire
    // in bursts.
    void choose() {
        oldH_ = h_;
        oldV_ = v_;
        const WorldObject* target = nullptr;
        bool targetNew = false;
        for (const WorldObject& o : game.worldObjects.items()) {
            if (!(o.flags & PICKUP) || (o.flags & DESTROYED) || !(o.flags & ACTIVE)) continue;
            if (o.x < game.balloonWorldX - 40 || o.x > game.cameraX + 600) continue;
            const bool isNew = o.type->weapon && !held_.count(game.weapons.name_of(o.type->weapon));
            if (!target || (isNew && !targetNew) || (isNew == targetNew && o.x < target->x)) {
                target = &o;
                targetNew = isNew;
            }
        }
        if (target && hold_ <= 0) {
            // The middle of its hit box against the middle of the balloon.
            const ObjectType& t = *target->type;
            const float boxTop = t.insetTop * target->scale;
            const float boxHeight = (float(t.size) - t.insetTop - t.insetBottom) * target->scale;
            const float dy = (target->y - boxTop - boxHeight / 2) - (game.balloonWorldY - 32);
            v_ = dy > 8 ? 1 : dy < -8 ? 2 : 0;
            h_ = target->x + t.insetLeft * target->scale > game.balloonWorldX + 20 ? 2 : 0;
        } else if (--hold_ <= 0) {
            hold_ = int(pick_() % 40) + 10;
            h_ = int(pick_() % 3);
            v_ = int(pick_() % 3);
        }
        if (--burst_ <= 0) {
            fire_ = !fire_;
            burst_ = int(pick_() % 30) + 5;
        }
    }

    std::minstd_rand pick_;
    int h_ = 0, v_ = 0, oldH_ = 0, oldV_ = 0, hold_ = 0, burst_ = 0;
    bool fire_ = false;
    int64_t startNow_ = 0, stepsDone_ = 0;
    std::set<std::string> held_;
};

}  // namespace replay_bot

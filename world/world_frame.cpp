#include "world/world_frame.h"

#include "system/random.h"
#include "world/camera.h"
#include "world/collisions.h"
#include "world/game_state.h"
#include "world/objects_update.h"
#include "world/outlets.h"
#include "world/shots.h"
#include "world/weapons.h"

namespace {

constexpr int BEAT_MS = 500;
// The balloon hangs here during the intro, and the intro ends once it is this far into the view.
constexpr float INTRO_BALLOON_WORLD_X = 690;
constexpr float INTRO_END_BALLOON_X = 320;

// Three draws of random(1), again while all three are 0.
void choose_sky_tints() {
    int a, b, c;
    do {
        a = random_int(1);
        b = random_int(1);
        c = random_int(1);
    } while (a == 0 && b == 0 && c == 0);
    game.skyTint1 = a * 50 + 205;
    game.skyTint2 = b * 50 + 205;
    game.skyTint3 = c * 50 + 205;
}

}  // namespace

bool balloon_is_steered() {
    return game.intro == 0 && game.gameOver == 0;
}

void update_intro() {
    game.balloonX = INTRO_BALLOON_WORLD_X - game.cameraX;
    if (game.balloonX > INTRO_END_BALLOON_X) return;
    game.intro = 0;
    start_music();
    play_game_sound(game.sndWind);
}

void loop_music() {
    if (game.gameOver == 0 && game.now - game.musicStartTime > game.musicLength) start_music();
}

void steer_and_move_balloon(const SteeringInput& steering) {
    if (game.gameOver == 0) steer_balloon(steering);
    move_balloon();
}

void update_clock_and_beat(int32_t now) {
    game.now = now;
    int t = (game.now - game.musicStartTime) % BEAT_MS;
    if (t < 0) t += BEAT_MS;
    const float oldPhase = game.beatPhase;
    game.beatPhase = float(t) / float(BEAT_MS);
    if (game.intro == 0 && game.beatPhase < oldPhase) choose_sky_tints();
}

void update_world(const FrameInput& input) {
    // The frame that ends the intro neither loops the music nor moves the balloon.
    if (game.intro == 1) {
        update_intro();
    } else {
        loop_music();
        steer_and_move_balloon(input.steering);
    }
    update_camera();
    update_balloon_pose();
    // The intro may have ended above; firing starts in that same frame.
    if (balloon_is_steered()) update_firing(input.fire);
    // Shots first, so a shot fired this frame already flies; the string follows the balloon
    // and then loses the points of the previous frame's hit.
    update_shots();
    update_string();
    shorten_string();
    update_clock_and_beat(input.now);
    update_world_objects();
}

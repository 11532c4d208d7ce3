// A run of the game on an open screen, for the frame picture tests and the canvas benchmarks:
// the world as start-up builds it, with the balloon in a fixed blue, and the frames of play
// that move it on. The current folder must be the game folder (the one holding see/), and the
// screen, the sprites, the transformed sprites, the drawing, the fonts and the image codecs
// must be started.
#pragma once

#include "display/sprite.h"
#include "shell/frame_input.h"
#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "world/game_state.h"

namespace harness {

// A clean game state, the balloon in 0x30A0F0 as sprite 0, the listed sprites keyed on
// magenta, the world built for the balloon's size, the HUD font, the encouragements, random
// numbers from seed 42 and level 1 placed with its first run begun. When the balloon could not
// be loaded, sprite 0 is missing and the world has a balloon of size 0.
inline void start_screen_run() {
    reset_game_state();
    set_transparent_color(-1, 0xFF00FF);
    game.balloonColour = 0x30A0F0;
    load_world_sprites();
    build_world(sprite_width(0), sprite_height(0));
    load_hud_font();
    init_messages();
    random_seed(42);
    load_level();
    game.now = game.runStartTime;
}

// Frames of the game with no key held, 16 ms apart.
inline void play_frames(int frames) {
    for (int i = 0; i < frames; ++i) {
        FrameInput input;
        input.now = game.now + 16;
        update_frame(input);
    }
}

}  // namespace harness

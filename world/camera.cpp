#include "world/camera.h"

#include <cmath>

#include "world/game_state.h"
#include "world/spawner.h"

float wanted_scroll_speed(float balloonWorldX) {
    // 1 from world x 0 up to 10. Below 1 the logarithm is negative (and under 0.1 its
    // truncation too, which would ask for no scrolling or for scrolling backwards); at 0 it is
    // -infinity and below 0 undefined.
    if (!(balloonWorldX >= 1)) return 1;
    return std::trunc(std::log10(balloonWorldX)) + 1;
}

void update_camera() {
    game.wantedScrollSpeed = wanted_scroll_speed(game.balloonWorldX);
    if (game.gameOver == 0 && (game.intro == 0 || game.now - game.runStartTime > 2500)) {
        game.scrollSpeed += (game.wantedScrollSpeed - game.scrollSpeed) * 0.02f;
        game.cameraTargetX += game.scrollSpeed;
    }
    game.cameraX += (game.cameraTargetX - game.cameraX) * 0.1f;
    if (game.cameraX > game.spawnThresholdX) spawn_wave();
}

/*
 * Turns steering input into the balloon's velocity, position, tilt and trailing string, all held
 * in the shared game state. Steering changes the velocities, movement applies and limits them, the
 * pose adds wobble and the camera position, and the string follows from the pose. A run start must
 * place the balloon before laying out the string, which reads its position.
 */
#include "world/balloon.h"

#include <cmath>
#include <numbers>

#include "system/random.h"
#include "world/game_state.h"

namespace {

constexpr int DOUBLE_TAP_MS = 300;

}  // namespace

void steer_balloon(const SteeringInput& in) {
    if (in.left || in.right) {
        const int dir = in.left ? -1 : 1;
        // The release time is set to 0 while a direction is held, so holding does not count as a
        // second tap. Released at 1000 and pressed the same way at 1200, the gap of 200 gives
        // boost 3: 0.9 per frame instead of 0.3. The boost lasts until a frame with neither
        // direction held.
        if (game.lastHorizontalDir == dir && game.now - game.lastHorizontalRelease < DOUBLE_TAP_MS)
            game.horizontalBoost = 3;
        game.lastHorizontalDir = dir;
        game.lastHorizontalRelease = 0;
        game.balloonVX += dir * game.horizontalBoost * 0.3f;
    } else {
        game.balloonVX *= 0.95f;
        game.horizontalBoost = 1;
    }
    // Must come after the block above, which would otherwise zero a release made while the
    // opposite key is still held.
    if (in.horizontalReleased) game.lastHorizontalRelease = game.now;

    if (in.up || in.down) {
        const int dir = in.up ? 1 : -1;
        if (game.lastVerticalDir == dir && game.now - game.lastVerticalRelease < DOUBLE_TAP_MS)
            game.verticalBoost = 2;
        game.lastVerticalDir = dir;
        game.lastVerticalRelease = 0;
        game.balloonVY += dir * game.verticalBoost * 0.2f;
    } else {
        game.balloonVY *= 0.95f;
        game.verticalBoost = 1;
    }
    if (in.verticalReleased) game.lastVerticalRelease = game.now;
}

void move_balloon() {
    if (game.balloonVX > BALLOON_MAX_SPEED_X) {
        game.balloonVX = BALLOON_MAX_SPEED_X;
    } else if (game.balloonVX < -BALLOON_MAX_SPEED_X) {
        game.balloonVX = -BALLOON_MAX_SPEED_X;
    }
    game.balloonX += game.balloonVX;
    game.balloonY += game.balloonVY;
    game.wobblePhase += 0.01f;

    if (game.balloonX < game.balloonMinX) {
        game.balloonX = game.balloonMinX;
    } else if (game.balloonX > game.balloonMaxX) {
        game.balloonX = game.balloonMaxX;
    }
    // Heights grow upwards. The vertical limits also cancel speed that pushes outwards, while
    // speed leading back inside is kept.
    if (game.balloonY < game.balloonMinY) {
        game.balloonY = game.balloonMinY;
        if (game.balloonVY < 0) game.balloonVY = 0;
    } else if (game.balloonY > game.balloonMaxY) {
        game.balloonY = game.balloonMaxY;
        if (game.balloonVY > 0) game.balloonVY = 0;
    }
}

void update_balloon_pose() {
    // Eases a tenth of the way to 5 degrees per unit of speed: at speed 10 the target is 50, and
    // the first step from 0 gives 5.
    game.balloonTilt += (game.balloonVX * 5 - game.balloonTilt) * 0.1f;
    game.balloonWorldX = game.balloonX + std::cos(game.wobblePhase * 0.5f) * 10 + game.cameraX;
    game.balloonWorldY = game.balloonY + std::sin(game.wobblePhase) * 10;
}

void update_string() {
    StringPoint* anchor = game.stringSegments.begin();
    if (!anchor) return;
    const float theta = game.balloonTilt * std::numbers::pi_v<float> / 180;
    anchor->x =
        game.balloonWorldX + game.balloonHalfWidth - std::sin(theta) * game.stringAnchorOffset;
    anchor->y =
        game.balloonWorldY - game.balloonHalfHeight - std::cos(theta) * game.stringAnchorOffset;

    float px = anchor->x;
    float py = anchor->y;
    // A scroll speed of 2.7 truncates to 2 and gives a random range of 200, so faster scrolling
    // makes the string flutter more.
    const int flutter = static_cast<int>(std::trunc(game.scrollSpeed)) * 100;
    for (StringPoint* p = game.stringSegments.next(); p; p = game.stringSegments.next()) {
        const float dx = px - p->x;
        const float dy = py - p->y;
        // 5 is the rest length. A point 15 away is pulled in by 0.8 * 10 = 8 units; one closer
        // than 5 is pushed away. The extra -2 below makes the string hang.
        const float stretch = std::sqrt(dx * dx + dy * dy) - 5;
        const float a = std::atan2(dy, dx);
        p->vx = stretch * 0.8f * std::cos(a);
        p->vy = stretch * 0.8f * std::sin(a) - random_int(flutter) * 0.01f - 2;
        p->x += p->vx;
        p->y += p->vy;
        // The next point follows this one's new position, so a movement of the anchor runs down
        // the whole string in one pass.
        px = p->x;
        py = p->y;
    }
}

void set_balloon_limits(int imageWidth, int imageHeight) {
    game.balloonMinX = BALLOON_MIN_X;
    game.balloonMaxX = BALLOON_MAX_X;
    game.balloonMinY = BALLOON_MIN_Y;
    game.balloonMaxY = BALLOON_MAX_Y;
    // No double tap yet: steering starts at the plain rate, not at 0 from the cleared state.
    game.horizontalBoost = 1;
    game.verticalBoost = 1;
    game.balloonHalfWidth = imageWidth * 0.5f;
    game.balloonHalfHeight = imageHeight * 0.5f;
    game.stringAnchorOffset = imageHeight * STRING_ANCHOR_SHARE;
}

void start_balloon() {
    game.balloonX = BALLOON_START_X;
    game.balloonY = BALLOON_START_Y;
    game.balloonVX = game.balloonVY = 0;
    game.balloonTilt = 0;
    game.wobblePhase = 0;
}

void lay_out_string() {
    game.stringSegments.clear();
    StringPoint& anchor = game.stringSegments.add();
    anchor.x = game.balloonX + game.balloonHalfWidth + 7;
    anchor.y = game.balloonY - 64;
    // Three points per health beyond the first: health 10 gives 27 plus the anchor, and health 1
    // leaves the anchor alone.
    const int more = (game.health - 1) * 3;
    float y = anchor.y;
    const float x = anchor.x;
    for (int i = 0; i < more; ++i) {
        y -= 7.5f;
        game.stringSegments.add() = {x, y, 0, 0};
    }
    // Leaves out the anchor; shorten_string relies on that when it removes points.
    game.stringSegmentCount = more;
}

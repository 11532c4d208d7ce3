#include "world/world_drawing.h"

#include <cmath>

#include "display/canvas.h"
#include "display/sprite.h"
#include "display/transformed_sprite.h"
#include "world/balloon_colour.h"
#include "world/game_state.h"
#include "world/objects_update.h"
#include "world/picture_blend.h"

namespace {

int round_int(float v) {
    return static_cast<int>(std::rint(v));
}

// Sets a sprite entry's transformed sprite to a square side and an angle, and draws it with its
// unrotated top-left corner at a world point. A square left behind the view, turned or not
// (a turned square reaches at most 0.71 sides from its centre), is not sent to the display:
// after a long run most objects lie there.
void draw_entry(const SpriteEntry& e, float side, float degrees, float worldX, float worldY) {
    if (e.transformedSprite == 0) return;  // image not loaded; 0 would name the balloon
    const int column = screen_column(worldX);
    if (column + side * 1.25f < 0) return;
    zoom_transformed_sprite(e.transformedSprite, round_int(side), round_int(side));
    rotate_transformed_sprite(e.transformedSprite, degrees, 0);
    display_transformed_sprite(e.transformedSprite, column, screen_row(worldY));
}

// A record's position as drawn: between the last two steps, or where it is when the last step
// made it.
template <class Record>
float drawn_x(const Record& r) {
    return r.hasFrom ? blended(r.fromX, r.x) : r.x;
}
template <class Record>
float drawn_y(const Record& r) {
    return r.hasFrom ? blended(r.fromY, r.y) : r.y;
}

void draw_balloon(const DrawnBalloon& b) {
    zoom_transformed_sprite(BALLOON_SPRITE, round_int(sprite_width(BALLOON_SPRITE) * game.scaleY),
                            round_int(sprite_height(BALLOON_SPRITE) * game.scaleY));
    rotate_transformed_sprite(BALLOON_SPRITE, b.tilt, 0);
    display_transformed_sprite(BALLOON_SPRITE, screen_column(b.worldX), screen_row(b.worldY));
}

void draw_held_weapon(const DrawnBalloon& b) {
    const SpriteEntry* e = game.currentWeapon->heldSprite;
    if (!e) return;
    // The weapon image is centred on the balloon's 64-unit square.
    const float off = (e->height - 64) * 0.5f;
    draw_entry(*e, e->height * game.scaleY, b.tilt, b.worldX - off, b.worldY + off);
}

void draw_objects() {
    // 0.1 at the start of each beat, falling to 0 at its end.
    const float pulse = (1 - game.beatPhase) * 0.1f;
    // The view's edge as the last step left it, as the object pass saw it: the objects the
    // pass reached are the ones drawn.
    const float rightEdge = game.cameraX + 640;
    // Read without moving the list's current element, where the spawner inserts; the objects
    // the object pass no longer walks lie far behind the view.
    for (const WorldObject& o : game.worldObjects.items().subspan(first_awake_object())) {
        if (o.flags & DESTROYED) continue;
        if (o.x > rightEdge) {
            if (!(o.flags & ACTIVE)) break;  // nothing further on is in view yet
            continue;
        }
        if (!o.sprite) continue;
        const SpriteEntry& e = *o.sprite;
        const float h = static_cast<float>(e.height);
        const float angle = (o.flags & THROWN) ? o.vy : 0;
        const float x = drawn_x(o), y = drawn_y(o);
        if (o.flags & BEAT_PULSE) {
            // Grows about its centre.
            const float grow = h * o.scale * pulse * 0.5f;
            draw_entry(e, h * o.scale * (1 + pulse), angle, x - grow, y + grow);
        } else {
            draw_entry(e, h * o.scale, angle, x, y);
        }
    }
}

void draw_shots() {
    for (const Shot& s : game.shots.items()) {
        if (!s.sprite || s.sprite->transformedSprite == 0) continue;
        const SpriteEntry& e = *s.sprite;
        const float half = e.height * 0.5f;
        // The drawing size is the square the sprite was given when it was loaded.
        rotate_transformed_sprite(e.transformedSprite, s.angle, 0);
        display_transformed_sprite(e.transformedSprite, screen_column(drawn_x(s) - half),
                                   screen_row(drawn_y(s) + half));
    }
}

}  // namespace

int screen_column(float worldX) {
    return round_int((worldX - drawn_camera_x()) * game.scaleX);
}

int screen_row(float worldY) {
    return round_int(game.screenHeight - worldY * game.scaleY);
}

void draw_world_flat() {
    const auto points = game.stringSegments.items();
    if (points.empty()) return;
    int px = screen_column(drawn_x(points[0])), py = screen_row(drawn_y(points[0]));
    for (const StringPoint& p : points.subspan(1)) {
        const int x = screen_column(drawn_x(p)), y = screen_row(drawn_y(p));
        draw_line(px, py, x, y, 0);
        px = x;
        py = y;
    }
}

void draw_world_sprites() {
    const DrawnBalloon balloon = drawn_balloon();
    if (game.gameOver != 1) draw_balloon(balloon);
    if (game.currentWeapon && game.gameOver == 0) draw_held_weapon(balloon);
    draw_objects();
    draw_shots();
}

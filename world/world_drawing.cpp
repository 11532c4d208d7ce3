#include "world/world_drawing.h"

#include <cmath>

#include "display/canvas.h"
#include "display/sprite.h"
#include "display/transformed_sprite.h"
#include "world/balloon_colour.h"
#include "world/game_state.h"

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

void draw_balloon() {
    zoom_transformed_sprite(BALLOON_SPRITE, round_int(sprite_width(BALLOON_SPRITE) * game.scaleY),
                            round_int(sprite_height(BALLOON_SPRITE) * game.scaleY));
    rotate_transformed_sprite(BALLOON_SPRITE, game.balloonTilt, 0);
    display_transformed_sprite(BALLOON_SPRITE, screen_column(game.balloonWorldX),
                               screen_row(game.balloonWorldY));
}

void draw_held_weapon() {
    const SpriteEntry* e = game.currentWeapon->heldSprite;
    if (!e) return;
    // The weapon image is centred on the balloon's 64-unit square.
    const float off = (e->height - 64) * 0.5f;
    draw_entry(*e, e->height * game.scaleY, game.balloonTilt, game.balloonWorldX - off,
               game.balloonWorldY + off);
}

void draw_objects() {
    // 0.1 at the start of each beat, falling to 0 at its end.
    const float pulse = (1 - game.beatPhase) * 0.1f;
    const float rightEdge = game.cameraX + 640;
    auto& objects = game.worldObjects;
    for (WorldObject* o = objects.begin(); o; o = objects.next()) {
        if (o->flags & DESTROYED) continue;
        if (o->x > rightEdge) {
            if (!(o->flags & ACTIVE)) break;  // nothing further on is in view yet
            continue;
        }
        if (!o->sprite) continue;
        const SpriteEntry& e = *o->sprite;
        const float h = static_cast<float>(e.height);
        const float angle = (o->flags & THROWN) ? o->vy : 0;
        if (o->flags & BEAT_PULSE) {
            // Grows about its centre.
            const float grow = h * o->scale * pulse * 0.5f;
            draw_entry(e, h * o->scale * (1 + pulse), angle, o->x - grow, o->y + grow);
        } else {
            draw_entry(e, h * o->scale, angle, o->x, o->y);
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
        display_transformed_sprite(e.transformedSprite, screen_column(s.x - half),
                                   screen_row(s.y + half));
    }
}

}  // namespace

int screen_column(float worldX) {
    return round_int((worldX - game.cameraX) * game.scaleX);
}

int screen_row(float worldY) {
    return round_int(game.screenHeight - worldY * game.scaleY);
}

void draw_world_flat() {
    auto& points = game.stringSegments;
    const StringPoint* prev = points.begin();
    if (!prev) return;
    int px = screen_column(prev->x), py = screen_row(prev->y);
    for (const StringPoint* p = points.next(); p; p = points.next()) {
        const int x = screen_column(p->x), y = screen_row(p->y);
        draw_line(px, py, x, y, 0);
        px = x;
        py = y;
    }
}

void draw_world_sprites() {
    if (game.gameOver != 1) draw_balloon();
    if (game.currentWeapon && game.gameOver == 0) draw_held_weapon();
    draw_objects();
    draw_shots();
}

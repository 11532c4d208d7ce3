#include "world/collisions.h"

#include <string>

#include "world/game_state.h"
#include "world/objects_update.h"
#include "world/outlets.h"
#include "world/weapons.h"

namespace {

constexpr float BALLOON_SIDE = 64;
constexpr int KILL_BONUS_EVERY = 25;
constexpr int KILL_BONUS_HEALTH = 2;
constexpr int STRING_POINTS_PER_HEALTH = 3;

bool point_inside(const HitBox& box, float x, float y) {
    return box.left < x && x < box.right && box.bottom < y && y < box.top;
}

bool boxes_overlap(const HitBox& a, const HitBox& b) {
    return a.right > b.left && a.left < b.right && a.top > b.bottom && a.bottom < b.top;
}

void count_kill() {
    game.killCount += 1;
    if (game.killCount % KILL_BONUS_EVERY != 0) return;
    play_game_sound(game.sndWoo);
    say_message(std::to_string(game.killCount) + " kills! More health!");
    add_health(KILL_BONUS_HEALTH);
}

// A shot of weapon w hits o: damage, then knock-back and the hit sound, or the kill.
void damage_object(WorldObject& o, const Shot& shot) {
    const ObjectType& t = *o.type;
    o.hitPoints -= shot.weapon->damage;
    if (o.hitPoints > 0) {
        o.x += shot.vx;
        play_game_sound(t.hitSound);
    } else {
        o.flags |= DESTROYED;
        play_game_sound(t.deathSound);
        count_kill();
    }
}

}  // namespace

HitBox object_hit_box(const WorldObject& o) {
    const ObjectType& t = *o.type;
    const float s = o.scale;
    const float side = static_cast<float>(t.size);
    return HitBox{o.x + t.insetLeft * s, o.x + (side - t.insetRight) * s, o.y - t.insetTop * s,
                  o.y - (side - t.insetBottom) * s};
}

HitBox balloon_hit_box() {
    return HitBox{game.balloonWorldX, game.balloonWorldX + BALLOON_SIDE, game.balloonWorldY,
                  game.balloonWorldY - BALLOON_SIDE};
}

namespace {

bool can_be_shot(const WorldObject& o) {
    return (o.flags & HOSTILE) && !(o.flags & DESTROYED);
}

// Damages o when the shot is inside its box; returns whether it was.
bool try_hit(WorldObject& o, Shot& shot) {
    if (!can_be_shot(o) || !point_inside(object_hit_box(o), shot.x, shot.y)) return false;
    damage_object(o, shot);
    shot.hits += 1;
    return true;
}

}  // namespace

bool shot_hits(Shot& shot) {
    // Every object is tested, not only those the object pass reaches: a shot can hit a waiting
    // object that is in view. Reading the records directly leaves the list's current element,
    // the spawner's insertion point, where the last pass left it.
    // The objects the object pass no longer walks lie far behind the view, out of any shot's
    // reach.
    for (WorldObject& o : game.worldObjects.items().subspan(first_awake_object()))
        if (try_hit(o, shot)) return shot.hits >= shot.weapon->hitsPerShot;
    return false;
}

void collect_shot_targets(std::vector<int>& targets) {
    targets.clear();
    const auto objects = game.worldObjects.items();
    const HitBox view{game.cameraX, game.cameraX + 640, 480, 0};
    for (int i = first_awake_object(); i < static_cast<int>(objects.size()); ++i) {
        const WorldObject& o = objects[i];
        if (can_be_shot(o) && boxes_overlap(object_hit_box(o), view)) targets.push_back(i);
    }
}

bool shot_hits(Shot& shot, std::span<const int> targets) {
    const auto objects = game.worldObjects.items();
    for (int i : targets)
        if (try_hit(objects[i], shot)) return shot.hits >= shot.weapon->hitsPerShot;
    return false;
}

void touch_balloon(WorldObject& o) {
    if (!(o.flags & (PICKUP | HOSTILE))) return;
    if (!boxes_overlap(balloon_hit_box(), object_hit_box(o))) return;
    if (o.flags & PICKUP) {
        take_weapon(*o.type);
        o.flags |= DESTROYED;
    } else {
        game.hitThisFrame = 1;
    }
}

int apply_touch() {
    if (game.hitThisFrame != 1) return 0;
    game.balloonVX = -5;
    game.cameraTargetX -= 320;
    play_game_sound(game.sndPop);
    if (game.immortal == 1) return 0;
    game.health -= 1;
    return game.health <= 0 ? 1 : 0;
}

void shorten_string() {
    if (game.hitThisFrame == 1 && game.immortal == 0) {
        OrderedList<StringPoint>& string = game.stringSegments;
        string.last();
        for (int i = 0; i < STRING_POINTS_PER_HEALTH; ++i) {
            // The anchor under the balloon is point 0 and is never counted or removed.
            if (game.stringSegmentCount < 1 || string.current_index() < 1) break;
            string.remove_current();
            game.stringSegmentCount -= 1;
        }
    }
    game.hitThisFrame = 0;
}

void add_health(int n) {
    OrderedList<StringPoint>& string = game.stringSegments;
    const StringPoint* end = string.last();
    const float px = end ? end->x : 0;
    const float py = end ? end->y : 0;
    for (int i = 0; i < n * STRING_POINTS_PER_HEALTH; ++i) {
        StringPoint& p = string.add();
        p.x = px;
        p.y = py;
        game.stringSegmentCount += 1;
    }
    game.health += n;
}

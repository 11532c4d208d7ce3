#include "world/objects_update.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "system/text.h"
#include "world/collisions.h"
#include "world/game_state.h"
#include "world/outlets.h"

namespace {

// Activation, once the object has come far enough into the view. Returns false when the
// object lies beyond the right edge and is still waiting: the pass ends there.
bool place_against_view(WorldObject& o, const ObjectType& t) {
    const float rightEdge = game.cameraX + 640;
    if (o.x > rightEdge) return (o.flags & ACTIVE) != 0;
    if (o.x + t.size * o.scale < game.cameraX) {
        if (o.flags & EXPIRES) o.flags |= DESTROYED;
        return true;
    }
    if (!(o.flags & ACTIVE) && o.x < rightEdge - t.activationDistance) {
        o.flags |= ACTIVE;
        play_game_sound(t.activationSound);
        if (!o.message.empty() && game.gameOver == 0) say_message(o.message);
    }
    return true;
}

void move_object(WorldObject& o, const ObjectType& t) {
    o.x -= t.speedX;
    if (t.flags & GROUNDED) {
        o.baseY += (o.targetY - o.baseY) * t.riseRate;
        o.phase += t.phaseStep;
        o.y = o.baseY + t.bobAmplitude * std::sin(o.phase);
    } else if (o.flags & THROWN) {
        o.vy -= t.phaseStep;
        o.baseY += o.vy;
        o.y = o.baseY;
    } else {
        o.phase += t.phaseStep;
        o.y = o.baseY + t.bobAmplitude * std::sin(o.phase);
    }
}

// The animation clock is the music clock, so every object with the same frame time turns its
// frame in the same loop pass: on the beat.
void animate_object(WorldObject& o, const ObjectType& t) {
    if (t.frameCount < 2 || t.frameInterval <= 0) return;
    const int old = o.frameClock;
    int clock = (game.now - game.musicStartTime) % t.frameInterval;
    if (clock < 0) clock += t.frameInterval;
    o.frameClock = clock;
    if (old > clock) {
        o.frame = (o.frame + 1) % t.frameCount;
        o.sprite = game.sprites.find(text_field(t.frames, '|', o.frame + 1));
    }
}

// Objects whose right edge lies this far behind the view's left edge are no longer walked. Only
// a touch sends the view back, by 320 units each, so reaching them again takes hundreds of
// touches in one run; should it happen, they are brought up to date first.
constexpr float DORMANT_BEHIND = 100000;

bool animated(const ObjectType& t) {
    return t.frameCount >= 2 && t.frameInterval > 0;
}

int animation_clock(int interval) {
    int clock = (game.now - game.musicStartTime) % interval;
    return clock < 0 ? clock + interval : clock;
}

// The watch of an animation interval; a new one starts from `clock`, the value the objects of
// that interval saw in the last pass.
AnimationClockWatch& clock_watch(int interval, int clock) {
    for (AnimationClockWatch& w : game.dormantObjects.clocks)
        if (w.interval == interval) return w;
    return game.dormantObjects.clocks.emplace_back(AnimationClockWatch{interval, clock, 0});
}

// Each watched clock takes this pass's value and counts a wrap as animate_object sees one.
void advance_clock_watches() {
    for (AnimationClockWatch& w : game.dormantObjects.clocks) {
        const int clock = animation_clock(w.interval);
        if (w.last > clock) ++w.wraps;
        w.last = clock;
    }
}

float sleep_distance() {
    const float behind = game.dormantObjects.behind;
    return behind > 0 ? behind : DORMANT_BEHIND;
}

float right_edge(const WorldObject& o) {
    return o.x + o.type->size * o.scale;
}

// Whether the pass may stop walking the object: destroyed, or far behind the view and never
// moving toward it by itself. An object that expires is destroyed long before it is this far.
bool may_sleep(const WorldObject& o) {
    if (o.flags & DESTROYED) return true;
    return !(o.flags & EXPIRES) && o.type->speedX >= 0 &&
           right_edge(o) < game.cameraX - sleep_distance();
}

void fall_asleep(WorldObject& o) {
    if (o.flags & DESTROYED) return;  // never walked again: nothing to bring up to date
    o.dormantSince = game.dormantObjects.passes;
    if (animated(*o.type)) o.dormantWraps = clock_watch(o.type->frameInterval, o.frameClock).wraps;
}

// The passes the object missed, replayed: far behind the view a pass only moves and animates
// it, so the same steps in the same order give exactly the state that walking it would have.
void catch_up(WorldObject& o) {
    if (o.flags & DESTROYED) return;
    o.hasFrom = false;  // where it stood before its last step was not kept while it slept
    const ObjectType& t = *o.type;
    const int64_t missed = game.dormantObjects.passes - o.dormantSince;
    if (o.flags & ACTIVE)
        for (int64_t i = 0; i < missed; ++i) move_object(o, t);
    if (!animated(t)) return;
    const AnimationClockWatch& w = clock_watch(t.frameInterval, o.frameClock);
    const int64_t turns = w.wraps - o.dormantWraps;
    o.frameClock = w.last;
    if (turns > 0) {
        o.frame = static_cast<int>((o.frame + turns) % t.frameCount);
        o.sprite = game.sprites.find(text_field(t.frames, '|', o.frame + 1));
    }
}

// Keeps the dormant prefix of the list: wakes it all when the view has come back near it, then
// lets the next leading objects that may sleep join it.
void update_dormant_prefix() {
    DormantObjects& d = game.dormantObjects;
    const auto objects = game.worldObjects.items();
    if (d.count > static_cast<int>(objects.size())) d.count = static_cast<int>(objects.size());
    if (d.count > 0 && d.rightmost >= game.cameraX - sleep_distance()) wake_dormant_objects();
    if (d.count == 0) d.rightmost = -std::numeric_limits<float>::infinity();
    for (; d.count < static_cast<int>(objects.size()) && may_sleep(objects[d.count]); ++d.count) {
        WorldObject& o = objects[d.count];
        fall_asleep(o);
        if (!(o.flags & DESTROYED)) d.rightmost = std::max(d.rightmost, right_edge(o));
    }
}

}  // namespace

void wake_dormant_objects() {
    DormantObjects& d = game.dormantObjects;
    const auto objects = game.worldObjects.items();
    for (int i = 0; i < d.count && i < static_cast<int>(objects.size()); ++i) catch_up(objects[i]);
    d.count = 0;
    d.rightmost = -std::numeric_limits<float>::infinity();
}

void wake_dormant_objects_for_run_start() {
    // The run start removes the spawned objects and sets every field of the others anew except
    // the bobbing phase, which runs on: only that is brought up to date.
    DormantObjects& d = game.dormantObjects;
    const auto objects = game.worldObjects.items();
    for (int i = 0; i < d.count && i < static_cast<int>(objects.size()); ++i) {
        WorldObject& o = objects[i];
        if ((o.flags & (SPAWNED | DESTROYED)) || !(o.flags & ACTIVE) || (o.flags & THROWN))
            continue;
        for (int64_t n = d.passes - o.dormantSince; n > 0; --n) o.phase += o.type->phaseStep;
    }
    forget_dormant_objects();
}

void forget_dormant_objects() {
    game.dormantObjects.count = 0;
    game.dormantObjects.rightmost = -std::numeric_limits<float>::infinity();
}

int first_awake_object() {
    return std::min(game.dormantObjects.count, game.worldObjects.count());
}

void update_world_objects() {
    update_dormant_prefix();
    OrderedList<WorldObject>& list = game.worldObjects;
    // The walk starts after the dormant objects; a walk that passes the end leaves the last
    // object current, as one over the whole list does.
    const int first = first_awake_object();
    WorldObject* o = first < list.count() ? list.select(first) : list.last();
    if (first >= list.count()) o = nullptr;
    for (; o; o = list.next()) {
        if (o->flags & DESTROYED) continue;
        const ObjectType& t = *o->type;
        if (!place_against_view(*o, t)) break;
        if (o->flags & ACTIVE) move_object(*o, t);
        animate_object(*o, t);
        if (game.gameOver == 0) touch_balloon(*o);
    }
    advance_clock_watches();
    ++game.dormantObjects.passes;
}

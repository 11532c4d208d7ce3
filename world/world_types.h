// The world's record types: sprite entries, weapon and object kinds (built once from the
// embedded tables), live world objects, shots, string points and backdrop blocks, and the
// object flag bits. All are plain records; a value-initialised record is all zeros, which is
// what the lists and maps hand out. References to kinds and sprite entries are pointers into
// the name maps of GameState, which never move their values; null means none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Object flag bits. Kind bits come from the object-type table; state bits are set while a
// run goes on.
inline constexpr int GROUNDED = 0x1;     // kind: stands on the ground, rises to its height
inline constexpr int DESTROYED = 0x4;    // state: killed, collected or left behind
inline constexpr int FIGURE = 0x8;       // kind: logo, stander and thrower carry it
inline constexpr int BEAT_PULSE = 0x10;  // kind: drawn larger at the start of every beat
inline constexpr int THROWN = 0x20;      // kind: thrown up at activation, then falls
inline constexpr int ACTIVE = 0x40;      // state: close enough to the view to move
inline constexpr int PICKUP = 0x80;      // kind: touching it hands over its weapon
inline constexpr int HOSTILE = 0x100;    // kind: hurts on contact, can be shot, spawnable
inline constexpr int EXPIRES = 0x200;    // kind: destroyed once left of the view
inline constexpr int SPAWNED = 0x400;    // state: made by the spawner, gone at run start
inline constexpr int HANGING = 0x800;    // kind: with GROUNDED, hangs from the top

// A loaded sprite with the transformed sprite made from it.
struct SpriteEntry {
    int sprite;             // sprite handle, 0 when the image could not be loaded
    int transformedSprite;  // transformed sprite handle
    int height;             // image height in pixels
};

// A sound-map value: the handle of the loaded sound, 0 = none.
struct SoundEntry {
    int sound;
};

struct WeaponType {
    int repeatInterval;  // ms between shots while fire stays held; 0 = one shot per press
    int ammo;            // shots granted at pickup
    float shotSpeed;     // base shot speed, units per frame
    int pressInterval;   // ms since the last shot before a fresh press fires
    int frameCount;      // shot animation frames
    std::string frames;  // shot sprite names joined by "|"
    int frameInterval;   // ms per shot animation frame
    const SpriteEntry* heldSprite;  // drawn over the balloon while held; null = none
    int damage;                     // hit points removed per hit
    float shotGravity;              // subtracted from a shot's vy every frame
    float recoil;                   // subtracted from balloonVX at every shot
    int hitsPerShot;                // objects a shot may hit before it goes
    int speedSpread;                // speed factor 1 + random(speedSpread) / 20
    int pickupSound;                // sound handles, 0 = none
    int fireSound;
};

struct ObjectType {
    int flags;           // kind bits
    float speedX;        // active objects move left by this much per frame
    float bobAmplitude;  // height of the sine bobbing
    float phaseStep;     // radians per frame; fall acceleration for THROWN kinds
    float riseRate;      // GROUNDED: share of the way to targetY per frame; THROWN: start vy
    int frameCount;
    std::string frames;  // sprite names joined by "|"; the first is the resting image
    int frameInterval;   // ms per animation frame
    float insetLeft, insetRight, insetTop, insetBottom;  // hit box margins, sprite pixels
    float activationDistance;  // activates once x < right edge of the view - this
    const WeaponType* weapon;  // what a pickup hands over; null = none
    int activationSound;
    int deathSound;
    int hitSound;
    int hitPoints;
    int size;  // height of the first frame's sprite; side of the hit-box square
};

struct WorldObject {
    float startX;   // placed x, restored at every run start
    float startY;   // height the object starts at
    float x;        // left edge of the sprite square
    float y;        // top edge of the sprite square
    float targetY;  // height a GROUNDED object moves toward
    float baseY;    // height the object bobs around; current height when THROWN
    float vy;       // THROWN: vertical speed, also the drawing angle in degrees
    float scale;
    int flags;                  // kind bits plus DESTROYED, ACTIVE, SPAWNED
    float phase;                // bobbing phase, never reset
    int frame;                  // current animation frame
    const SpriteEntry* sprite;  // the current frame's sprite
    int frameClock;             // last value of the animation clock
    std::string message;        // said when the object activates; "" = nothing
    int hitPoints;
    const ObjectType* type;
    float fromX = 0, fromY = 0;  // x and y before the last step, for the picture between steps
    bool hasFrom = false;        // fromX and fromY were kept (false for an object the step added)
    // While the object pass no longer walks the object (world/objects_update.h): the pass it
    // was last walked in and the wraps its animation clock had made by then.
    int64_t dormantSince;
    int64_t dormantWraps;
};

// One frame interval's animation clock as the object pass last saw it, and how often it has
// wrapped round since it was first watched.
struct AnimationClockWatch {
    int interval;
    int last;
    int64_t wraps;
};

// The object pass's record of the leading objects of the list that it no longer walks: they lie
// so far behind the view that nothing reaches them, and are brought up to date exactly, frame
// by frame, should the view ever come back near them.
struct DormantObjects {
    float behind;     // how far behind the view's left edge objects sleep; 0: the game's own
    int count;        // leading objects of game.worldObjects not walked
    float rightmost;  // the rightmost right edge among them
    int64_t passes;   // object passes run
    std::vector<AnimationClockWatch> clocks;
};

struct Shot {
    float x, y;    // centre, world units
    float vx, vy;  // units per frame
    const WeaponType* weapon;
    int hits;  // objects hit so far
    const SpriteEntry* sprite;
    int frame;
    int frameTime;               // clock value of the last frame change
    float angle;                 // balloon tilt at firing, degrees
    float fromX = 0, fromY = 0;  // x and y before the last step, for the picture between steps
    bool hasFrom = false;        // fromX and fromY were kept (false for a shot the step fired)
};

struct StringPoint {
    float x, y;                  // world position
    float vx, vy;                // the last step's movement
    float fromX = 0, fromY = 0;  // x and y before the last step, for the picture between steps
    bool hasFrom = false;        // fromX and fromY were kept (false for a point the step added)
};

struct BackdropBlock {
    int colour;    // 24-bit colour value
    float x;       // world x, turned into a screen x through the depth
    float width;   // world units
    float height;  // screen pixels up from the bottom edge
    float depth;   // parallax: 640 moves with the world, larger is slower
};

/*
 * Builds the game's tables at compile time as one byte array, and loads the pictures and sounds
 * that its name lists call for. The constexpr tables are measured by encoded_size, written one
 * after another by encode and handed out with their section offsets by game_data_stream. The two
 * loaders read the names back through the data cursor, fill game.sprites and game.sounds, and
 * return LoadFailures, which load_failure_text turns into one message. Both depend on shared game
 * state set beforehand: game.scaleY for the sprites and game.audioAvailable for the sounds.
 */
#include "shell/game_data.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/sound.h"
#include "display/sprite.h"
#include "display/transformed_sprite.h"
#include "system/numeric.h"
#include "system/text.h"
#include "world/game_state.h"

namespace {

// One value of the stream as written in the tables below.
struct Value {
    enum Kind { TEXT, REAL, INTEGER } kind;
    const char* text;
    float real;
    int32_t integer;
};

constexpr Value T(const char* text) {
    return {Value::TEXT, text, 0, 0};
}
constexpr Value R(float real) {
    return {Value::REAL, nullptr, real, 0};
}
constexpr Value I(int32_t integer) {
    return {Value::INTEGER, nullptr, 0, integer};
}

// Each list ends with an empty text where the next name would stand.
constexpr Value SOUND_NAMES[] = {
    T("pop"),  T("bull"), T("hit"),   T("hitt"), T("ac"),   T("ace"),  T("uke"),   T("metal"),
    T("rec"),  T("sad"),  T("wind"),  T("type"), T("harm"), T("aww"),  T("upp"),   T("caw"),
    T("cawd"), T("shoo"), T("shot"),  T("qui"),  T("ting"), T("bleh"), T("splat"), T("bzz"),
    T("grr"),  T("wha"),  T("wahoo"), T("woo"),  T("ohh"),  T(""),
};

// The frames and held sprites in the tables below are spelled as in this list, and their sounds as
// in the list above. The compiler does not compare them, so a renamed entry has to be changed in
// each table that uses it.
constexpr Value SPRITE_NAMES[] = {
    T("throw1"), T("stand"),  T("sbull1"), T("sbull2"), T("bull1"),  T("bull2"),   T("stone"),
    T("tart"),   T("rbull"),  T("nails"),  T("nails2"), T("bowlb"),  T("waterb"),  T("fire"),
    T("cact1"),  T("cact2"),  T("came1"),  T("came2"),  T("stop1"),  T("stop2"),   T("pots1"),
    T("pots2"),  T("bbird1"), T("bbird2"), T("rbird1"), T("rbird2"), T("bee1"),    T("bee2"),
    T("utree"),  T("pcloud"), T("pistol"), T("rifle"),  T("sling"),  T("toaster"), T("chain"),
    T("bucket"), T("bowlw"),  T("waterm"), T("flamet"), T("logo"),   T(""),
};

// Weapon rows: name, held sprite, shot frames, pickup sound, fire sound; shot speed, animation
// rate (frames per 500 ms), shot gravity, recoil; ammo, repeat interval, press interval,
// damage, hits per shot, speed spread.
#define WEAPON(name, held, frames, pickup, fire, speed, rate, gravity, recoil, ammo, repeat,   \
               press, damage, hits, spread)                                                    \
    T(name), T(held), T(frames), T(pickup), T(fire), R(speed), R(rate), R(gravity), R(recoil), \
        I(ammo), I(repeat), I(press), I(damage), I(hits), I(spread)

// Several shot frames share one text, joined by a bar, so a row has the same number of values
// however many frames it lists. The empty text after the last row stands where the next weapon's
// name would be.
constexpr Value WEAPON_TABLE[] = {
    WEAPON("pistol", "pistol", "sbull1|sbull2", "ac", "shoo", 12, 4, 0, 1, 12, 0, 0, 10, 1, 0),
    WEAPON("rifle", "rifle", "bull1|bull2", "ace", "shot", 10, 6, 0, 4, 16, 0, 300, 20, 1, 0),
    WEAPON("sling", "sling", "stone", "uke", "bull", 8, 1, 0.04f, 0, 24, 400, 100, 10, 1, 0),
    WEAPON("toaster", "toaster", "tart", "uke", "metal", 10, 1, -0.05f, 0.05f, 10, 500, 500, 30, 2,
           0),
    WEAPON("chaingun", "chain", "rbull", "ace", "bull", 12, 1, 0, 1, 30, 100, 100, 10, 1, 0),
    WEAPON("bucket", "bucket", "nails|nails2", "ac", "bull", 4, 1.538f, 1.5f, 0, 50, 50, 100, 5, 1,
           20),
    WEAPON("bowl", "bowlw", "bowlb", "harm", "bull", 12, 1, 0.04f, 10, 1, 500, 100, 500, 3, 0),
    WEAPON("melon", "waterm", "waterb", "harm", "bull", 12, 1, 0.04f, 10, 1, 500, 100, 500, 10, 0),
    WEAPON("flame", "flamet", "fire", "ace", "bull", 6, 1, -0.08f, 0.5f, 80, 50, 100, 5, 1, 20),
    T(""),
};
#undef WEAPON

// Object rows: name, frames, weapon, activation sound, hit sound, death sound; animation rate,
// speed x, bob amplitude, phase step (tenths of a radian for kinds that are not thrown), rise
// rate, insets left, right, top, bottom, activation distance; hit points, flags (the kind bits
// of world_types.h, with the number they make in a comment).
#define KIND(name, frames, weapon, activate, hit, death, rate, speedX, bob, phase, rise, left, \
             right, top, bottom, distance, hp, flags)                                          \
    T(name), T(frames), T(weapon), T(activate), T(hit), T(death), R(rate), R(speedX), R(bob),  \
        R(phase), R(rise), R(left), R(right), R(top), R(bottom), R(distance), I(hp), I(flags)

// Only an empty name ends this table; an empty weapon or sound inside a row is an ordinary value
// that takes one zero byte. The weapon column of the thrown kinds holds a name from WEAPON_TABLE,
// which can differ from the sprite: the "bowl" kind shows "bowlw" and names the weapon "bowl".
constexpr Value OBJECT_TYPE_TABLE[] = {
    KIND("cactus", "cact1|cact2", "", "upp", "hit", "aww", 1, 0, 0, 0, 0.02f, 26, 45, 0, 0, 100, 50,
         GROUNDED | BEAT_PULSE | HOSTILE),  // 0x111
    KIND("camel", "came1|came2", "", "upp", "hit", "bleh", 1, 0, 0, 0, 0.05f, 10, 20, 10, 0, 100,
         40, GROUNDED | BEAT_PULSE | HOSTILE),  // 0x111
    KIND("stopsign", "stop1|stop2", "", "metal", "ting", "qui", 1, 0, 0, 0, 0.2f, 48, 36, 8, 0, 100,
         30, GROUNDED | BEAT_PULSE | HOSTILE),  // 0x111
    KIND("potssign", "pots1|pots2", "", "metal", "ting", "qui", 1, 0, 0, 0, 0.2f, 48, 36, 8, 0, 100,
         30, GROUNDED | BEAT_PULSE | HOSTILE),  // 0x111
    KIND("bbird", "bbird1|bbird2", "", "caw", "hitt", "cawd", 1, 1, 30, 1, 0, 1, 0, 6, 10, 0, 20,
         HOSTILE),  // 0x100
    KIND("rbird", "rbird2|rbird1", "", "caw", "hit", "cawd", 1, 5, 30, 1, 0, 1, 0, 6, 10, 0, 20,
         HOSTILE),  // 0x100
    KIND("bee", "bee1|bee2", "", "bzz", "hit", "splat", 2, 3, 20, 0.8f, 0, 6, 5, 12, 20, 0, 10,
         HOSTILE),  // 0x100
    KIND("pcloud", "pcloud", "", "grr", "hit", "wha", 1, 0.6f, 40, 1.5f, 0, 14, 14, 21, 38, 0, 15,
         BEAT_PULSE | HOSTILE),  // 0x110
    KIND("utree", "utree", "", "metal", "hit", "qui", 1, 0, 0, 0, 0.2f, 27, 45, 0, 22, 100, 60,
         GROUNDED | BEAT_PULSE | HOSTILE | HANGING),  // 0x911
    KIND("logo", "logo", "", "", "", "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         FIGURE | EXPIRES),  // 0x208
    KIND("stander", "stand", "", "", "", "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 500, 0,
         FIGURE | EXPIRES),  // 0x208
    KIND("thrower", "throw1", "", "", "", "", 1, 0, 0, 0, 0.15f, 0, 0, 0, 0, 100, 0,
         GROUNDED | FIGURE | BEAT_PULSE | EXPIRES),  // 0x219
    KIND("pistol", "pistol", "pistol", "", "", "", 1, 1, 0, 0.1f, 9, 60, 22, 54, 38, 100, 0,
         THROWN),  // 0x20
    KIND("rifle", "rifle", "rifle", "", "", "", 1, 1, 0, 0.1f, 9, 26, 7, 62, 40, 100, 0,
         THROWN),  // 0x20
    KIND("sling", "sling", "sling", "", "", "", 1, 1, 0, 0.1f, 9, 59, 20, 55, 35, 100, 0,
         THROWN),  // 0x20
    KIND("toaster", "toaster", "toaster", "", "", "", 1, 1, 0, 0.1f, 9, 63, 20, 55, 27, 100, 0,
         THROWN),  // 0x20
    KIND("chaingun", "chain", "chaingun", "", "", "", 1, 1, 0, 0.1f, 9, 36, 11, 62, 30, 100, 0,
         THROWN),  // 0x20
    KIND("bucket", "bucket", "bucket", "", "", "", 1, 1, 0, 0.1f, 9, 50, 25, 63, 30, 100, 0,
         THROWN),  // 0x20
    KIND("bowl", "bowlw", "bowl", "", "", "", 1, 1, 0, 0.1f, 9, 66, 23, 59, 30, 100, 0,
         THROWN),  // 0x20
    KIND("melon", "waterm", "melon", "", "", "", 1, 1, 0, 0.1f, 9, 45, 6, 66, 11, 100, 0,
         THROWN),  // 0x20
    KIND("flame", "flamet", "flame", "", "", "", 1, 1, 0, 0.1f, 9, 3, 26, 58, 29, 100, 0,
         THROWN),  // 0x20
    T(""),
};
#undef KIND

// Level script: a header, placements (name, message, x, y, scale) up to an empty name, and the
// script end.
#define PLACE(name, message, x, y, scale) T(name), T(message), R(x), R(y), R(scale)

// Each placement name is the name of a row in OBJECT_TYPE_TABLE. The placements stand in order of
// rising x, with equal values allowed, as for the thrower and the sling at 2200. An empty message
// is a value like any other; an empty name ends the placements.
constexpr Value LEVEL_SCRIPT[] = {
    T(";LEVEL1"),
    PLACE("logo", "", 320, 368, 1.0f),
    PLACE("stander", "Hey!", 640, 128, 1.0f),
    PLACE("thrower", "It's dangerous to go alone!", 1500, 128, 1.0f),
    PLACE("thrower", "Take this!", 2200, 128, 1.0f),
    PLACE("sling", "", 2200, 0, 1.0f),
    PLACE("stopsign", "(Press Control to shoot!)", 2800, 192, 1.5f),
    PLACE("bbird", "", 3500, 350, 1.0f),
    PLACE("bbird", "", 3600, 300, 1.0f),
    PLACE("thrower", "Pay attention to your string!", 4000, 128, 1.0f),
    PLACE("cactus", "(Double-tap to move faster!)", 5000, 192, 1.5f),
    T(""),
    T(";END"),
};
#undef PLACE

// Counts the bytes encode will write for a table: four for a number, the length plus a closing
// zero for a text. The pistol's weapon row has texts of 7, 7, 14, 3 and 5 bytes and ten numbers,
// so 36 + 40 = 76.
template <size_t N>
constexpr size_t encoded_size(const Value (&values)[N]) {
    size_t size = 0;
    for (const Value& v : values) {
        if (v.kind != Value::TEXT) {
            size += 4;
            continue;
        }
        for (const char* c = v.text; *c; ++c) ++size;
        ++size;
    }
    return size;
}

// The order here is the order of the sections in the stream. encode_all and LABELS follow it too,
// so a section added or moved has to change in all three, and in the sum below.
constexpr size_t SECTION_SIZES[] = {encoded_size(SOUND_NAMES), encoded_size(SPRITE_NAMES),
                                    encoded_size(WEAPON_TABLE), encoded_size(OBJECT_TYPE_TABLE),
                                    encoded_size(LEVEL_SCRIPT)};
constexpr size_t TOTAL_SIZE =
    SECTION_SIZES[0] + SECTION_SIZES[1] + SECTION_SIZES[2] + SECTION_SIZES[3] + SECTION_SIZES[4];

// The names have 102 letters, and 29 closing zeros and the empty end text bring that to 132.
// Adding or renaming a sound changes this number, and the build stops until it is updated.
static_assert(SECTION_SIZES[0] == 132, "29 sound names with the terminator");
static_assert(SECTION_SIZES[1] == 252, "40 sprite names with the terminator");

using Bytes = std::array<uint8_t, TOTAL_SIZE>;

// Writes one table from offset `at` and returns the offset just past it, where the next table
// starts. It has to agree with encoded_size: writing past the end of the array stops the build,
// but writing too little would only leave zeros at the end.
template <size_t N>
constexpr size_t encode(const Value (&values)[N], Bytes& out, size_t at) {
    for (const Value& v : values) {
        if (v.kind == Value::TEXT) {
            for (const char* c = v.text; *c; ++c) out[at++] = static_cast<uint8_t>(*c);
            out[at++] = 0;
            continue;
        }
        // A float is stored as its bit pattern and a negative integer as its two's complement, so
        // both can go out as the same kind of word.
        const uint32_t word =
            v.kind == Value::REAL ? bits_of_float(v.real) : static_cast<uint32_t>(v.integer);
        // Lowest byte first, whatever the machine's own byte order: 300 is 0x12C and becomes 2C 01
        // 00 00.
        for (int shift = 0; shift < 32; shift += 8) out[at++] = (word >> shift) & 0xFF;
    }
    return at;
}

constexpr Bytes encode_all() {
    Bytes out{};
    size_t at = encode(SOUND_NAMES, out, 0);
    at = encode(SPRITE_NAMES, out, at);
    at = encode(WEAPON_TABLE, out, at);
    at = encode(OBJECT_TYPE_TABLE, out, at);
    encode(LEVEL_SCRIPT, out, at);
    return out;
}

constexpr Bytes BYTES = encode_all();

// Offsets at which the sections start, each the sum of the sizes before it: 0 for the sounds, 132
// for the sprites, 132 + 252 = 384 for the weapons, and so on.
constexpr std::array<uint32_t, 5> LABELS = {
    0,
    SECTION_SIZES[0],
    SECTION_SIZES[0] + SECTION_SIZES[1],
    SECTION_SIZES[0] + SECTION_SIZES[1] + SECTION_SIZES[2],
    SECTION_SIZES[0] + SECTION_SIZES[1] + SECTION_SIZES[2] + SECTION_SIZES[3],
};

constexpr DataStream STREAM = {BYTES, LABELS};

}  // namespace

// The stream is a constant with static storage, so the reference stays valid for the whole run.
const DataStream& game_data_stream() {
    return STREAM;
}

void add_load_failures(LoadFailures& failures, const std::string& firstPath, int count) {
    if (count <= 0) return;
    // Tested before the count goes up, because a count of 0 is what marks the first failure.
    if (failures.count == 0) failures.firstPath = firstPath;
    failures.count += count;
}

// Reads names until the empty text that ends the section. The entry is inserted under its
// lower-case name before the file is tried, so a picture that fails still has an entry, and the
// loop goes on to the next name.
LoadFailures load_sprite_list() {
    LoadFailures failures;
    set_data_cursor(DataLabel::SPRITE_NAMES);
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        name = lower_case(name);
        SpriteEntry& e = game.sprites.insert(name);
        const std::string path = "./see/" + name + ".png";
        e.sprite = load_sprite(NEW_OBJECT, path.c_str(), SPRITE_TRANSFORMABLE);
        // A failed load leaves the entry at 0s. Going on with handle 0 would name sprite
        // number 0, the balloon, and give this entry the balloon's image.
        if (e.sprite == 0) {
            add_load_failures(failures, path);
            continue;
        }
        // Pure magenta is the see-through colour of the pictures.
        set_transparent_color(e.sprite, 0xFF00FF);
        e.transformedSprite = create_transformed_sprite(NEW_OBJECT, e.sprite);
        e.height = sprite_height(e.sprite);
        // Every transformed sprite starts square, sized by the image height.
        const int side = static_cast<int>(std::rint(e.height * game.scaleY));
        // Width and height are both the scaled height, whatever the picture's own width. In the
        // default rounding mode rint takes halves to the even number: a height of 75 at a scaleY
        // of 1.5 gives 112.5, so the side is 112.
        zoom_transformed_sprite(e.transformedSprite, side, side);
    }
    return failures;
}

// When there is no sound output the return comes before look_up_named_sounds, so the named handles
// in `game` keep the values they had.
LoadFailures load_sound_list() {
    LoadFailures failures;
    // Without a sound output no sound is wanted, so none is missing.
    if (game.audioAvailable != 1) return failures;
    set_data_cursor(DataLabel::SOUND_NAMES);
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        name = lower_case(name);
        SoundEntry& e = game.sounds.insert(name);
        const std::string path = "./hearm/" + name + ".wav";
        e.sound = load_sound(NEW_OBJECT, path.c_str());
        if (e.sound == 0) add_load_failures(failures, path);
    }
    // Has to follow the loop, since it copies handles out of the entries filled there.
    look_up_named_sounds();
    return failures;
}

namespace {

// "1 picture (./see/a.png)" or "3 pictures (first ./see/a.png)"; empty when none failed.
std::string failure_part(const LoadFailures& failures, const char* kind) {
    if (failures.count == 0) return "";
    const bool one = failures.count == 1;
    return std::to_string(failures.count) + " " + kind + (one ? "" : "s") + " (" +
           (one ? "" : "first ") + failures.firstPath + ")";
}

}  // namespace

// Joins the two parts with "and" only when both kinds had failures; otherwise the one that is not
// empty stands alone.
std::string load_failure_text(const LoadFailures& pictures, const LoadFailures& sounds) {
    const std::string picturePart = failure_part(pictures, "picture");
    const std::string soundPart = failure_part(sounds, "sound");
    if (picturePart.empty() && soundPart.empty()) return "";
    const std::string both = picturePart.empty() ? soundPart
                             : soundPart.empty() ? picturePart
                                                 : picturePart + " and " + soundPart;
    // Counts both kinds together: one picture alone gives "it", while one picture and one sound
    // make 2 and give "them".
    const bool one = pictures.count + sounds.count == 1;
    return "Skyfloater: " + both + " could not be loaded; playing on without " +
           (one ? "it" : "them") + ".\n";
}

// Copies the handles, so it has to run again whenever game.sounds is loaded anew. The names are in
// lower case because load_sound_list stores its entries that way.
void look_up_named_sounds() {
    game.sndPop = game.sounds.get("pop").sound;
    game.sndRec = game.sounds.get("rec").sound;
    game.sndSad = game.sounds.get("sad").sound;
    game.sndWind = game.sounds.get("wind").sound;
    game.sndType = game.sounds.get("type").sound;
    game.sndWahoo = game.sounds.get("wahoo").sound;
    game.sndOhh = game.sounds.get("ohh").sound;
    game.sndWoo = game.sounds.get("woo").sound;
}

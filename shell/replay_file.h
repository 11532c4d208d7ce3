// The replay file: one run of the game as bytes. A replay holds everything a run's start depends
// on and, for every world step, what that step took from outside, so that running the game's
// own steps again from the start state ends in the same world; the digest of that world closes
// the file.
//
// Layout, all numbers little-endian, reals as their 32 IEEE bits:
//   "Skyfloater replay\n", u16 format version (REPLAY_FORMAT_VERSION), u8 length + the game's
//   version text, u8 pace (0 classic, 1 steady), u8 option bits (1 immortal, 2 sound output,
//   4 sound effects on, 8 music on), i32 balloon colour (-1 = none), i32 music length, r32
//   record, the clocks, the balloon's last place in the world and the steering, weapon and
//   spawner memory of the start (ReplayStart),
//   the random generator's tables and positions, the backdrop blocks, the phase of every level
//   object, the shots still flying, u32 step count, u32 stream length, the step stream, and at
//   the end r32 distance and the 16-byte MD5 digest of the world as the run left it.
//
// The step stream is a sequence of records, each starting with one byte:
//   0x00-0x7F  one step; the byte's bits are the input (1 left, 2 right, 4 up, 8 down,
//              16 a left/right key let go, 32 an up/down key let go, 64 fire), then the
//              clock's advance in milliseconds as a zigzag varint (at most 5 bytes)
//   0x80-0xBF  (byte & 63) + 1 more steps with the previous step's input, each advancing the
//              clock as much as the step three before it did (a steady pace repeats every
//              three steps, a held key with it)
//   0xC0       Space gave the balloon a new random colour
//   0xC1       Shift+I turned immortality on or off
//   0xC2       S turned the sound effects on or off
//   0xC3       M turned the music on or off
//   0xC4       the colour picker chose a colour: 3 bytes, the colour value
// A key record stands where the key acted: after the step it followed.
//
// Reading treats the bytes as foreign: every count is bounded, every record checked, every real
// finite and within 10^9, every clock reading within 2^30 of 0, and a file that breaks any rule
// is refused with a one-line reason; nothing is allocated beyond the
// bytes themselves and a few small tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/random.h"
#include "world/world_frame.h"

inline constexpr uint16_t REPLAY_FORMAT_VERSION = 1;
// Bounds on what a replay may claim: about a day of play at 75 steps a second, more backdrop
// blocks, level objects and shots than any run holds, and the file size that follows.
inline constexpr uint32_t REPLAY_MAX_STEPS = 75u * 3600u * 24u;
inline constexpr size_t REPLAY_MAX_BACKDROP = 64;
inline constexpr size_t REPLAY_MAX_OBJECTS = 8192;
inline constexpr size_t REPLAY_MAX_SHOTS = 4096;
inline constexpr size_t REPLAY_MAX_FILE_BYTES = 32u << 20;

enum ReplayPace : uint8_t { PACE_CLASSIC = 0, PACE_STEADY = 1 };

struct ReplayBackdropBlock {
    int32_t colour;
    float x, width, height, depth;
};

struct ReplayShot {
    std::string weapon;  // the weapon's name in the weapon table
    float x, y, vx, vy, angle;
    int32_t hits, frame, frameTime;
};

// What a run's start depends on beyond what starting a run sets.
struct ReplayStart {
    std::string gameVersion;
    ReplayPace pace = PACE_CLASSIC;
    bool immortal = false, audioAvailable = false, soundOn = false, musicOn = false;
    int32_t balloonColour = -1;
    int32_t musicLength = 96050;
    float recordAbu = 0;
    // The clock before the first step, the run's start time, the music's start and beat.
    int32_t now = 0, runStartTime = 0, musicStartTime = 0;
    float beatPhase = 0;
    // Where the balloon was last seen in the world (the first step's scrolling reads it), the
    // double tap's memory, the weapon's timing and the spawner's last wave.
    float balloonWorldX = 0, balloonWorldY = 0;
    int32_t lastHorizontalDir = 0, lastHorizontalRelease = 0;
    float horizontalBoost = 1;
    int32_t lastVerticalDir = 0, lastVerticalRelease = 0;
    float verticalBoost = 1;
    int32_t ammo = 0, lastShotTime = 0, fireWasDown = 0, lastWaveWasThrower = 0;
    RandomState random{};
    std::vector<ReplayBackdropBlock> backdrop;
    std::vector<float> objectPhases;  // the level's objects in list order
    std::vector<ReplayShot> shots;
    int32_t shotsCurrent = -1;  // the shot list's current element, -1 for none
};

// One record of the step stream, as the game applies it.
enum ReplayRecordKind : uint8_t {
    RECORD_STEP,
    RECORD_RANDOM_COLOUR,
    RECORD_IMMORTALITY,
    RECORD_SOUND,
    RECORD_MUSIC,
    RECORD_CHOSEN_COLOUR,
};
struct ReplayRecord {
    ReplayRecordKind kind = RECORD_STEP;
    FrameInput input;    // RECORD_STEP: the step's input, its clock reading included
    int32_t colour = 0;  // RECORD_CHOSEN_COLOUR
};

struct ReplayFile {
    ReplayStart start;
    uint32_t steps = 0;
    std::string stream;  // the encoded records
    float endAbu = 0;    // the run's distance as it ended
    std::array<uint8_t, 16> endDigest{};
};

// Builds the step stream record by record while a run is played.
class ReplayStreamWriter {
public:
    // Starts an empty stream whose first step's clock advances from startNow.
    void begin(int32_t startNow);
    void add_step(const FrameInput& input);
    void add_key(ReplayRecordKind kind, int32_t colour = 0);
    // The stream so far, with a pending repetition written out.
    const std::string& stream();
    uint32_t steps() const { return steps_; }

private:
    void flush_repeat();
    std::string out_;
    uint32_t steps_ = 0;
    int32_t now_ = 0;
    bool haveStep_ = false;
    uint8_t lastBits_ = 0;
    std::array<int64_t, 3> advances_{};  // the last three steps' advances, oldest first
    int repeat_ = 0;
};

// Reads a stream's records in order. A stream from parse_replay is known good; any other
// stream is checked as it is read.
class ReplayStreamReader {
public:
    ReplayStreamReader(std::string_view stream, int32_t startNow);
    // The next record into *record: 1; the end of the stream: 0; a broken record: -1 with the
    // reason in error().
    int next(ReplayRecord* record);
    const std::string& error() const { return error_; }
    size_t offset() const { return at_; }

private:
    int fail(const std::string& why);
    int take_step(uint8_t bits, int64_t advance, ReplayRecord* record);
    std::string_view in_;
    size_t at_ = 0;
    int64_t now_;
    bool haveStep_ = false;
    uint8_t lastBits_ = 0;
    std::array<int64_t, 3> advances_{};
    int repeatLeft_ = 0;
    std::string error_;
};

// The input bits of a step record and back.
uint8_t input_bits(const FrameInput& input);
FrameInput input_from_bits(uint8_t bits, int32_t now);

// The whole file's bytes.
std::string encode_replay(const ReplayFile& replay);

// Reads a file's bytes. On success fills *replay and returns true; otherwise *error holds a
// one-line reason (without the file's name) and *replay is unspecified. thisVersion is the
// game version a replay must name; an empty text accepts any.
bool parse_replay(std::string_view bytes, std::string_view thisVersion, ReplayFile* replay,
                  std::string* error);

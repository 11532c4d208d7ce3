/*
 * Turns a recorded run into bytes and back. encode_replay writes the start state, the step count,
 * the step stream, the final distance and the digest; parse_replay reads them in the same order
 * through a Bytes cursor, so a field added on one side needs its twin at the same place on the
 * other. ReplayStreamWriter packs the steps and keys, and ReplayStreamReader unpacks them. Both
 * track the last input bits and the last three clock advances in the same way, because a
 * repetition byte carries neither. parse_replay runs the whole stream through a reader before
 * accepting it.
 */
#include "shell/replay_file.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::string_view MAGIC = "Skyfloater replay\n";
// Every real of a replay lies within this (a day of flight moves the world some 10^7 units), so
// nothing the world computes from one overflows; every clock reading within CLOCK_LIMIT of 0
// (twelve days of the program's clock), so no difference of two of them overflows.
constexpr float REAL_LIMIT = 1e9f;
constexpr int64_t CLOCK_LIMIT = int64_t(1) << 30;
// Writer and reader share this limit: put_name cuts at it and Bytes::name refuses anything longer.
constexpr size_t MAX_NAME = 32;
// The 64 lengths fill 0x80 to 0xBF exactly, the gap below KEY_RANDOM_COLOUR. A larger value would
// run into the key codes.
constexpr int REPEAT_MAX = 64;

// The first byte of a stream record tells its kind: below 0x80 it is a step and holds the input
// bits, from 0x80 to 0xBF a repetition, and from 0xC0 a key.
constexpr uint8_t REPEAT_FIRST = 0x80;
constexpr uint8_t KEY_RANDOM_COLOUR = 0xC0;
constexpr uint8_t KEY_IMMORTALITY = 0xC1;
constexpr uint8_t KEY_SOUND = 0xC2;
constexpr uint8_t KEY_MUSIC = 0xC3;
constexpr uint8_t KEY_CHOSEN_COLOUR = 0xC4;

// These share one byte; read_start refuses a value above their sum, 15, so a new option must be
// added to its range check too.
constexpr uint8_t OPTION_IMMORTAL = 1, OPTION_AUDIO = 2, OPTION_SOUND = 4, OPTION_MUSIC = 8;

// --- Writing -------------------------------------------------------------------------------

void put_u8(std::string& out, uint8_t v) {
    out.push_back(char(v));
}
// Low byte first, by shifting, so the file is the same whatever the byte order of the machine:
// 0x1234 is written as 34 12. put_u32 does the same with four bytes.
void put_u16(std::string& out, uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(char(v >> (8 * i)));
}
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}
void put_i32(std::string& out, int32_t v) {
    put_u32(out, uint32_t(v));
}
// Stores the bits themselves, so the value comes back exactly; a replay that started from rounded
// numbers could drift from the recorded run.
void put_real(std::string& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, bits);
}
// One length byte, then the text, cut at MAX_NAME. The name must not be empty, since Bytes::name
// refuses length 0.
void put_name(std::string& out, std::string_view name) {
    const size_t n = name.size() < MAX_NAME ? name.size() : MAX_NAME;
    put_u8(out, uint8_t(n));
    out.append(name.substr(0, n));
}
// Even numbers stand for advances from zero up, odd ones for negative advances: 13 becomes 26, one
// byte, and -1 becomes 1. 100 becomes 200, which takes two bytes, C8 01. Adding 1 before negating
// keeps even the lowest value from overflowing.
void put_varint(std::string& out, int64_t value) {
    // Zigzag, so small advances either way take one byte.
    uint64_t v = value < 0 ? (uint64_t(-(value + 1)) << 1) | 1 : uint64_t(value) << 1;
    while (v >= 0x80) {
        // Seven bits go out at a time, lowest first; the top bit says that another byte follows.
        out.push_back(char(uint8_t(v) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// --- Reading -------------------------------------------------------------------------------

// A cursor over foreign bytes: every read is bounded, the first failure sticks.
class Bytes {
public:
    // Keeps only a view, so the bytes must outlive the cursor and everything take hands out.
    explicit Bytes(std::string_view in) : in_(in) {}
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t at() const { return at_; }
    size_t left() const { return in_.size() - at_; }
    // Later failures mostly follow from the first, so only the first reason is kept.
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why;
    }
    // Compares with what is left instead of adding n to the position, so a huge n can't wrap
    // around. After a failure it refuses every read, and the position stays where it was.
    bool need(size_t n, const char* what) {
        if (!ok()) return false;
        if (left() >= n) return true;
        fail(std::string("truncated: it ends inside ") + what);
        return false;
    }
    // Like the other number reads, gives 0 when nothing can be read, which lets callers read many
    // fields in a row and test ok() afterwards.
    uint8_t u8(const char* what) { return need(1, what) ? uint8_t(in_[at_++]) : 0; }
    uint16_t u16(const char* what) {
        if (!need(2, what)) return 0;
        uint16_t v = uint16_t(uint8_t(in_[at_]) | uint8_t(in_[at_ + 1]) << 8);
        at_ += 2;
        return v;
    }
    uint32_t u32(const char* what) {
        if (!need(4, what)) return 0;
        uint32_t v = 0;
        // The cast to 32 bits comes before the shift: a byte of 0x80 or more moved up by 24 would
        // not fit a signed int.
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in_[at_ + i])) << (8 * i);
        at_ += 4;
        return v;
    }
    int32_t i32(const char* what) { return int32_t(u32(what)); }
    // Refuses NaN and infinities as well as values beyond REAL_LIMIT, and gives 0 in their place.
    float real(const char* what) {
        const uint32_t bits = u32(what);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (ok() && !(std::isfinite(v) && std::fabs(v) <= REAL_LIMIT))
            fail(std::string("damaged: ") + what + " is out of range");
        return ok() ? v : 0.0f;
    }
    // Hands back the value even when it is out of range; only ok() tells the difference.
    int32_t clock(const char* what) {
        const int32_t v = i32(what);
        if (ok() && (v < -CLOCK_LIMIT || v > CLOCK_LIMIT))
            fail(std::string("damaged: ") + what + " is out of range");
        return v;
    }
    // The result points into the input and is not a copy; on failure it is empty.
    std::string_view take(size_t n, const char* what) {
        if (!need(n, what)) return {};
        std::string_view v = in_.substr(at_, n);
        at_ += n;
        return v;
    }
    std::string name(const char* what) {
        const size_t n = u8(what);
        if (ok() && (n == 0 || n > MAX_NAME)) {
            fail(std::string("damaged: ") + what + " has length " + std::to_string(n));
            return {};
        }
        std::string v(take(n, what));
        // Bytes above 0x7F are refused whether char is signed (they are negative, so below 0x20)
        // or unsigned (they are above 0x7E).
        for (char c : v)
            if (c < 0x20 || c > 0x7E) fail(std::string("damaged: ") + what + " is not plain text");
        return v;
    }

private:
    std::string_view in_;
    size_t at_ = 0;
    std::string error_;
};

// Both bounds are allowed values. The 64-bit parameters take any signed or unsigned 32-bit field
// without changing it.
void check_range(Bytes& in, int64_t v, int64_t low, int64_t high, const char* what) {
    if (in.ok() && (v < low || v > high))
        in.fail(std::string("damaged: ") + what + " " + std::to_string(v) + " is out of range");
}

// Reads on after a failure, since every further read then gives an empty value and keeps the first
// error; only the loops stop early. The caller must test ok() before using any of the result.
void read_start(Bytes& in, ReplayStart& s) {
    s.gameVersion = in.name("the game version");
    const uint8_t pace = in.u8("the pace");
    check_range(in, pace, PACE_CLASSIC, PACE_STEADY, "the pace");
    s.pace = ReplayPace(pace);
    const uint8_t options = in.u8("the options");
    check_range(in, options, 0, OPTION_IMMORTAL | OPTION_AUDIO | OPTION_SOUND | OPTION_MUSIC,
                "the option bits");
    s.immortal = options & OPTION_IMMORTAL;
    s.audioAvailable = options & OPTION_AUDIO;
    s.soundOn = options & OPTION_SOUND;
    s.musicOn = options & OPTION_MUSIC;
    s.balloonColour = in.i32("the balloon colour");
    // -1 is accepted besides the 24-bit colours.
    check_range(in, s.balloonColour, -1, 0xFFFFFF, "the balloon colour");
    s.musicLength = in.i32("the music length");
    check_range(in, s.musicLength, 0, 100000000, "the music length");
    s.recordAbu = in.real("the record");
    if (in.ok() && s.recordAbu < 0) in.fail("damaged: the record is negative");
    s.now = in.clock("the start clock");
    s.runStartTime = in.clock("the run's start time");
    s.musicStartTime = in.clock("the music's start time");
    s.beatPhase = in.real("the beat");
    // The beat is a fraction of one: 0 is allowed, 1 is not.
    if (in.ok() && !(s.beatPhase >= 0 && s.beatPhase < 1))
        in.fail("damaged: the beat is out of range");
    s.balloonWorldX = in.real("the balloon's place");
    s.balloonWorldY = in.real("the balloon's place");
    s.lastHorizontalDir = in.i32("the steering memory");
    check_range(in, s.lastHorizontalDir, -1, 1, "the last horizontal direction");
    s.lastHorizontalRelease = in.clock("the steering memory");
    s.horizontalBoost = in.real("the steering memory");
    s.lastVerticalDir = in.i32("the steering memory");
    check_range(in, s.lastVerticalDir, -1, 1, "the last vertical direction");
    s.lastVerticalRelease = in.clock("the steering memory");
    s.verticalBoost = in.real("the steering memory");
    if (in.ok() && !(s.horizontalBoost >= 0 && s.horizontalBoost <= 100 && s.verticalBoost >= 0 &&
                     s.verticalBoost <= 100))
        in.fail("damaged: a steering boost is out of range");
    s.ammo = in.i32("the weapon's state");
    check_range(in, s.ammo, 0, 1000000, "the ammunition");
    s.lastShotTime = in.clock("the weapon's state");
    s.fireWasDown = in.i32("the weapon's state");
    check_range(in, s.fireWasDown, 0, 1, "the fire memory");
    s.lastWaveWasThrower = in.i32("the spawner's state");
    check_range(in, s.lastWaveWasThrower, 0, 1, "the spawner's wave memory");

    for (uint32_t& v : s.random.a) v = in.u32("the random generator");
    for (uint32_t& v : s.random.b) v = in.u32("the random generator");
    s.random.p1 = in.u8("the random generator");
    s.random.p2 = in.u8("the random generator");
    check_range(in, s.random.p1, 0, 16, "the random generator's position");
    check_range(in, s.random.p2, 0, 16, "the random generator's position");

    const size_t blocks = in.u8("the backdrop");
    check_range(in, int64_t(blocks), 0, REPLAY_MAX_BACKDROP, "the backdrop block count");
    // Testing ok() in the loop keeps a refused count from adding blocks.
    for (size_t i = 0; i < blocks && in.ok(); ++i) {
        ReplayBackdropBlock b{};
        b.colour = in.i32("the backdrop");
        b.x = in.real("a backdrop block");
        b.width = in.real("a backdrop block");
        b.height = in.real("a backdrop block");
        b.depth = in.real("a backdrop block");
        // Width and height may be 0, but the depth must be at least 1.
        if (in.ok() &&
            !(b.depth >= 1 && b.width >= 0 && b.width <= 1e6f && b.height >= 0 && b.height <= 1e6f))
            in.fail("damaged: a backdrop block is out of range");
        s.backdrop.push_back(b);
    }

    const size_t objects = in.u16("the level's objects");
    check_range(in, int64_t(objects), 0, REPLAY_MAX_OBJECTS, "the level object count");
    // Each phase is four bytes: a count the file cannot hold is refused before anything is
    // made for it.
    if (in.ok() && objects * 4 > in.left())
        in.fail("truncated: it ends inside the level's objects");
    // Memory is set aside only after the count has passed both checks.
    if (in.ok()) s.objectPhases.reserve(objects);
    for (size_t i = 0; i < objects && in.ok(); ++i) s.objectPhases.push_back(in.real("a phase"));

    const size_t shots = in.u16("the shots");
    check_range(in, int64_t(shots), 0, REPLAY_MAX_SHOTS, "the shot count");
    // The index is stored as a signed 16-bit number, so FF FF reads as -1. The upper bound is one
    // less than the shot count; with no shots only -1 passes.
    s.shotsCurrent = int16_t(in.u16("the shots"));
    check_range(in, s.shotsCurrent, -1, int64_t(shots) - 1, "the current shot");
    for (size_t i = 0; i < shots && in.ok(); ++i) {
        ReplayShot shot;
        shot.weapon = in.name("a shot's weapon");
        shot.x = in.real("a shot");
        shot.y = in.real("a shot");
        shot.vx = in.real("a shot");
        shot.vy = in.real("a shot");
        shot.angle = in.real("a shot");
        shot.hits = in.i32("a shot");
        shot.frame = in.i32("a shot");
        shot.frameTime = in.clock("a shot");
        check_range(in, shot.hits, 0, 1000000, "a shot's hit count");
        check_range(in, shot.frame, 0, 1000, "a shot's frame");
        s.shots.push_back(std::move(shot));
    }
}

}  // namespace

// --- Input bits ----------------------------------------------------------------------------

uint8_t input_bits(const FrameInput& in) {
    // Seven flags give at most 0x7F, which leaves the top bit free to mark the other stream
    // records. An eighth flag would collide with REPEAT_FIRST. input_from_bits must use the same
    // bit for each flag.
    return uint8_t((in.steering.left ? 1 : 0) | (in.steering.right ? 2 : 0) |
                   (in.steering.up ? 4 : 0) | (in.steering.down ? 8 : 0) |
                   (in.steering.horizontalReleased ? 16 : 0) |
                   (in.steering.verticalReleased ? 32 : 0) | (in.fire ? 64 : 0));
}

// The clock is no part of the bits; the stream holds it as an advance, and the caller passes the
// resulting reading.
FrameInput input_from_bits(uint8_t bits, int32_t now) {
    FrameInput in{};
    in.steering.left = bits & 1;
    in.steering.right = bits & 2;
    in.steering.up = bits & 4;
    in.steering.down = bits & 8;
    in.steering.horizontalReleased = bits & 16;
    in.steering.verticalReleased = bits & 32;
    in.fire = bits & 64;
    in.now = now;
    return in;
}

// --- The step stream -----------------------------------------------------------------------

void ReplayStreamWriter::begin(int32_t startNow) {
    // A new run must start here. startNow has to be the same reading as the start state's now,
    // because parse_replay counts the advances from that one.
    out_.clear();
    // A few minutes of play fit without growing the buffer in the middle of a run.
    out_.reserve(64 * 1024);
    steps_ = 0;
    now_ = startNow;
    haveStep_ = false;
    lastBits_ = 0;
    advances_ = {};
    repeat_ = 0;
}

// Writes the waiting repetitions as one byte: 1 becomes 0x80, 64 becomes 0xBF. Anything else put
// into the stream must come after this, or the order of the steps changes.
void ReplayStreamWriter::flush_repeat() {
    if (repeat_ == 0) return;
    put_u8(out_, uint8_t(REPEAT_FIRST + repeat_ - 1));
    repeat_ = 0;
}

// A step is a repetition when its bits equal the last step's and its advance equals the one three
// steps back. Whole-millisecond clocks often cycle that way: at 75 steps a second the advances can
// run 13, 13, 14, adding up to 40. After the first three steps, such a run with unchanged input
// costs one byte for 64 steps.
void ReplayStreamWriter::add_step(const FrameInput& input) {
    const uint8_t bits = input_bits(input);
    const int64_t advance = int64_t(input.now) - int64_t(now_);
    if (haveStep_ && bits == lastBits_ && advance == advances_[0]) {
        // One byte can't count further than REPEAT_MAX, so a full count is written at once and the
        // next repetition starts a new one.
        if (++repeat_ == REPEAT_MAX) flush_repeat();
    } else {
        flush_repeat();
        put_u8(out_, bits);
        put_varint(out_, advance);
    }
    haveStep_ = true;
    lastBits_ = bits;
    // Moves on for repeated steps too; element 0 is then the advance expected of the next step.
    // take_step must shift in just the same way.
    advances_ = {advances_[1], advances_[2], advance};
    now_ = input.now;
    ++steps_;
}

void ReplayStreamWriter::add_key(ReplayRecordKind kind, int32_t colour) {
    // Closes the waiting repetitions first, so the key keeps its place between the steps. The step
    // memory stays, so a repetition may directly follow a key.
    flush_repeat();
    switch (kind) {
        case RECORD_RANDOM_COLOUR:
            put_u8(out_, KEY_RANDOM_COLOUR);
            break;
        case RECORD_IMMORTALITY:
            put_u8(out_, KEY_IMMORTALITY);
            break;
        case RECORD_SOUND:
            put_u8(out_, KEY_SOUND);
            break;
        case RECORD_MUSIC:
            put_u8(out_, KEY_MUSIC);
            break;
        case RECORD_CHOSEN_COLOUR:
            put_u8(out_, KEY_CHOSEN_COLOUR);
            // Only the low 24 bits are kept, lowest byte first.
            for (int i = 0; i < 3; ++i) put_u8(out_, uint8_t(colour >> (8 * i)));
            break;
        // Steps have their own way in, add_step; nothing is written for one here.
        case RECORD_STEP:
            break;
    }
}

// Without the flush the last repetitions would be missing. More steps may be added afterwards; the
// reference shows the writer's own buffer, so it changes with them.
const std::string& ReplayStreamWriter::stream() {
    flush_repeat();
    return out_;
}

ReplayStreamReader::ReplayStreamReader(std::string_view stream, int32_t startNow)
    : in_(stream), now_(startNow) {}

// Returns -1 so that callers can return its result directly. The position counts from the start of
// the stream, not of the file.
int ReplayStreamReader::fail(const std::string& why) {
    if (error_.empty()) error_ = why + " (stream byte " + std::to_string(at_) + ")";
    return -1;
}

// Shared by full steps and repetitions. The sum is checked in 64 bits before anything is stored,
// so the narrowing to 32 bits below loses nothing.
int ReplayStreamReader::take_step(uint8_t bits, int64_t advance, ReplayRecord* record) {
    const int64_t now = now_ + advance;
    if (now < -CLOCK_LIMIT || now > CLOCK_LIMIT)
        return fail("damaged: a step's clock is out of range");
    now_ = now;
    haveStep_ = true;
    lastBits_ = bits;
    advances_ = {advances_[1], advances_[2], advance};
    record->kind = RECORD_STEP;
    record->input = input_from_bits(bits, int32_t(now));
    return 1;
}

// Returns 1 with a record, 0 at the end of the stream and -1 on failure; after a failure every
// further call gives -1 again.
int ReplayStreamReader::next(ReplayRecord* record) {
    *record = ReplayRecord{};
    if (!error_.empty()) return -1;
    // Steps left from a repetition byte come before any new byte is read. take_step shifts the
    // advances each time, so after 13, 13, 14 the repeated steps get 13, 13, 14 again.
    if (repeatLeft_ > 0) {
        --repeatLeft_;
        return take_step(lastBits_, advances_[0], record);
    }
    // The stream may end only here, between records; an end inside a record is an error.
    if (at_ == in_.size()) return 0;
    const uint8_t op = uint8_t(in_[at_++]);
    if (op < REPEAT_FIRST) {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            if (at_ == in_.size()) return fail("truncated: a step record ends early");
            // Five bytes, shifts 0 to 28, carry 35 bits, enough for any 32-bit advance in this
            // form. A sixth byte is refused, which also keeps the shift within 64 bits.
            if (shift > 28) return fail("damaged: a step's clock advance is too long");
            const uint8_t b = uint8_t(in_[at_++]);
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Undoes put_varint: 26 gives 13, 1 gives -1 and 3 gives -2.
        const int64_t advance = (v & 1) ? -int64_t(v >> 1) - 1 : int64_t(v >> 1);
        if (advance < INT32_MIN || advance > INT32_MAX)
            return fail("damaged: a step's clock advance is out of range");
        return take_step(op, advance, record);
    }
    if (op < KEY_RANDOM_COLOUR) {
        // With no step before it, there are no bits and no advance to repeat.
        if (!haveStep_) return fail("damaged: a repetition comes before any step");
        // The byte holds the count less one and this call delivers the first step: 0x85 leaves 5
        // for later calls, 6 steps in all.
        repeatLeft_ = op - REPEAT_FIRST;
        return take_step(lastBits_, advances_[0], record);
    }
    switch (op) {
        case KEY_RANDOM_COLOUR:
            record->kind = RECORD_RANDOM_COLOUR;
            return 1;
        case KEY_IMMORTALITY:
            record->kind = RECORD_IMMORTALITY;
            return 1;
        case KEY_SOUND:
            record->kind = RECORD_SOUND;
            return 1;
        case KEY_MUSIC:
            record->kind = RECORD_MUSIC;
            return 1;
        case KEY_CHOSEN_COLOUR:
            if (in_.size() - at_ < 3) return fail("truncated: a colour record ends early");
            record->kind = RECORD_CHOSEN_COLOUR;
            record->colour = int32_t(uint8_t(in_[at_]) | uint8_t(in_[at_ + 1]) << 8 |
                                     uint8_t(in_[at_ + 2]) << 16);
            at_ += 3;
            return 1;
        default: {
            static const char* const HEX = "0123456789ABCDEF";
            const std::string code = {'0', 'x', HEX[op >> 4], HEX[op & 15]};
            // Steps back so that the message names the position of the unknown byte itself.
            --at_;
            return fail("damaged: unknown record " + code);
        }
    }
}

// --- The file ------------------------------------------------------------------------------

std::string encode_replay(const ReplayFile& r) {
    const ReplayStart& s = r.start;
    std::string out(MAGIC);
    put_u16(out, REPLAY_FORMAT_VERSION);
    put_name(out, s.gameVersion);
    put_u8(out, s.pace);
    put_u8(out, uint8_t((s.immortal ? OPTION_IMMORTAL : 0) | (s.audioAvailable ? OPTION_AUDIO : 0) |
                        (s.soundOn ? OPTION_SOUND : 0) | (s.musicOn ? OPTION_MUSIC : 0)));
    put_i32(out, s.balloonColour);
    put_i32(out, s.musicLength);
    put_real(out, s.recordAbu);
    put_i32(out, s.now);
    put_i32(out, s.runStartTime);
    put_i32(out, s.musicStartTime);
    put_real(out, s.beatPhase);
    put_real(out, s.balloonWorldX);
    put_real(out, s.balloonWorldY);
    put_i32(out, s.lastHorizontalDir);
    put_i32(out, s.lastHorizontalRelease);
    put_real(out, s.horizontalBoost);
    put_i32(out, s.lastVerticalDir);
    put_i32(out, s.lastVerticalRelease);
    put_real(out, s.verticalBoost);
    put_i32(out, s.ammo);
    put_i32(out, s.lastShotTime);
    put_i32(out, s.fireWasDown);
    put_i32(out, s.lastWaveWasThrower);
    for (uint32_t v : s.random.a) put_u32(out, v);
    for (uint32_t v : s.random.b) put_u32(out, v);
    put_u8(out, uint8_t(s.random.p1));
    put_u8(out, uint8_t(s.random.p2));
    // The count has one byte, so the list must stay within REPLAY_MAX_BACKDROP, the limit checked
    // on reading.
    put_u8(out, uint8_t(s.backdrop.size()));
    for (const ReplayBackdropBlock& b : s.backdrop) {
        put_i32(out, b.colour);
        put_real(out, b.x);
        put_real(out, b.width);
        put_real(out, b.height);
        put_real(out, b.depth);
    }
    put_u16(out, uint16_t(s.objectPhases.size()));
    for (float phase : s.objectPhases) put_real(out, phase);
    put_u16(out, uint16_t(s.shots.size()));
    put_u16(out, uint16_t(int16_t(s.shotsCurrent)));
    for (const ReplayShot& shot : s.shots) {
        put_name(out, shot.weapon);
        put_real(out, shot.x);
        put_real(out, shot.y);
        put_real(out, shot.vx);
        put_real(out, shot.vy);
        put_real(out, shot.angle);
        put_i32(out, shot.hits);
        put_i32(out, shot.frame);
        put_i32(out, shot.frameTime);
    }
    put_u32(out, r.steps);
    // The length goes before the stream, so the reader can find the final distance and digest
    // without decoding the steps.
    put_u32(out, uint32_t(r.stream.size()));
    out += r.stream;
    put_real(out, r.endAbu);
    out.append(reinterpret_cast<const char*>(r.endDigest.data()), r.endDigest.size());
    return out;
}

// Checks from the outside in: size, first line, format, start state, game version, then the
// stream. Each refusal fills error and returns false, and the replay may then be partly filled; on
// success error is left untouched.
bool parse_replay(std::string_view bytes, std::string_view thisVersion, ReplayFile* replay,
                  std::string* error) {
    *replay = ReplayFile{};
    Bytes in(bytes);
    if (bytes.size() > REPLAY_MAX_FILE_BYTES) {
        *error = "too large: " + std::to_string(bytes.size()) + " bytes (at most " +
                 std::to_string(REPLAY_MAX_FILE_BYTES) + ")";
        return false;
    }
    // substr gives what there is when the input is shorter. A file that stops within the first
    // line, even an empty one, is called truncated; any other mismatch means it is no replay.
    if (bytes.substr(0, MAGIC.size()) != MAGIC) {
        *error = bytes.size() < MAGIC.size() && MAGIC.substr(0, bytes.size()) == bytes
                     ? "truncated: it ends inside its first line"
                     : "not a Skyfloater replay";
        return false;
    }
    in.take(MAGIC.size(), "its first line");
    const uint16_t format = in.u16("the format version");
    // Tested before read_start, because the fields after it are laid out as this format has them.
    if (in.ok() && format != REPLAY_FORMAT_VERSION) {
        *error = "format version " + std::to_string(format) + ", this game reads version " +
                 std::to_string(REPLAY_FORMAT_VERSION);
        return false;
    }
    ReplayStart& s = replay->start;
    read_start(in, s);
    // An empty thisVersion accepts a replay of any game version.
    if (in.ok() && !thisVersion.empty() && s.gameVersion != thisVersion) {
        *error =
            "recorded by Skyfloater " + s.gameVersion + ", this is " + std::string(thisVersion);
        return false;
    }
    replay->steps = in.u32("the step count");
    if (in.ok() && replay->steps > REPLAY_MAX_STEPS)
        in.fail("damaged: " + std::to_string(replay->steps) + " steps (at most " +
                std::to_string(REPLAY_MAX_STEPS) + ")");
    const uint32_t streamBytes = in.u32("the step stream");
    // One byte holds at most 64 steps; a count the stream cannot hold is refused at once.
    if (in.ok() && uint64_t(streamBytes) * REPEAT_MAX < replay->steps)
        in.fail("damaged: " + std::to_string(replay->steps) + " steps cannot fit in " +
                std::to_string(streamBytes) + " bytes");
    // The check above works in 64 bits, so it can't overflow. For 1000 steps it demands at least
    // 16 bytes, since 15 could hold only 960.
    const std::string_view stream = in.take(streamBytes, "the step stream");
    replay->endAbu = in.real("the final distance");
    const std::string_view digest = in.take(replay->endDigest.size(), "the final digest");
    // A file must end exactly after the digest; extra bytes are refused.
    if (in.ok() && in.left() != 0)
        in.fail("damaged: " + std::to_string(in.left()) + " bytes follow its end");
    // One test covers all the reads above, since the first failure stuck.
    if (!in.ok()) {
        *error = in.error();
        return false;
    }
    // Copied only now, because a failed take gives an empty view with no digest to copy from.
    std::memcpy(replay->endDigest.data(), digest.data(), replay->endDigest.size());

    // Every record is checked now, so that playing never meets a broken one.
    ReplayStreamReader reader(stream, s.now);
    ReplayRecord record;
    uint64_t steps = 0;
    for (int got; (got = reader.next(&record)) != 0;) {
        if (got < 0) {
            *error = reader.error();
            return false;
        }
        // Only steps count towards the total, not keys. Testing inside the loop stops at the first
        // step too many.
        if (record.kind == RECORD_STEP && ++steps > replay->steps) {
            *error = "damaged: the stream holds more than its " + std::to_string(replay->steps) +
                     " steps";
            return false;
        }
    }
    if (steps != replay->steps) {
        *error = "damaged: the stream holds " + std::to_string(steps) + " of its " +
                 std::to_string(replay->steps) + " steps";
        return false;
    }
    // Up to here the stream was a view into the caller's bytes; the copy lets the replay outlive
    // them.
    replay->stream = std::string(stream);
    return true;
}

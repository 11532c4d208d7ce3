/*
 * Takes a run's start out of the game and puts it back, digests the world a run leaves, and
 * replays a recorded run to see whether it ends in the same world. A verification reads the file,
 * parses it, builds a world, puts the start into it, then feeds the stream's keys and steps to the
 * game's own functions and compares digests. All of this works on the one global game state and
 * the shared random generator, so verifying replaces whatever world was there. The world and level
 * must exist before a start is applied, because blocks and objects are filled in place, not
 * created.
 */
#include "shell/replay_run.h"

#include <cstdio>
#include <cstring>

#include "audio/audio_startup.h"
#include "audio/sound.h"
#include "shell/game_loop.h"
#include "shell/keys.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/world_start.h"
#include "system/checksum.h"
#include "system/files.h"
#include "system/program.h"
#include "system/random.h"
#include "system/state_bytes.h"
#include "system/text.h"
#include "world/game_state.h"
#include "world/objects_update.h"

namespace {

// Weapons are identified by name because an address means nothing in another process; no weapon
// gives an empty text.
std::string weapon_name(const WeaponType* weapon) {
    return weapon ? game.weapons.name_of(weapon) : std::string();
}

}  // namespace

// The counterpart of apply_run_start: a field the steps depend on has to be handled in both, or a
// replay begins from a different world than the run did.
ReplayStart capture_run_start(ReplayPace pace) {
    ReplayStart s;
    s.gameVersion = SF_PROJECT_VERSION;
    s.pace = pace;
    s.immortal = game.immortal != 0;
    s.audioAvailable = game.audioAvailable != 0;
    s.soundOn = game.soundOn != 0;
    s.musicOn = game.musicOn != 0;
    s.balloonColour = game.balloonColour;
    s.musicLength = game.musicLength;
    s.recordAbu = game.recordAbu;
    s.now = game.now;
    s.runStartTime = game.runStartTime;
    s.musicStartTime = game.musicStartTime;
    s.beatPhase = game.beatPhase;
    s.balloonWorldX = game.balloonWorldX;
    s.balloonWorldY = game.balloonWorldY;
    s.lastHorizontalDir = game.lastHorizontalDir;
    s.lastHorizontalRelease = game.lastHorizontalRelease;
    s.horizontalBoost = game.horizontalBoost;
    s.lastVerticalDir = game.lastVerticalDir;
    s.lastVerticalRelease = game.lastVerticalRelease;
    s.verticalBoost = game.verticalBoost;
    s.ammo = game.ammo;
    s.lastShotTime = game.lastShotTime;
    s.fireWasDown = game.fireWasDown;
    s.lastWaveWasThrower = game.lastWaveWasThrower;
    // The generator's whole state is kept, not a seed, since a run may start anywhere in the
    // sequence.
    s.random = random_state();
    // Blocks and phases are stored in list order, without any key; apply_run_start pairs them with
    // the game's own by position.
    for (const BackdropBlock& b : game.backdropBlocks.items())
        s.backdrop.push_back({b.colour, b.x, b.width, b.height, b.depth});
    // A run starts with the level's objects alone; only their bobbing phase carries over from
    // the runs before.
    for (const WorldObject& o : game.worldObjects.items()) s.objectPhases.push_back(o.phase);
    // Shots are stored in full because apply_run_start empties the list and adds them anew. The
    // sprite is left out, as it can be found again from the weapon and the frame.
    for (const Shot& shot : game.shots.items())
        s.shots.push_back({weapon_name(shot.weapon), shot.x, shot.y, shot.vx, shot.vy, shot.angle,
                           shot.hits, shot.frame, shot.frameTime});
    s.shotsCurrent = game.shots.current_index();
    return s;
}

bool apply_run_start(const ReplayStart& s, std::string* error) {
    // Every check comes before the first assignment, so a refused start leaves the game untouched.
    // The counts must be equal because the loops below walk the game's lists while indexing the
    // replay's: with 12 blocks in the game and 10 in the replay, they would read past the end.
    if (s.backdrop.size() != size_t(game.backdropBlocks.count())) {
        *error = "damaged: it has " + std::to_string(s.backdrop.size()) +
                 " backdrop blocks, the game " + std::to_string(game.backdropBlocks.count());
        return false;
    }
    if (s.objectPhases.size() != size_t(game.worldObjects.count())) {
        *error = "its level has " + std::to_string(s.objectPhases.size()) +
                 " objects, this game's " + std::to_string(game.worldObjects.count());
        return false;
    }
    // The weapons found here are kept in the order of s.shots, so the loop that fills the shots
    // takes weapons[k] and cannot fail halfway through.
    std::vector<const WeaponType*> weapons;
    for (const ReplayShot& shot : s.shots) {
        const WeaponType* w = game.weapons.find(shot.weapon);
        if (!w) {
            *error = "a shot of an unknown weapon \"" + shot.weapon + "\"";
            return false;
        }
        weapons.push_back(w);
    }

    game.immortal = s.immortal;
    game.audioAvailable = s.audioAvailable;
    game.soundOn = s.soundOn;
    game.musicOn = s.musicOn;
    game.balloonColour = s.balloonColour;
    game.musicLength = s.musicLength;
    game.recordAbu = s.recordAbu;
    game.now = s.now;
    game.runStartTime = s.runStartTime;
    game.musicStartTime = s.musicStartTime;
    game.beatPhase = s.beatPhase;
    game.balloonWorldX = s.balloonWorldX;
    game.balloonWorldY = s.balloonWorldY;
    game.lastHorizontalDir = s.lastHorizontalDir;
    game.lastHorizontalRelease = s.lastHorizontalRelease;
    game.horizontalBoost = s.horizontalBoost;
    game.lastVerticalDir = s.lastVerticalDir;
    game.lastVerticalRelease = s.lastVerticalRelease;
    game.verticalBoost = s.verticalBoost;
    game.ammo = s.ammo;
    game.lastShotTime = s.lastShotTime;
    game.fireWasDown = s.fireWasDown;
    game.lastWaveWasThrower = s.lastWaveWasThrower;
    // Random numbers continue from here as they did in the run; a draw added between this point
    // and the first step would shift the numbers that the steps get.
    set_random_state(s.random);
    size_t i = 0;
    for (BackdropBlock& b : game.backdropBlocks.items()) {
        const ReplayBackdropBlock& r = s.backdrop[i++];
        b = {r.colour, r.x, r.width, r.height, r.depth};
    }
    i = 0;
    for (WorldObject& o : game.worldObjects.items()) {
        o.phase = s.objectPhases[i++];
        // The animation clock of every object starts at the music's start (reset_world_objects).
        o.frameClock = game.musicStartTime;
    }
    game.shots.clear();
    for (size_t k = 0; k < s.shots.size(); ++k) {
        const ReplayShot& r = s.shots[k];
        Shot& shot = game.shots.add();
        shot.x = r.x;
        shot.y = r.y;
        shot.vx = r.vx;
        shot.vy = r.vy;
        shot.weapon = weapons[k];
        shot.hits = r.hits;
        shot.frame = r.frame;
        // The weapon's frames are sprite names separated by '|', and text_field counts from 1
        // while frames count from 0: frame 0 takes field 1, frame 2 takes field 3.
        shot.sprite = game.sprites.find(text_field(weapons[k]->frames, '|', r.frame + 1));
        shot.frameTime = r.frameTime;
        shot.angle = r.angle;
    }
    // A negative index means that no shot is current. The selection has to wait until the list is
    // filled, since the index is a place in it.
    if (s.shotsCurrent < 0)
        game.shots.select_none();
    else
        game.shots.select(s.shotsCurrent);
    return true;
}

// The fields and their order are part of what a stored digest means: adding, dropping or moving
// one makes replays recorded before the change end as different. Calling this is not a pure read
// either, as it may move sleeping objects forward.
std::array<uint8_t, 16> world_digest() {
    // The objects the object pass left asleep far behind the view are brought up to date
    // first, to the state walking them every step would have given.
    wake_dormant_objects();
    StateBytes state;
    state.add(game.intro, game.gameOver, game.health, game.killCount, game.runAbu, game.recordAbu,
              game.newRecord, game.immortal, game.balloonColour, game.soundOn, game.musicOn);
    state.add(game.now, game.musicStartTime, game.beatPhase, game.runStartTime, game.skyTint1,
              game.skyTint2, game.skyTint3);
    // The prompt's time counts only in the game-over state, the message's figures only while
    // there is a message: a run starts with whatever the run before left in them.
    if (game.gameOver) state.add(game.retryPromptTime);
    state.add(game.balloonX, game.balloonY, game.balloonVX, game.balloonVY, game.balloonTilt,
              game.wobblePhase, game.balloonWorldX, game.balloonWorldY, game.horizontalBoost,
              game.verticalBoost, game.lastHorizontalRelease, game.lastVerticalRelease);
    state.add(game.cameraX, game.cameraTargetX, game.scrollSpeed, game.wantedScrollSpeed,
              game.spawnThresholdX, game.lastThrowerX, game.lastWaveWasThrower);
    state.add(game.ammo, game.lastShotTime, game.fireWasDown, game.stringSegmentCount);
    state.add_text(weapon_name(game.currentWeapon));
    state.add_text(game.messageText);
    if (!game.messageText.empty())
        state.add(game.messageLength, game.messageShown, game.messageEndTime);
    // Including the generator reveals a run that drew a different number of random values even
    // when the visible world came out the same.
    const RandomState random = random_state();
    state.add(random);
    // Each list's count goes in ahead of its items, so a difference in length is itself part of
    // the digest.
    state.add(game.worldObjects.count(), game.worldObjects.current_index());
    for (const WorldObject& o : game.worldObjects.items()) {
        // An object's type is represented by its frames text, for the same reason that weapons go
        // by name.
        state.add_text(o.type ? o.type->frames : std::string());
        state.add_text(o.message);
        state.add(o.flags, o.x, o.y, o.baseY, o.targetY, o.vy, o.phase, o.scale, o.hitPoints,
                  o.frame, o.frameClock);
    }
    state.add(game.stringSegments.count());
    for (const StringPoint& p : game.stringSegments.items()) state.add(p.x, p.y, p.vx, p.vy);
    state.add(game.shots.count(), game.shots.current_index());
    for (const Shot& s : game.shots.items()) {
        state.add_text(weapon_name(s.weapon));
        state.add(s.x, s.y, s.vx, s.vy, s.hits, s.frame, s.frameTime, s.angle);
    }
    state.add(game.backdropBlocks.count());
    for (const BackdropBlock& b : game.backdropBlocks.items())
        state.add(b.colour, b.x, b.width, b.height, b.depth);
    return md5_bytes(state.bytes());
}

// The toggles act on the switches as they stand, which is why the run's start carries immortality,
// sound and music: the same key record has the opposite effect from the opposite start.
void apply_replay_key(const ReplayRecord& record) {
    switch (record.kind) {
        case RECORD_RANDOM_COLOUR:
            random_balloon_colour();
            break;
        case RECORD_IMMORTALITY:
            toggle_immortality();
            break;
        case RECORD_SOUND:
            toggle_sound();
            break;
        case RECORD_MUSIC:
            toggle_music();
            break;
        case RECORD_CHOSEN_COLOUR:
            choose_balloon_colour(record.colour);
            break;
        // Steps are run by verify_replay_bytes itself, so a step record changes nothing here.
        case RECORD_STEP:
            break;
    }
}

bool replay_fits_world(const ReplayFile& replay, const std::string& seeFolder, std::string* error) {
    // The game's own world, as start-up builds it, without a screen or sound.
    reset_game_state();
    // The order follows start_game: state reset, messages, world, then level. The replay's start
    // goes in last because it is checked against the block and object counts that these calls
    // produce.
    init_messages();
    build_world_without_screen(seeFolder);
    load_level();
    return apply_run_start(replay.start, error);
}

// Both early returns leave readable false with the reason in *error. Parsing comes first, so a
// file that does not parse is refused before the current world is reset.
VerifyResult verify_replay_bytes(std::string_view bytes, const std::string& seeFolder,
                                 std::string* error) {
    VerifyResult result;
    ReplayFile replay;
    if (!parse_replay(bytes, SF_PROJECT_VERSION, &replay, error)) return result;

    if (!replay_fits_world(replay, seeFolder, error)) return result;
    result.readable = true;

    ReplayStreamReader reader(replay.stream, replay.start.now);
    ReplayRecord record;
    // Records are taken in stream order, so a key acts between the same two steps as in the run.
    // Keys are not counted: step, key, step gives steps = 2.
    while (reader.next(&record) == 1) {
        if (record.kind != RECORD_STEP) {
            apply_replay_key(record);
            continue;
        }
        run_world_step(record.input);
        ++result.steps;
    }
    result.replayedAbu = game.runAbu;
    result.recordedAbu = replay.endAbu;
    // The digest alone decides the match; the two distances are for the report. Runs that both end
    // at 120.5 ABU still differ if, say, one shot is elsewhere.
    result.matched = world_digest() == replay.endDigest;
    return result;
}

// An empty return means success, so a caller tests the text and not the bytes; an empty file that
// was read is no error here.
std::string read_replay_bytes(const std::string& path, std::string* bytes) {
    switch (read_whole_file(path, REPLAY_MAX_FILE_BYTES, bytes)) {
        case WHOLE_FILE_READ:
            return {};
        case WHOLE_FILE_MISSING:
            return "no such file";
        case WHOLE_FILE_NOT_REGULAR:
            return "not a regular file";
        case WHOLE_FILE_TOO_LARGE:
            return "too large (at most " + std::to_string(REPLAY_MAX_FILE_BYTES) + " bytes)";
        case WHOLE_FILE_FAILED:
            // A failed read shares the general reason after the switch, which also covers a result
            // not listed here.
            break;
    }
    return "it could not be read";
}

int verify_replay_file(const std::string& path) {
    // The path is printed in this form, while the file is opened by the path as given.
    const std::string shown = printable_parameter(path);
    std::string bytes;
    std::string error = read_replay_bytes(path, &bytes);
    VerifyResult result;
    if (error.empty()) {
        // The file was named from the folder the game started in; the sprites' sizes come from
        // the data folder.
        move_to_data_folder(program_filename());
        // "see" is relative to the data folder, so this call depends on the move just before it.
        result = verify_replay_bytes(bytes, "see", &error);
    }
    // A file that could not be read skips the verification and leaves result at its defaults, so
    // it arrives here with the same exit code as a damaged or unfitting replay.
    if (!result.readable) {
        std::fprintf(stderr, "Skyfloater: replay %s: %s\n", shown.c_str(), error.c_str());
        return 2;
    }
    if (result.matched)
        std::printf("%s: %s ABU in %u steps, the world ended as recorded\n", shown.c_str(),
                    format_real1(result.replayedAbu).c_str(), result.steps);
    else
        std::printf(
            "%s: %s ABU in %u steps (recorded: %s ABU), the world ended differently "
            "than recorded\n",
            shown.c_str(), format_real1(result.replayedAbu).c_str(), result.steps,
            format_real1(result.recordedAbu).c_str());
    // Output to a pipe or file is buffered; flushing hands the line over before the exit code is
    // returned.
    std::fflush(stdout);
    return result.matched ? 0 : 1;
}

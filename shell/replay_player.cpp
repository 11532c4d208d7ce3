#include "shell/replay_player.h"

#include <algorithm>
#include <cstdio>

#include "audio/audio_startup.h"
#include "audio/sound.h"
#include "display/canvas.h"
#include "display/screen.h"
#include "display/text.h"
#include "input/keyboard.h"
#include "shell/game_loop.h"
#include "shell/game_over.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/replay_recorder.h"
#include "shell/replay_run.h"
#include "shell/startup.h"
#include "shell/steady_pace.h"
#include "system/clock.h"
#include "system/program.h"
#include "system/quit_signals.h"
#include "windows/windows.h"
#include "world/balloon_colour.h"
#include "world/game_state.h"
#include "world/picture_blend.h"

namespace {

// A recorded stall (a dialog, a slow frame) is not waited out in full.
constexpr int LONGEST_WAIT_MS = 1000;
// Falling behind by more than this (a slow machine) gives up on catching up.
constexpr int BEHIND_MS = 250;

// What a replay takes over from the player for its time.
struct PlayerSwitches {
    int immortal, audioAvailable, soundOn, musicOn, musicLength, balloonColour;
    float recordAbu;
};

PlayerSwitches take_switches() {
    return {game.immortal,    game.audioAvailable, game.soundOn,  game.musicOn,
            game.musicLength, game.balloonColour,  game.recordAbu};
}

void show_balloon_colour(int colour) {
    recolour_balloon(colour);
    game.balloonColour = colour;  // the template's own red keeps "none chosen"
}

void give_back(const PlayerSwitches& s) {
    game.immortal = s.immortal;
    game.audioAvailable = s.audioAvailable;
    game.soundOn = s.soundOn;
    game.musicOn = s.musicOn;
    game.musicLength = s.musicLength;
    game.recordAbu = s.recordAbu;
    show_balloon_colour(s.balloonColour);
    sound_volume(MUSIC_SOUND, game.musicOn ? 100 : 0);
}

enum Watching { GO_ON, ENDED, QUIT };

// The window's events and the keys: the close box ends the game, Escape or R the replay. Both
// end on the key's release, so nothing of it is left held for the game afterwards; the other
// keys' releases are used up as they come.
Watching take_events() {
    if (game.windowed)
        for (int code; (code = poll_window_event()) != EVENT_NONE;)
            if (code == EVENT_CLOSE_BOX) game.quitRequested = 1;
    examine_keyboard();
    if (game.quitRequested || quit_signal_arrived()) return QUIT;
    if (key_released(KEY_ESCAPE) || key_released(KEY_R)) return ENDED;
    // Every other key let go while the replay plays is used up here: one held when it began
    // (S, an arrow) must not act in the game once it goes on.
    key_released(ANY_KEY);
    return GO_ON;
}

// Waits until the real clock reaches `due`, answering events meanwhile.
Watching wait_until(int32_t due) {
    for (;;) {
        const Watching w = take_events();
        if (w != GO_ON) return w;
        const int32_t left = due - elapsed_ms();
        if (left <= 0) return GO_ON;
        delay_ms(std::min(left, 10));
    }
}

// The classic pace: one picture per step, each step when its recorded time has come.
Watching play_classic(const ReplayFile& replay) {
    ReplayStreamReader reader(replay.stream, replay.start.now);
    ReplayRecord record;
    int32_t recordedNow = replay.start.now;
    int32_t due = elapsed_ms();
    while (reader.next(&record) == 1) {
        if (record.kind != RECORD_STEP) {
            apply_replay_key(record);
            continue;
        }
        const int64_t advance = int64_t(record.input.now) - recordedNow;
        recordedNow = record.input.now;
        due += int32_t(std::clamp<int64_t>(advance, 0, LONGEST_WAIT_MS));
        if (elapsed_ms() - due > BEHIND_MS) due = elapsed_ms();
        const Watching w = wait_until(due);
        if (w != GO_ON) return w;
        run_world_step(record.input);
        draw_frame();
        flip_screen();
    }
    return GO_ON;
}

// The steady pace, as the game's steady loop runs it: STEPS_PER_SECOND steps a second on a
// schedule of its own, the keys right after the step they followed, the picture drawn at the
// display's rate between the last two steps. A stall of the playback drops time, never a step.
struct SteadyPlayback {
    ReplayStreamReader* reader = nullptr;
    bool ended = false;
    Watching watching = GO_ON;
};
SteadyPlayback steady;

// The key records after a step, up to the next step (kept for its turn) or the end.
bool stepPending = false;
FrameInput pendingStep;

void read_up_to_next_step() {
    ReplayRecord record;
    stepPending = false;
    int got;
    while ((got = steady.reader->next(&record)) == 1 && record.kind != RECORD_STEP)
        apply_replay_key(record);
    if (got == 1) {
        stepPending = true;
        pendingStep = record.input;
    } else {
        steady.ended = true;
    }
}

void run_replay_frame(StepSchedule& schedule, int64_t nowUs) {
    steady.watching = take_events();
    if (steady.watching != GO_ON) return;
    const int due = steps_due(schedule, nowUs);
    for (int i = 0; i < due && stepPending; ++i) {
        begin_step(schedule);
        if (i == due - 1) remember_step_start();
        run_world_step(pendingStep);
        read_up_to_next_step();
    }
    set_blend_weight(picture_weight(schedule, nowUs));
    draw_frame();
}

void present_replay_frame() {
    flip_screen();
}

Watching play_steady(const ReplayFile& replay) {
    ReplayStreamReader reader(replay.stream, replay.start.now);
    steady = SteadyPlayback{&reader};
    read_up_to_next_step();
    StepSchedule schedule;
    const bool waits = set_screen_sync(true);
    const SteadyDriver driver{.clock_us = elapsed_us,
                              .run_frame = run_replay_frame,
                              .present = present_replay_frame,
                              .sleep_us = delay_us,
                              .presentWaits = waits};
    while (steady.watching == GO_ON && !steady.ended) run_steady_pass(schedule, driver);
    // The last step's own picture, not one between it and the step before.
    forget_step_start();
    if (steady.watching == GO_ON) {
        draw_frame();
        flip_screen();
    }
    // The game's own loop sets the sync it wants; a classic game presents at once.
    if (!game.steadyPace) set_screen_sync(false);
    return steady.watching;
}

Watching play_steps(const ReplayFile& replay) {
    const Watching w =
        replay.start.pace == PACE_STEADY ? play_steady(replay) : play_classic(replay);
    if (w != GO_ON) return w;
    return wait_until(elapsed_ms() + REPLAY_END_HOLD_MS);
}

}  // namespace

WatchEnd play_replay(const ReplayFile& replay, std::string* error) {
    const PlayerSwitches player = take_switches();
    stop_run_recording();
    if (game.audioAvailable == 1 && sound_exists(MUSIC_SOUND)) stop_sound(MUSIC_SOUND);
    WatchEnd end = WATCH_REFUSED;
    if (apply_run_start(replay.start, error)) {
        show_balloon_colour(replay.start.balloonColour);
        sound_volume(MUSIC_SOUND, game.musicOn ? 100 : 0);
        end = play_steps(replay) == QUIT ? WATCH_QUIT : WATCH_ENDED;
    }
    if (game.audioAvailable == 1 && sound_exists(MUSIC_SOUND)) stop_sound(MUSIC_SOUND);
    give_back(player);
    return end;
}

void handle_watch_key() {
    if (!key_released(KEY_W) || game.gameOver != 1 || !recording_run()) return;
    const ReplayFile replay = recorded_run();
    save_run_replay();
    std::string error;
    const WatchEnd end = play_replay(replay, &error);
    if (end == WATCH_QUIT) {
        game.quitRequested = 1;  // nothing more to record: the run just watched stays the last
        return;
    }
    // The run just ended always fits the world it was played in; should it not, the player is
    // told and plays on.
    if (end == WATCH_REFUSED)
        std::fprintf(stderr, "Skyfloater: the run just ended cannot be watched: %s\n",
                     error.c_str());
    // As after R: a new run, recorded from its start.
    start_run();
    begin_run_recording(game_pace());
}

void draw_watch_hint() {
    if (game.gameOver != 1 || !recording_run() || game.messageText != RETRY_PROMPT ||
        game.messageShown < game.messageLength)
        return;
    if (!begin_drawing(screen_canvas())) return;
    // The message box's own style, one line below it.
    set_draw_mode(DRAW_TEXT_OVER);
    set_canvas_font(game.hudFont);
    const int promptHeight = text_height(RETRY_PROMPT);
    const int w = text_width(WATCH_HINT);
    const int h = text_height(WATCH_HINT);
    const int x = game.screenWidth / 2 - w / 2;
    const int y = game.screenHeight * 2 / 3 + promptHeight + 14;
    fill_box(x - 5, y - 5, w + 10, h + 10, 0x000000);
    fill_box(x - 4, y - 4, w + 8, h + 8, 0xFFFFFF);
    draw_text(x, y, WATCH_HINT, 0x000000);
    end_drawing();
}

std::string load_replay_file(const std::string& path, ReplayFile* replay) {
    std::string bytes;
    std::string error = read_replay_bytes(path, &bytes);
    if (!error.empty() || !parse_replay(bytes, SF_PROJECT_VERSION, replay, &error)) return error;
    // The file was named from the folder the game started in; the world is built from the data
    // folder's sprites, as start-up builds it there.
    move_to_data_folder(program_filename());
    replay_fits_world(*replay, "see", &error);
    return error;
}

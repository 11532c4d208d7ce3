#include "shell/keys.h"

#include <cstdio>

#include "audio/audio_startup.h"
#include "audio/sound.h"
#include "display/image_codec.h"
#include "display/sprite.h"
#include "input/keyboard.h"
#include "shell/game_over.h"
#include "shell/messages.h"
#include "shell/pause.h"
#include "shell/quit.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "system/dates.h"
#include "system/files.h"
#include "system/random.h"
#include "system/save_folder.h"
#include "windows/requesters.h"
#include "windows/windows.h"
#include "world/balloon_colour.h"
#include "world/game_state.h"
#include "world/outlets.h"

namespace {

// Inside the save folder, beside the settings file.
constexpr const char* SCREENSHOT_FOLDER = "screens/";

// Without a sound device there is nothing to switch: S and M say so instead of claiming a
// sound that no one can hear, and the switches stay off.
void say_sound_unavailable() {
    show_message(NO_SOUND_DEVICE_TEXT);
}

// The picker starts from the colour the balloon shows; OK without a change leaves the balloon
// as it was (the default balloon keeps its template's own colours).
void colour_picker_key() {
    if (!key_released(KEY_C) || game.windowed != 1) return;
    const int shown = balloon_shown_colour();
    forgive_focus_loss();  // the picker takes the focus; that is no reason to pause
    const int colour = colour_requester(shown);
    if (colour >= 0 && colour != shown) choose_balloon_colour(colour);
}

// One new colour per press of Space, none in the game-over state.
void random_colour_key() {
    const int held = key_down(KEY_SPACE);
    if (held && !game.spaceWasDown && !game.gameOver) random_balloon_colour();
    game.spaceWasDown = held;
}

}  // namespace

void toggle_sound() {
    record_key(RECORD_SOUND);
    if (game.audioAvailable != 1) {
        say_sound_unavailable();
        return;
    }
    game.soundOn = 1 - game.soundOn;
    // show_message pops only while sound is on, so only "Sound ON" is heard.
    show_message(game.soundOn ? "Sound ON" : "Sound OFF");
}

void toggle_music() {
    record_key(RECORD_MUSIC);
    if (game.audioAvailable != 1) {
        say_sound_unavailable();
        return;
    }
    game.musicOn = 1 - game.musicOn;
    // The music plays on silently, so the beat keeps its place.
    sound_volume(MUSIC_SOUND, game.musicOn ? 100 : 0);
    show_message(game.musicOn ? "Music ON" : "Music OFF");
}

void toggle_immortality() {
    record_key(RECORD_IMMORTALITY);
    game.immortal = 1 - game.immortal;
    show_message(game.immortal ? "Immortality ON" : "Immortality OFF");
}

void random_balloon_colour() {
    record_key(RECORD_RANDOM_COLOUR);
    recolour_balloon(random_int(16777215));
    play_game_sound(game.sndPop);
}

void choose_balloon_colour(int colour) {
    record_key(RECORD_CHOSEN_COLOUR, colour);
    recolour_balloon(colour);
}

void handle_keys() {
    handle_restart_key();
    handle_watch_key();
    if (key_released(KEY_S)) toggle_sound();
    if (key_released(KEY_M)) toggle_music();
    // F and I act only when let go while Shift is held; both releases are used up every frame,
    // so a bare F or I is never kept for a later Shift press.
    const int shiftF = key_released_with(KEY_F, KEY_SHIFT);
    const int shiftI = key_released_with(KEY_I, KEY_SHIFT);
    // Where the host switches in place (a browser page), the run goes on; otherwise the game
    // starts again in the other mode.
    if (shiftF) {
        if (!toggle_full_screen_in_place()) quit_game(1);
    } else if (shiftI) {
        toggle_immortality();
    }
    random_colour_key();
    colour_picker_key();
    if (key_down(KEY_ESCAPE)) game.quitRequested = 1;
    if (key_released(KEY_P)) toggle_pause();
}

std::string screenshot_name(DateValue date) {
    // Names have one-second steps: a later shot of the same second gets _2, _3, ... before
    // ".png", which sorts it after the first.
    const std::string stem =
        format_date(save_path(SCREENSHOT_FOLDER) + "%yyyy%mm%dd%hh%ii%ss", date);
    std::string name = stem + ".png";
    for (int n = 2; file_size(name) != -1 && n < 1000; ++n)
        name = stem + "_" + std::to_string(n) + ".png";
    return name;
}

int save_screenshot() {
    const ObjectId shot = grab_screen_sprite(NEW_OBJECT, 0, 0, game.screenWidth, game.screenHeight);
    if (!shot) return 0;
    make_save_folder();
    create_directory(save_path(SCREENSHOT_FOLDER));  // an existing folder is fine
    const std::string name = screenshot_name(current_date());
    const int saved = save_sprite(shot, name.c_str(), PNG_FORMAT_TAG);
    free_sprite(shot);
    return saved;
}

void handle_screenshot_key() {
    // A player who pressed F12 expects a file; say where it could not go.
    if (key_released(KEY_F12) && !save_screenshot())
        std::fprintf(stderr, "Skyfloater: the screenshot could not be saved in %s\n",
                     save_path(SCREENSHOT_FOLDER).c_str());
}

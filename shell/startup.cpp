#include "shell/startup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/audio_startup.h"
#include "display/canvas.h"
#include "display/image_codec.h"
#include "display/screen.h"
#include "display/sprite.h"
#include "display/text.h"
#include "display/transformed_sprite.h"
#include "display/window_icon.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "shell/game_data.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/world_start.h"
#include "system/clock.h"
#include "system/failure.h"
#include "system/files.h"
#include "system/program.h"
#include "system/quit_signals.h"
#include "system/save_folder.h"
#include "system/text.h"
#include "windows/display_loss.h"
#include "windows/windows.h"
#include "world/balloon_colour.h"
#include "world/game_state.h"

namespace {

// Window flags of the game's window: centred, with close, minimise and maximise boxes,
// resizable (the picture is scaled to fit), not a container.
constexpr int GAME_WINDOW_FLAGS = 0x1072;
// The player's own game pad mappings, in SDL's format, in the save folder.
constexpr const char* PAD_MAPPINGS_FILE = "gamecontrollerdb.txt";
// Said on standard error when no audio device opens; the game then plays on silently.
constexpr const char* NO_SOUND_LINE = "no sound device could be opened; playing without sound";

// The start values beside those of reset_game_state.
void set_start_values() {
    game.screenDepth = 32;
    game.windowed = 1;
    game.musicLength = 96050;
    game.skyTint1 = game.skyTint2 = game.skyTint3 = 255;
    game.levelNumber = 1;
}

// " (<library>: <reason>)" for the platform's last failure, or nothing when none was kept.
std::string reason_suffix() {
    const std::string reason = platform_failure();
    return reason.empty() ? "" : " (" + reason + ")";
}

std::string size_text() {
    return std::to_string(game.screenWidth) + "x" + std::to_string(game.screenHeight);
}

// Opens window 0 and a screen in it, or the full screen, as game.windowed says. On failure
// returns 0 and sets *failure to the text to report.
int open_game_screen(std::string* failure) {
    if (!game.windowed) {
        if (open_full_screen(game.screenWidth, game.screenHeight, game.screenDepth, WINDOW_TITLE))
            return 1;
        // No full screen at all on this display: the game is played in its window instead.
        std::fprintf(stderr,
                     "Skyfloater: A %sx%d screen could not be opened; playing in a window.%s\n",
                     size_text().c_str(), game.screenDepth, reason_suffix().c_str());
        forget_platform_failure();
        game.windowed = 1;
    }
    if (!open_window(0, 0, 0, game.screenWidth, game.screenHeight, WINDOW_TITLE,
                     GAME_WINDOW_FLAGS)) {
        *failure = "A " + size_text() + " window could not be opened!";
        return 0;
    }
    if (!open_window_screen(window_handle(0), 0, 0, game.screenWidth, game.screenHeight, 0, 0, 0)) {
        // An empty window behind the message box would only hide what went wrong.
        close_window(0);
        *failure = "A " + size_text() + " windowed screen could not be opened!";
        return 0;
    }
    return 1;
}

// Reports a start-up failure and ends the game: the text in a message box, and on standard
// error with the library's own reason for it when one was kept.
[[noreturn]] void fail_start(const std::string& text) {
    // The library's own reason helps whoever reads the terminal; the box keeps the game's text.
    std::fprintf(stderr, "Skyfloater: %s%s\n", text.c_str(), reason_suffix().c_str());
    fatal_error(text);
}

// A line on standard error for a file of the game that did not load; the game plays on.
void say_not_loaded(const char* what, const std::string& path, const char* without) {
    std::fprintf(stderr, "Skyfloater: %s (%s) could not be loaded; %s.\n", what, path.c_str(),
                 without);
}

// The player's pad mappings file; a file with more mappings than are taken says so, once.
void load_player_pad_mappings() {
    const std::string path = save_path(PAD_MAPPINGS_FILE);
    int skipped = 0;
    load_pad_mappings(path.c_str(), &skipped);
    if (skipped > 0)
        std::fprintf(stderr,
                     "Skyfloater: %s holds more pad mappings than the %d that are used; the %d "
                     "after them were skipped\n",
                     path.c_str(), MAX_PAD_MAPPINGS, skipped);
}

}  // namespace

void move_to_data_folder(const std::string& programFile) {
    std::string folder = path_part(programFile);
    if (!folder.empty() && file_size(folder + "see") != -1) {
        set_current_directory(folder);
        return;
    }
    set_current_directory(folder + "../../../");
    if (file_size("see") == -1) set_current_directory("..");
    // No data anywhere: stay beside the program rather than in some folder above it, so the
    // settings file is not written into an unrelated place.
    if (file_size("see") == -1 && !folder.empty()) set_current_directory(folder);
}

void register_image_codecs() {
    register_bmp_decoder();
    register_png_decoder();
    register_png_encoder();
}

void load_hud_font() {
    game.hudFont = load_font(0, "Arial", int(std::rint(game.screenHeight * 0.03)));
}

void end_game() {
    quit_game(0);
}

void start_game(int argc, const char* const* argv) {
    // A clean game state reading the embedded data; the command line is kept for the options.
    reset_game_state();
    set_program_arguments(argc, argv);

    // The general modules of the multimedia layer first, since every later step uses them;
    // none of them can fail.
    bring_to_front();
    init_event_queue();
    // The display, while the game has no other thread: nothing else may change the
    // environment, as this start of the host's video does for a moment.
    connect_to_desktop();
    init_image_decoding();
    init_image_objects();
    init_drawing();
    init_files();
    init_fonts();
    init_windows();

    // Start values of the shell.
    set_start_values();

    // The throwers' encouragements; the world's lines go to the message box.
    init_messages();

    // Sprites, transformed sprites and the keyboard: without them there is no game.
    forget_platform_failure();
    if (!init_sprites()) fail_start("Screen could not be initialized!");
    if (!init_transformed_sprites()) fail_start("Sprite3D could not be initalized!");
    if (!init_keyboard()) fail_start("Keyboard input could not be initialized!");

    // Image codecs, before any image is loaded.
    register_image_codecs();

    // The data folder; every later file name is relative to it.
    move_to_data_folder(program_filename());
    // What the game writes goes there too, unless the player may not write there.
    choose_save_folder();
    // The desktop's icon for the windows opened from here on; without it they keep the default.
    if (!load_window_icon(WINDOW_ICON_FILE))
        say_not_loaded("the window icon", WINDOW_ICON_FILE, "the windows keep the desktop's own");

    // The settings file: the record and the balloon colour, before the options, so that
    // "-c" wins over the stored colour. From here on the quit path may write it.
    read_settings();

    // Sound: the output, the Ogg decoder and the music as sound 0. No audio device leaves
    // every flag 0 and the game silent, which the player is told once, with SDL's reason.
    forget_platform_failure();
    AudioStart audio = start_audio();
    if (!audio.audioAvailable)
        std::fprintf(stderr, "Skyfloater: %s%s\n", NO_SOUND_LINE, reason_suffix().c_str());
    game.audioAvailable = audio.audioAvailable;
    game.soundOn = audio.soundOn;
    game.musicOn = audio.musicOn;
    game.musicLength = audio.musicLength;
    if (audio.audioAvailable && !audio.musicLoaded)
        say_not_loaded("the music", choose_music_path(), "playing on without it");

    // Game pads, with the player's own mappings from the save folder when there are any.
    load_player_pad_mappings();
    game.joystickCount = examine_joysticks();
    // A quit asked for while the start-up ran ends the game here, before the screen opens.
    if (quit_signal_arrived()) end_game();

    // The font of every text; without one no text can be drawn.
    load_hud_font();
    if (game.hudFont == 0)
        std::fputs(
            "Skyfloater: no font for the texts (Arial, or one like it) could be found; "
            "playing on without any text.\n",
            stderr);

    // Options, after the settings so that they win over what was stored.
    game.windowed = 1;
    read_options();
    // Where the host calls the game once per display frame (a browser page), the display's rate
    // may be anything: the world keeps the steady pace there.
    if (frames_paced_by_host()) game.steadyPace = 1;

    // The screen.
    std::string failure;
    forget_platform_failure();  // earlier harmless failures (sound, font) are not the screen's
    if (!open_game_screen(&failure)) fail_start(failure);
    // Losing the display from now on still keeps the settings.
    when_display_lost(keep_settings_of_lost_display);

    // A black frame shows while the rest loads.
    game.scaleX = float(game.screenWidth) * 1.0f / 640.0f;
    game.scaleY = float(game.screenHeight) * 1.0f / 480.0f;
    game.screenOpen = 1;
    clear_screen(0);
    flip_screen();

    // The balloon template, the balloon in its colour as sprite 0, whose size the balloon
    // limits below read, and the sprites and sounds the embedded name lists name, before the
    // tables that look them up.
    const LoadFailures pictures = load_world_sprites();
    const LoadFailures sounds = load_sound_list();
    // The game plays on without them, but whoever started it learns that the install is
    // broken, in one line however many files are missing.
    std::fputs(load_failure_text(pictures, sounds).c_str(), stderr);

    // The weapon and object-kind tables, the balloon's limits and sizes, the sky,
    // and level 1 with its first run.
    build_world(sprite_width(BALLOON_SPRITE), sprite_height(BALLOON_SPRITE));
    load_level();
}

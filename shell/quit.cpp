#include "shell/quit.h"

#include <cstdio>
#include <cstdlib>

#include "audio/mixer.h"
#include "display/image_codec.h"
#include "display/screen.h"
#include "display/sprite.h"
#include "display/text.h"
#include "display/transformed_sprite.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "shell/replay_recorder.h"
#include "shell/settings.h"
#include "system/files.h"
#include "system/launch.h"
#include "system/program.h"
#include "windows/requesters.h"
#include "windows/windows.h"
#include "world/game_state.h"

std::string relaunch_parameters() {
    // The new instance keeps the pace.
    std::string parameters = game.windowed == 1 ? "-f" : "-w";
    if (game.steadyPace == 1) parameters += " --steady";
    return parameters;
}

namespace {

// Writes the settings; tells whoever started the game when that was not possible, since the
// record of this game is then lost.
void save_settings() {
    if (write_settings()) return;
    if (settings_were_read())
        std::fprintf(stderr, "Skyfloater: the record and balloon colour could not be saved to %s\n",
                     settings_path().c_str());
    else if (!unreadable_settings_file().empty())
        std::fprintf(stderr,
                     "Skyfloater: %s could not be read, so it was kept as it is and this game's "
                     "record was not saved\n",
                     unreadable_settings_file().c_str());
}

// The quit path, ending the process with the given exit code.
[[noreturn]] void end_program(int relaunch, int exitCode) {
    // Give the display back first: the screen (and with it every sprite), then the window.
    if (game.screenOpen == 1) {
        close_screen();
        game.screenOpen = 0;
    }
    if (window_handle(0) != 0) close_window(0);

    // The record and colour, only once they were read at start-up; then the run being played
    // is kept as a replay, as the record's run when the record just saved is its own.
    save_settings();
    save_run_replay();

    // The new instance waits before it opens its display, which gives this one time to end.
    if (relaunch == 1) run_program(program_filename(), relaunch_parameters(), "");

    // The multimedia modules, in their order.
    release_all_transformed_sprites();
    end_sound();
    end_keyboard();
    close_screen();
    release_all_sprites();
    // The image decoders are fixed records: nothing of theirs to give back.
    end_windows();
    end_joysticks();
    release_all_fonts();
    end_files();
    release_all_image_objects();

    std::exit(exitCode);
}

}  // namespace

void quit_game(int relaunch) {
    end_program(relaunch, 0);
}

void quit_game_with_status(int exitCode) {
    end_program(0, exitCode);
}

void keep_settings_of_lost_display() {
    // The screen, the window and the multimedia modules went with the display; the settings
    // and the run's replay are all that can still be kept, in the order of the quit path.
    save_settings();
    save_run_replay();
}

void fatal_error(std::string_view text) {
    message_requester(FATAL_TITLE, text, 0);
    // A game that could not start has failed, and says so to whoever started it.
    end_program(0, 1);
}

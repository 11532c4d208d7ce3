#include "shell/game_over.h"

#include <cstdio>

#include "input/joystick.h"
#include "input/keyboard.h"
#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/replay_recorder.h"
#include "shell/settings.h"
#include "system/random.h"
#include "system/text.h"
#include "world/game_state.h"
#include "world/outlets.h"

namespace {

constexpr int FIRST_PROMPT_AFTER_MS = 5000;
constexpr int PROMPT_EVERY_MS = 10000;

// A run that set a new record has ended: the record goes to disk now, as the quit path writes
// it, so a crash, a kill or a power cut later in the game loses nothing.
void save_new_record() {
    if (game.newRecord != 1 || !settings_were_read()) return;
    // The settings' check line reseeds the random generator; saving in the middle of the game
    // must not change the numbers it draws next (a replay of the run plays on from them).
    const RandomState kept = random_state();
    const int saved = write_settings();
    set_random_state(kept);
    if (saved == 0)
        std::fprintf(stderr, "Skyfloater: the new record could not be saved to %s\n",
                     settings_path().c_str());
}

}  // namespace

std::string result_message() {
    if (game.newRecord == 1) return "New record: " + format_real1(game.recordAbu) + " ABU!";
    return "Survived " + format_real1(game.runAbu) + " ABU!";
}

void enter_game_over() {
    game.gameOver = 1;
    play_game_sound(game.sndOhh);
    game.retryPromptTime = game.now + FIRST_PROMPT_AFTER_MS;
    show_message(result_message());  // with its "pop"
    save_new_record();
}

void update_retry_prompt() {
    if (game.gameOver != 1 || !(game.now > game.retryPromptTime)) return;
    show_message(RETRY_PROMPT);
    game.retryPromptTime += PROMPT_EVERY_MS;
}

int handle_restart_key() {
    // Both releases are consumed in every state, so an R or Start let go during the intro does
    // not start a run later.
    const int r = key_released(KEY_R);
    const int start = joystick_start_released(0);
    if (!(r || start) || game.intro != 0) return 0;
    // A run given up while still going ends here; one that is over was saved as it ended.
    if (game.gameOver == 0) save_new_record();
    // The run that ends is kept as a replay; the new one is recorded from its start.
    const bool recorded = recording_run();
    save_run_replay();
    start_run();
    if (recorded) begin_run_recording(game_pace());
    return 1;
}

/*
 * Holds one message at a time in the game state and types it out. show_message replaces the text
 * and restarts its count and end time, update_message advances or empties it once per step, and
 * draw_message only reads it. An empty messageText means no message, which is how start_run takes
 * one away.
 */
#include "shell/messages.h"

#include <string>

#include "display/canvas.h"
#include "display/text.h"
#include "system/random.h"
#include "system/text.h"
#include "world/game_state.h"
#include "world/outlets.h"

namespace {

constexpr int MS_PER_CHARACTER = 150;
constexpr int MS_AT_LEAST = 1000;

void typewriter_step() {
    // The length is tested first, so a fully typed message uses up no random numbers while it
    // waits for its end time.
    if (game.messageShown < game.messageLength && random_int(3) == 0) {
        game.messageShown += 1;
        play_game_sound(game.sndType);
    }
}

}  // namespace

const std::array<std::string_view, 12> ENCOURAGEMENTS = {
    "Take this too!", "Try this!", "This might help!", "Arbitrary Balloon Units!",
    "Go get 'em!",    "Godspeed!", "Be careful!",      "I'll never forget you!",
    "Go for it!",     "Yeah!",     "Keep going!",      "You can do it!"};

void init_messages() {
    for (size_t i = 0; i < ENCOURAGEMENTS.size(); ++i)
        game.encouragements[i] = std::string(ENCOURAGEMENTS[i]);
    set_message_sink(show_message);
}

void show_message(std::string_view text) {
    game.messageText = std::string(text);
    game.messageLength = static_cast<int>(text.size());
    game.messageShown = 1;
    // The 21 characters of the retry prompt give 21 * 150 + 1000 = 4150 ms from now.
    game.messageEndTime = game.now + game.messageLength * MS_PER_CHARACTER + MS_AT_LEAST;
    play_game_sound(game.sndPop);
}

void draw_message_box() {
    set_draw_mode(DRAW_TEXT_OVER);
    set_canvas_font(game.hudFont);
    const std::string shown = left_text(game.messageText, game.messageShown);
    // Measured on the revealed part only, so the box widens and is centred anew with each
    // character.
    const int w = text_width(shown.c_str());
    const int h = text_height(shown.c_str());
    const int x = game.screenWidth / 2 - w / 2;
    const int y = game.screenHeight * 2 / 3;
    fill_box(x - 5, y - 5, w + 10, h + 10, 0x000000);
    fill_box(x - 4, y - 4, w + 8, h + 8, 0xFFFFFF);
    draw_text(x, y, shown.c_str(), 0x000000);
}

void update_message() {
    if (game.messageText.empty()) return;
    // Typing is left to chance and may outlast the end time; the second test keeps the message
    // until its last character is shown.
    if (game.now < game.messageEndTime || game.messageShown < game.messageLength)
        typewriter_step();
    else
        game.messageText.clear();
}

void draw_message() {
    if (game.messageText.empty()) return;
    if (begin_drawing(screen_canvas())) {
        draw_message_box();
        end_drawing();
    }
}

/*
 * Turns the balloon's world position into a distance, raises the run's best and the record from
 * it, and draws both as text. update_distance is the one writer of runAbu, recordAbu and newRecord
 * here; the text functions only read them, so drawing a step twice changes nothing. hudTextY moves
 * one pixel per call of slide_score_text, which therefore belongs to the world step and not to
 * drawing.
 */
#include "shell/hud.h"

#include <cmath>

#include "display/canvas.h"
#include "display/text.h"
#include "system/text.h"
#include "world/game_state.h"
#include "world/outlets.h"
#include "world/picture_blend.h"

namespace {

constexpr float DISTANCE_ORIGIN = 693;  // the balloon's world x when the player takes over
constexpr float UNITS_PER_ABU = 100;
constexpr int VERSION_COLOUR = 0x808080;

}  // namespace

void update_distance() {
    // World x 1923 gives (1923 - 693) / 100 = 12.3 ABU. A balloon that drifts back gives a smaller
    // d and is turned away below, so runAbu keeps the furthest point.
    const float d = (game.balloonX + game.cameraX - DISTANCE_ORIGIN) / UNITS_PER_ABU;
    if (!(d > game.runAbu)) return;
    game.runAbu = d;
    if (!(game.runAbu > game.recordAbu)) return;
    if (game.newRecord == 0) {
        game.newRecord = 1;
        // Must be taken before recordAbu is raised below, since record_text shows it as the record
        // that was beaten. With newRecord now 1, this branch and its cheer wait until start_run
        // clears it.
        game.beatenRecordAbu = game.recordAbu;
        // The very first record is silent; beating an earlier one is cheered.
        if (game.recordAbu > 0) {
            play_game_sound(game.sndWind);
            play_game_sound(game.sndWahoo);
        }
    }
    game.recordAbu = game.runAbu;
}

std::string score_text() {
    return "Survived " + format_real1(game.runAbu) + " ABU";
}

std::string record_text() {
    if (game.newRecord == 1)
        return game.beatenRecordAbu > 0
                   ? "Record: " + format_real1(game.beatenRecordAbu) + " ABU beaten!"
                   : "";
    return game.recordAbu > 0 ? "Record: " + format_real1(game.recordAbu) + " ABU" : "";
}

int score_frame_colour() {
    return game.skyTint3 + game.skyTint1 * 256 + game.skyTint2 * 65536;
}

void slide_score_text() {
    if (game.intro != 0 || game.gameOver != 0) return;
    const int target = static_cast<int>(std::rint(game.screenHeight * 0.05));
    if (game.hudTextY < target) game.hudTextY += 1;
}

void draw_score_text() {
    if (game.intro != 0 || game.gameOver != 0) return;
    const std::string text = score_text();
    const int x = static_cast<int>(std::rint(game.screenWidth * 0.05));
    set_canvas_font(game.hudFont);
    const int w = text_width(text.c_str());
    const int h = text_height(text.c_str());
    if (game.newRecord == 1) {
        fill_box(x - 5, game.hudTextY - 5, w + 10, h + 10, 0x000000);
        fill_box(x - 4, game.hudTextY - 4, w + 8, h + 8,
                 static_cast<uint32_t>(score_frame_colour()));
    }
    set_draw_mode(DRAW_TEXT_OVER);
    draw_text(x, game.hudTextY, text.c_str(), 0x000000);
    // The record beside it, in the same font and colour, sliding in with it.
    const std::string record = record_text();
    if (!record.empty()) draw_text(x + w + x, game.hudTextY, record.c_str(), 0x000000);
}

void draw_version_text() {
    if (game.intro != 1) return;
    const int x = static_cast<int>(std::rint(game.screenWidth * 0.01));
    // At the starting camera, 200, the text stands at 95 % of the height. On a screen 600 high
    // that is 570; a camera at 300 adds 50 and puts it out of view.
    const int y = static_cast<int>(
        std::rint(game.screenHeight * 0.95 + std::trunc((drawn_camera_x() - 200) * 0.5)));
    set_draw_mode(DRAW_TEXT_OVER);
    set_canvas_font(game.hudFont);
    draw_text(x, y, VERSION_TEXT, VERSION_COLOUR);
}

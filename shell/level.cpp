/*
 * Builds the level from its script and sets a run back to its start, then keeps the backdrop
 * filled as the camera moves on. load_level places and sorts the objects, makes the blocks and
 * ends in start_run, which can be called again by itself for each new run. Blocks keep width,
 * height and depth for the whole level, while their x and colour change. Placing and recycling
 * draw random numbers, so their number and order are part of what a replay has to repeat;
 * draw_backdrop draws none.
 */
#include "shell/level.h"

#include <cmath>
#include <string>

#include "display/canvas.h"
#include "system/clock.h"
#include "system/random.h"
#include "world/balloon.h"
#include "world/game_state.h"
#include "world/objects_update.h"
#include "world/outlets.h"
#include "world/picture_blend.h"
#include "world/world_objects.h"

namespace {

constexpr int BACKDROP_BLOCKS = 10;
constexpr int GROUND_COLOUR = 0xFFF0E0;

void read_placements() {
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        const ObjectType* type = game.objectTypes.find(lower_case(name));
        const std::string message = read_text();
        // All five fields are read before the type is tested, so a skipped entry still leaves the
        // cursor at the next name. An empty name ends the list.
        const float x = read_real();
        const float y = read_real();
        const float scale = read_real();
        // The script names only kinds of the table; a line naming anything else is skipped.
        if (type) place_level_object(*type, message, x, y, scale);
    }
}

void make_backdrop() {
    game.backdropBlocks.clear();
    float p = 0;
    for (int i = 0; i < BACKDROP_BLOCKS; ++i) {
        BackdropBlock& b = game.backdropBlocks.add();
        b.colour = random_backdrop_colour();
        b.width = static_cast<float>(random_int(300) + 100);
        b.height = static_cast<float>(random_int(game.screenHeight * 8 / 10));
        // The gap is added to the block's own width: after p = 400, a width of 120 and a draw of
        // 50 give x = 670. start_run soon replaces x and colour through respace_backdrop, but
        // these draws still advance the random sequence.
        b.x = p + b.width + static_cast<float>(random_int(400) + 100);
        b.depth = static_cast<float>(random_int(900) + 640);
        p = b.x;
    }
    // Far blocks first, so that near ones are drawn over them.
    game.backdropBlocks.sort_by([](const BackdropBlock& b) { return b.depth; }, true);
}

}  // namespace

int random_backdrop_colour() {
    // Separate statements fix the order of the three draws; inside one expression C++ would leave
    // the order of the calls open.
    const int high = random_int(192);
    const int middle = random_int(192);
    const int low = random_int(192);
    return high * 65536 + middle * 256 + low;
}

void load_level() {
    game.worldObjects.clear();
    forget_dormant_objects();
    set_data_cursor(DataLabel::LEVEL_SCRIPT);
    const std::string header = ";LEVEL" + std::to_string(game.levelNumber);
    for (std::string text = read_text(); text != ";END"; text = read_text()) {
        if (text == header) {
            read_placements();
            break;
        }
        // The end of the stream reads as an empty text forever; stop there too.
        if (text.empty() && game.dataStream && game.dataCursor >= game.dataStream->bytes.size())
            break;
    }
    game.intro = 1;
    // start_run takes the last object of this order for the spawn threshold, so the sort has to
    // come before it.
    game.worldObjects.sort_by([](const WorldObject& o) { return o.startX; });
    make_backdrop();
    start_run();
}

void respace_backdrop() {
    float p = 0;
    for (BackdropBlock& b : game.backdropBlocks.items()) {
        b.colour = random_backdrop_colour();
        b.x = p + b.width + static_cast<float>(random_int(400) + 100);
        p = b.x;
    }
}

void start_run() {
    game.currentWeapon = nullptr;
    game.cameraX = 200;
    game.cameraTargetX = 200;
    game.scrollSpeed = 0;
    game.wantedScrollSpeed = 2;
    game.skyTint1 = game.skyTint2 = game.skyTint3 = 255;
    game.lastThrowerX = 0;  // the spawner's wave marker; lastWaveWasThrower carries over
    game.killCount = 0;
    game.messageText.clear();
    // Chosen by how the previous run ended, so it has to come before newRecord is cleared below.
    play_game_sound(game.newRecord == 1 ? game.sndRec : game.sndSad);
    game.runAbu = 0;
    game.newRecord = 0;
    game.hudTextY = -160;
    start_balloon();
    game.intro = 1;
    stop_music();
    game.hitThisFrame = 0;
    game.health = START_HEALTH;
    game.gameOver = 0;
    lay_out_string();
    respace_backdrop();
    reset_world_objects();
    const WorldObject* last = game.worldObjects.last();
    // Reads x after reset_world_objects has put the objects back. A last object at 5000 gives
    // 4460; a level without objects gives -540.
    game.spawnThresholdX = (last ? last->x : 0) - 540;
    game.runCount += 1;
    game.runStartTime = elapsed_ms();
    game.fireDown = 1;
}

float backdrop_screen_x(float x, float depth, float cameraX) {
    // Depth 640 moves one pixel per world unit, depth 1280 half as much: on a screen 800 wide, x
    // 1480 at depth 1280 with the camera at 200 lands at 400 + 640 = 1040.
    return game.screenWidth / 2.0f + (x - cameraX) * 640 / depth;
}

namespace {

// A block's width on the screen.
int backdrop_screen_width(const BackdropBlock& b) {
    return static_cast<int>(std::rint(b.width * 640 / b.depth));
}

}  // namespace

void recycle_backdrop() {
    for (BackdropBlock& b : game.backdropBlocks.items()) {
        // Uses the step's own camera, not the blended one of draw_backdrop, so the random draws
        // below do not depend on how often the picture is drawn.
        const float s = backdrop_screen_x(b.x, b.depth, game.cameraX);
        if (s >= game.screenWidth || s + backdrop_screen_width(b) >= 0) continue;
        // Twice the depth is 1280 pixels on the screen at any depth, because the projection
        // divides by it again. Depth itself stays, so the far-to-near order needs no new sort.
        b.x += b.depth * 2 + static_cast<float>(random_int(1800));
        b.colour = random_backdrop_colour();
    }
}

void draw_backdrop() {
    const float cameraX = drawn_camera_x();
    for (const BackdropBlock& b : game.backdropBlocks.items()) {
        const float s = backdrop_screen_x(b.x, b.depth, cameraX);
        const int v = backdrop_screen_width(b);
        if (s >= game.screenWidth || s + v < 0) continue;
        const int h = static_cast<int>(b.height);
        fill_box(static_cast<int>(std::rint(s)), game.screenHeight - h, v, h, b.colour);
    }
    // Painted after the blocks, which stand on the screen's bottom edge, so it covers their lowest
    // part.
    fill_box(0, game.screenHeight * 9 / 10, game.screenWidth, game.screenHeight / 10,
             GROUND_COLOUR);
}

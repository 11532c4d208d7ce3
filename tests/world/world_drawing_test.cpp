// The world's two drawing passes on a real screen (Xvfb, Mesa).
#include "world/world_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/canvas.h"
#include "tests/display/gl_screen.h"
#include "world/game_state.h"
#include "world/picture_blend.h"

namespace {

constexpr uint32_t RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000, GREY = 0x808080;

class WorldDrawing : public gltest::GlScreen {
protected:
    ObjectType plain{}, pulsing{};

    void SetUp() override {
        GlScreen::SetUp();
        clear_game_state();
        game.screenWidth = 640;
        game.screenHeight = 480;
        game.scaleX = game.scaleY = 1;
        game.cameraX = 1000;
        game.beatPhase = 0.5f;
        plain.flags = HOSTILE;
        pulsing.flags = HOSTILE | BEAT_PULSE | GROUNDED;
        forget_step_start();
        set_blend_weight(1);
    }

    void TearDown() override {
        forget_step_start();
        set_blend_weight(1);
        GlScreen::TearDown();
    }

    // A solid sprite of a colour with its transformed sprite, square by its height, as the
    // sprite list loads them.
    static SpriteEntry& solid_sprite(const char* name, int width, int height, uint32_t colour) {
        const auto bmp = gltest::make_bmp(width, height, [=](int, int) { return colour; });
        SpriteEntry& e = game.sprites.insert(name);
        e.sprite =
            load_sprite_from_memory(NEW_OBJECT, bmp.data(), SPRITE_TRANSFORMABLE, bmp.size());
        e.transformedSprite = create_transformed_sprite(NEW_OBJECT, e.sprite);
        e.height = height;
        zoom_transformed_sprite(e.transformedSprite, height, height);
        return e;
    }

    static WorldObject& object(const ObjectType& type, const SpriteEntry& e, float x, float y,
                               float scale = 1) {
        WorldObject& o = game.worldObjects.add();
        o.type = &type;
        o.flags = type.flags;
        o.sprite = &e;
        o.x = x;
        o.y = y;
        o.scale = scale;
        return o;
    }

    static void sprite_pass() {
        clear_screen(gltest::BACKGROUND);
        ASSERT_TRUE(begin_transformed_pass());
        draw_world_sprites();
        end_transformed_pass();
    }

    // Columns of row y that differ from the background.
    static int drawn_width(int y) {
        int n = 0;
        for (int x = 0; x < 640; ++x) n += gltest::screen_pixel(x, y) != gltest::BACKGROUND;
        return n;
    }
};

TEST_F(WorldDrawing, WorldPointsMapToPixels) {
    EXPECT_EQ(screen_column(1000), 0);
    EXPECT_EQ(screen_column(1320.5f), 320);  // halves round to even
    EXPECT_EQ(screen_row(0), 480);
    EXPECT_EQ(screen_row(480), 0);
    game.scaleX = game.scaleY = 2;
    game.screenHeight = 960;
    EXPECT_EQ(screen_column(1100), 200);
    EXPECT_EQ(screen_row(100), 760);
}

TEST_F(WorldDrawing, BeatPulseGrowsAboutTheCentreOtherObjectsKeepTheirSize) {
    const SpriteEntry& big = solid_sprite("big", 128, 128, GREEN);
    object(pulsing, big, 1100, 400, 1.5f);
    game.beatPhase = 0;  // first frame of a beat: a tenth larger
    sprite_pass();
    EXPECT_NEAR(drawn_width(180), 211, 1);
    // The centre stays: the square 192 wide spans 100..292, grown it spans about 90..301.
    EXPECT_NE(gltest::screen_pixel(91, 180), gltest::BACKGROUND);
    EXPECT_EQ(gltest::screen_pixel(88, 180), gltest::BACKGROUND);

    game.beatPhase = 0.999f;  // end of the beat
    sprite_pass();
    EXPECT_NEAR(drawn_width(180), 192, 1);

    game.worldObjects.clear();
    object(plain, big, 1100, 400, 1.5f);
    game.beatPhase = 0;
    sprite_pass();
    EXPECT_NEAR(drawn_width(180), 192, 1);
}

TEST_F(WorldDrawing, PassStopsAtTheFirstWaitingObjectBeyondTheViewAndMovesNoInsertionPoint) {
    const SpriteEntry& red = solid_sprite("red", 16, 16, RED);
    const SpriteEntry& blue = solid_sprite("blue", 16, 16, BLUE);
    object(plain, red, 1100, 300);                      // 0: drawn
    object(plain, red, 1700, 300).flags |= ACTIVE;      // 1: active, beyond: skipped
    object(plain, blue, 1200, 300).flags |= DESTROYED;  // 2: destroyed: skipped
    object(plain, blue, 1300, 300);                     // 3: drawn
    object(plain, red, 1641, 300);                      // 4: waiting, beyond: the end
    object(plain, blue, 1400, 300);                     // 5: never reached
    game.worldObjects.select(2);  // where the object pass left it: the spawner inserts there
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(108, 188), RED);
    EXPECT_EQ(gltest::screen_pixel(208, 188), gltest::BACKGROUND);
    EXPECT_EQ(gltest::screen_pixel(308, 188), BLUE);
    EXPECT_EQ(gltest::screen_pixel(408, 188), gltest::BACKGROUND);
    // Drawing leaves the list as it was: a frame drawn between steps moves nothing.
    EXPECT_EQ(game.worldObjects.current_index(), 2);

    game.worldObjects.items()[4].x = 1500;  // now in view: the pass reaches the end
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(408, 188), BLUE);
    EXPECT_EQ(game.worldObjects.current_index(), 2);
}

TEST_F(WorldDrawing, ThrownObjectsTurnByTheirVerticalSpeed) {
    ObjectType thrown{};
    thrown.flags = THROWN | PICKUP;
    const SpriteEntry& square = solid_sprite("square", 64, 64, RED);
    // Turned 45 degrees the square stands on a corner: its top-left corner area is empty.
    WorldObject& o = object(thrown, square, 1100, 300);
    o.vy = 45;
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(132, 212), RED);  // the centre
    EXPECT_EQ(gltest::screen_pixel(104, 184), gltest::BACKGROUND);
    o.vy = 0;  // at the top of its flight it is upright
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(104, 184), RED);
    // A kind that is not thrown is never turned, whatever its vy.
    o.flags = HOSTILE;
    o.vy = 45;
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(104, 184), RED);
}

TEST_F(WorldDrawing, PaintersOrderBalloonWeaponObjectsShots) {
    // Balloon: a grey 64 x 64 sprite 0 with transformed sprite 0.
    const auto bmp = gltest::make_bmp(64, 64, [](int, int) { return GREY; });
    ASSERT_NE(load_sprite_from_memory(0, bmp.data(), SPRITE_TRANSFORMABLE, bmp.size()), 0);
    ASSERT_NE(create_transformed_sprite(0, 0), 0);
    game.balloonWorldX = 1100;
    game.balloonWorldY = 300;  // covers columns 100..163, rows 180..243

    // The held weapon image, 128 high, centred on the balloon's square.
    WeaponType gun{};
    gun.heldSprite = &solid_sprite("gun", 128, 128, GREEN);
    game.currentWeapon = &gun;
    // An object over the balloon's right half, and a shot over the object.
    object(plain, solid_sprite("obj", 16, 16, RED), 1140, 280);
    Shot& s = game.shots.add();
    s.sprite = &solid_sprite("shot", 8, 8, BLUE);
    s.x = 1148;
    s.y = 272;

    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(70, 150), GREEN);   // the weapon reaches past the balloon
    EXPECT_EQ(gltest::screen_pixel(110, 230), GREEN);  // ...and covers it
    EXPECT_EQ(gltest::screen_pixel(142, 202), RED);    // the object covers both
    EXPECT_EQ(gltest::screen_pixel(148, 208), BLUE);   // the shot covers the object

    // Game over: neither the balloon nor the weapon is drawn; objects and shots are.
    game.currentWeapon = nullptr;
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(110, 230), GREY);
    game.gameOver = 1;
    game.currentWeapon = &gun;
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(110, 230), gltest::BACKGROUND);
    EXPECT_EQ(gltest::screen_pixel(142, 202), RED);
    EXPECT_EQ(gltest::screen_pixel(148, 208), BLUE);
}

TEST_F(WorldDrawing, AnImageThatDidNotLoadDrawsNothingNotTheBalloon) {
    const auto bmp = gltest::make_bmp(64, 64, [](int, int) { return GREY; });
    ASSERT_NE(load_sprite_from_memory(0, bmp.data(), SPRITE_TRANSFORMABLE, bmp.size()), 0);
    ASSERT_NE(create_transformed_sprite(0, 0), 0);
    game.gameOver = 1;                                      // no balloon of its own in the picture
    SpriteEntry& missing = game.sprites.insert("missing");  // all 0s, as a failed load leaves it
    missing.height = 64;
    object(plain, missing, 1100, 300);
    Shot& s = game.shots.add();
    s.sprite = &missing;
    s.x = 1300;
    s.y = 300;
    sprite_pass();
    EXPECT_EQ(drawn_width(220), 0);
}

TEST_F(WorldDrawing, StringIsDrawnInBlackEvenInGameOver) {
    game.gameOver = 1;
    game.stringSegments.add() = {1100, 300, 0, 0};
    game.stringSegments.add() = {1100, 250, 0, 0};
    game.stringSegments.add() = {1150, 250, 0, 0};
    clear_screen(0xFFFFFF);
    ASSERT_TRUE(begin_drawing(screen_canvas()));
    draw_world_flat();
    end_drawing();
    EXPECT_EQ(gltest::screen_pixel(100, 200), 0u);  // on the first segment
    EXPECT_EQ(gltest::screen_pixel(125, 230), 0u);  // on the second
    EXPECT_EQ(gltest::screen_pixel(120, 200), 0xFFFFFFu);
}

TEST_F(WorldDrawing, BetweenTwoStepsThingsAreDrawnOnTheirWayAndNewOnesWhereTheyAre) {
    const SpriteEntry& red = solid_sprite("red", 16, 16, RED);
    const SpriteEntry& blue = solid_sprite("blue", 16, 16, BLUE);
    const SpriteEntry& green = solid_sprite("green", 16, 16, GREEN);
    object(plain, red, 1100, 300);
    Shot& shot = game.shots.add();
    shot.sprite = &green;
    shot.x = 1208;  // its centre: drawn from x 1200
    shot.y = 208;   // drawn from row 480 - 216 = 264
    game.balloonWorldX = 100;
    game.balloonTilt = 0;
    game.stringSegments.add() = {1300, 100, 0, 0};
    game.stringSegments.add() = {1400, 100, 0, 0};

    remember_step_start();
    // The step: the view 20 on, the object 40 back, the shot 60 on, the string 40 up, the
    // balloon 100 on and tilted; a new object and a new string point.
    game.cameraX = 1020;
    game.worldObjects.items()[0].x = 1060;
    shot.x += 60;
    for (StringPoint& p : game.stringSegments.items()) p.y += 40;
    game.balloonWorldX = 200;
    game.balloonTilt = 10;
    object(plain, blue, 1300, 300);
    game.stringSegments.add() = {1400, 50, 0, 0};

    struct Case {
        float weight;
        int redColumn, shotColumn, stringRow, newColumn;
    } cases[] = {
        {0.0f, 100, 200, 380, 300},  // where the step started (the new one where it is)
        {0.5f, 70, 220, 360, 290},   // halfway
        {1.0f, 40, 240, 340, 280},   // where the step left them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        set_blend_weight(c.weight);
        EXPECT_FLOAT_EQ(drawn_balloon().worldX, 100 + 100 * c.weight);
        EXPECT_FLOAT_EQ(drawn_balloon().tilt, 10 * c.weight);
        sprite_pass();
        EXPECT_EQ(gltest::screen_pixel(c.redColumn + 1, 188), RED);
        EXPECT_EQ(gltest::screen_pixel(c.redColumn - 1, 188), gltest::BACKGROUND);
        EXPECT_EQ(gltest::screen_pixel(c.redColumn + 16, 188), gltest::BACKGROUND);
        EXPECT_EQ(gltest::screen_pixel(c.newColumn + 1, 188), BLUE);
        EXPECT_EQ(gltest::screen_pixel(c.shotColumn + 1, 272), GREEN);
        EXPECT_EQ(gltest::screen_pixel(c.shotColumn - 1, 272), gltest::BACKGROUND);

        clear_screen(0xFFFFFF);
        ASSERT_TRUE(begin_drawing(screen_canvas()));
        draw_world_flat();
        end_drawing();
        const int stringColumn = 1350 - int(1000 + 20 * c.weight);
        EXPECT_EQ(gltest::screen_pixel(stringColumn, c.stringRow), 0u);
        EXPECT_EQ(gltest::screen_pixel(stringColumn, c.stringRow + 3), 0xFFFFFFu);
        EXPECT_EQ(gltest::screen_pixel(stringColumn, c.stringRow - 3), 0xFFFFFFu);
    }

    // Nothing remembered (a new run): the step's own picture whatever the weight.
    set_blend_weight(0.5f);
    forget_step_start();
    EXPECT_EQ(blend_weight(), 1.0f);
    sprite_pass();
    EXPECT_EQ(gltest::screen_pixel(41, 188), RED);
    EXPECT_EQ(gltest::screen_pixel(281, 188), BLUE);
}

}  // namespace

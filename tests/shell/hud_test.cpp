/*
 * Checks how the distance flown becomes the run's result and the record, and how these and the
 * version appear on screen and in the game-over message. Positions are set in the shared game
 * state, update_distance turns them into distances, and the text functions read those. Drawing
 * tests paint into a 640 x 480 memory canvas and count pixels of exact colours, so each refills it
 * with green before looking for what was drawn. Every test that opens the canvas closes it with
 * end_drawing.
 */
#include "shell/hud.h"

#include "display/canvas.h"
#include "display/text.h"
#include "shell/game_over.h"
#include "tests/support/world_fixture.h"

namespace {

class Hud : public RealWorld {
protected:
    // The balloon's distance d in ABU this frame.
    static void fly_to(float d) {
        game.cameraX = 200;
        game.balloonX = d * 100 + 693 - 200;
        update_distance();
    }

    void begin_canvas() {
        init_drawing();
        init_fonts();
        game.hudFont = load_font(0, "Arial", 14);
        ASSERT_NE(game.hudFont, 0);
        ASSERT_EQ(begin_drawing(memory_canvas(640, 480, CANVAS_RGB)), 1);
        fill_box(0, 0, 640, 480, 0x00FF00);
    }

    // The box is half open: x1 and y1 are not counted. The mask drops the top byte, so only the
    // three colour bytes are compared.
    static int count_colour(int x0, int y0, int x1, int y1, uint32_t colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (get_pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
        return n;
    }
};

TEST_F(Hud, DistanceRaisesTheRunAndTheRecord) {
    struct Step {
        float d;
        float runAbu, recordAbu;
        int newRecord;
        bool cheered;
    };
    // The steps of a case build on each other, since runAbu, recordAbu and newRecord are reset
    // only between cases.
    struct Case {
        float recordBefore;
        std::vector<Step> steps;
    } cases[] = {
        // No record yet: the first one is silent.
        {0, {{-0.03f, 0, 0, 0, false}, {1.5f, 1.5f, 1.5f, 1, false}, {2, 2, 2, 1, false}}},
        // An earlier record: nothing until it is passed, then one cheer, then it follows.
        {5,
         {{4, 4, 5, 0, false},
          {3, 4, 5, 0, false},  // flying back counts nothing
          {5, 5, 5, 0, false},  // equal is not beaten
          {5.5f, 5.5f, 5.5f, 1, true},
          {6, 6, 6, 1, false}}},
    };
    for (const Case& c : cases) {
        game.recordAbu = c.recordBefore;
        game.runAbu = 0;
        game.newRecord = 0;
        for (const Step& s : c.steps) {
            fly_to(s.d);
            EXPECT_FLOAT_EQ(game.runAbu, s.runAbu) << s.d;
            EXPECT_FLOAT_EQ(game.recordAbu, s.recordAbu) << s.d;
            EXPECT_EQ(game.newRecord, s.newRecord) << s.d;
            // The step to 6 expects silence straight after the cheer at 5.5, so this relies on
            // played() not reporting an earlier step's sound again.
            EXPECT_EQ(played("wahoo"), s.cheered) << s.d;
            EXPECT_EQ(played("wind"), s.cheered) << s.d;
        }
    }
}

TEST_F(Hud, ScoreTextSlidesInAndIsFramedOnlyPastTheRecord) {
    begin_canvas();
    game.runAbu = 12.34f;
    EXPECT_EQ(score_text(), "Survived 12.3 ABU");
    // From -160 to 24 takes 184 steps; the other 116 show that the text stops there.
    game.hudTextY = -160;
    for (int step = 0; step < 300; ++step) slide_score_text();
    EXPECT_EQ(game.hudTextY, 24) << "one pixel per step up to 5 % of the height";
    fill_box(0, 0, 640, 480, 0x00FF00);
    draw_score_text();
    const int w = text_width(score_text().c_str());
    const int h = text_height(score_text().c_str());
    EXPECT_GT(count_colour(32, 24, 32 + w, 24 + h, 0x000000), 20) << "black text";
    EXPECT_EQ(count_colour(27, 19, 27 + w + 10, 20, 0x000000), 0) << "no frame yet";

    game.newRecord = 1;
    // Only the second tint differs, so 0xFFCDCD shows that it lands in the highest of the three
    // colour bytes.
    game.skyTint1 = 205;
    game.skyTint2 = 255;
    game.skyTint3 = 205;
    draw_score_text();
    EXPECT_EQ(count_colour(27, 19, 27 + w + 10, 20, 0x000000), w + 10) << "the frame's top";
    // Inside the frame: the sky tints in another order (value 0xFFCDCD).
    EXPECT_EQ(score_frame_colour(), 205 + 205 * 256 + 255 * 65536);
    // One pixel right of the frame's left edge at 27 and left of the text at 32, so neither covers
    // it.
    EXPECT_EQ(get_pixel(28, 21) & 0xFFFFFF, 0xFFCDCDu);

    // Not in the intro, not in game over.
    fill_box(0, 0, 640, 480, 0x00FF00);
    // newRecord is still 1, so the frame would show up here too. Both draws go onto the same
    // green, and one count of untouched pixels covers them.
    game.intro = 1;
    draw_score_text();
    game.intro = 0;
    game.gameOver = 1;
    draw_score_text();
    EXPECT_EQ(count_colour(0, 0, 640, 100, 0x00FF00), 640 * 100);
    end_drawing();
}

TEST_F(Hud, TheRecordStandsBesideTheScoreOnceThereIsOne) {
    // In the beaten case recordAbu has already risen to 110 when the text is asked for, yet 104.1
    // is expected: the beaten value has to be kept apart from recordAbu.
    struct Case {
        const char* what;
        float recordBefore;
        float flown;  // this run's distance, through update_distance
        const char* record;
    } cases[] = {
        {"no record yet", 0, 0, ""},
        {"the very first record, being set", 0, 3.0f, ""},
        {"a record ahead", 104.14f, 50.0f, "Record: 104.1 ABU"},
        {"a record reached but not passed", 104.1f, 104.1f, "Record: 104.1 ABU"},
        {"a record beaten: the one it beat", 104.14f, 110.0f, "Record: 104.1 ABU beaten!"},
    };
    begin_canvas();
    game.hudTextY = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.recordAbu = c.recordBefore;
        game.runAbu = 0;
        game.newRecord = 0;
        if (c.flown > 0) fly_to(c.flown);
        EXPECT_EQ(record_text(), c.record);

        // Drawn one margin (32 pixels) right of the score text, in its black, on the same line.
        fill_box(0, 0, 640, 480, 0x00FF00);
        draw_score_text();
        const int x = 32 + text_width(score_text().c_str()) + 32;
        const int h = text_height(score_text().c_str());
        const int w = text_width(c.record);
        const int black = count_colour(x, 24, 640, 24 + h, 0x000000);
        if (*c.record == '\0') {
            EXPECT_EQ(black, 0);
        } else {
            EXPECT_GT(black, 20);
            EXPECT_EQ(count_colour(x + w + 2, 0, 640, 480, 0x000000), 0) << "wider than its text";
            EXPECT_EQ(count_colour(x, 24 + h + 1, 640, 480, 0x000000), 0) << "below the line";
        }
    }
    // A record held stays the same through a new run, until the run beats it again.
    game.recordAbu = 110.0f;
    game.runAbu = 0;
    game.newRecord = 0;
    // With newRecord back at 0 the text follows recordAbu again, not the 104.1 left over from the
    // last case.
    EXPECT_EQ(record_text(), "Record: 110.0 ABU");
    end_drawing();
}

TEST_F(Hud, VersionTextSinksAwayWithTheIntro) {
    begin_canvas();
    game.intro = 1;
    game.cameraX = 200;
    draw_version_text();
    const int h = text_height(VERSION_TEXT);
    const int w = text_width(VERSION_TEXT);
    EXPECT_GT(count_colour(6, 456, 6 + w, 456 + h, 0x808080), 3) << "grey at (6, 456)";
    EXPECT_EQ(count_colour(0, 0, 640, 456, 0x808080), 0);
    fill_box(0, 0, 640, 480, 0x00FF00);
    // The text sinks half as far as the camera moves: 60 pixels on puts its top at 456 + 30 = 486,
    // past the last row, 479.
    game.cameraX = 260;  // 30 pixels lower: cut off at the bottom edge
    draw_version_text();
    EXPECT_EQ(count_colour(0, 0, 640, 486, 0x808080), 0);
    game.intro = 0;
    // Back where the text was visible before, so only the ended intro can hide it.
    game.cameraX = 200;
    draw_version_text();
    EXPECT_EQ(count_colour(0, 0, 640, 480, 0x808080), 0);
    end_drawing();
}

TEST_F(Hud, GameOverSaysTheResultAndPromptsForARetry) {
    struct Case {
        int newRecord;
        const char* result;
    } cases[] = {{0, "Survived 7.2 ABU!"}, {1, "New record: 9.9 ABU!"}};
    for (const Case& c : cases) {
        game.gameOver = 0;
        // The two distances differ to show which one is reported: runAbu normally, recordAbu after
        // a new record. 7.25 lies exactly between two tenths and must come out as 7.2.
        game.runAbu = 7.25f;
        game.recordAbu = 9.94f;
        game.newRecord = c.newRecord;
        enter_game_over();
        EXPECT_EQ(game.gameOver, 1);
        EXPECT_TRUE(played("ohh"));
        EXPECT_TRUE(played("pop"));
        EXPECT_EQ(game.messageText, c.result);

        const int ended = game.now;
        std::vector<int> prompts;
        for (game.now = ended; game.now <= ended + 30000; game.now += 10) {
            update_retry_prompt();
            // messageShown at 1 marks a prompt that has just been set; moving it to 2 keeps the
            // same prompt from being counted again on the next pass.
            if (game.messageText == RETRY_PROMPT && game.messageShown == 1) {
                prompts.push_back(game.now - ended);
                game.messageShown = 2;
            }
        }
        // The prompts fall due at 5000, 15000 and 25000 and appear at the first 10 ms step after
        // that. Counting the next wait from the prompt's appearance instead would give 15020 for
        // the second.
        EXPECT_EQ(prompts, (std::vector<int>{5010, 15010, 25010}));
        game.now = ended;
    }
    // Not while playing.
    game.gameOver = 0;
    game.messageText.clear();
    // A due time of 0 has long passed, so only gameOver at 0 holds the prompt back.
    game.retryPromptTime = 0;
    update_retry_prompt();
    EXPECT_EQ(game.messageText, "");
}

}  // namespace

/*
 * Drives the centre message through its life by hand: showing it, revealing it character by
 * character with repeated updates, and letting it go once its time is up. The tests act as the
 * game loop, moving game.now themselves, so every duration is exact. The last one draws into a
 * memory canvas and measures the box from its pixels.
 */
#include "shell/messages.h"

#include "display/canvas.h"
#include "display/text.h"
#include "tests/support/world_fixture.h"

namespace {

class Messages : public RealWorld {
protected:
    // Steps of 10 ms until the message is gone; returns how long it stayed.
    static int steps_until_gone(int limitMs) {
        // The clock moves after each update, so the result includes the step in which the message
        // went; a message that never goes yields at least limitMs.
        const int start = game.now;
        while (!game.messageText.empty() && game.now - start < limitMs) {
            update_message();
            game.now += 10;
        }
        return game.now - start;
    }
};

TEST_F(Messages, ShowingSetsTheTimeAndPops) {
    show_message("0123456789");
    EXPECT_EQ(game.messageLength, 10);
    EXPECT_EQ(game.messageShown, 1);
    // The stay grows with the length: 10 * 150 + 1000 = 2500 ms.
    EXPECT_EQ(game.messageEndTime, game.now + 2500);
    EXPECT_TRUE(played("pop"));
    game.soundOn = 0;
    show_message("Sound OFF");
    EXPECT_FALSE(played("pop"));
}

TEST_F(Messages, ATenCharacterMessageStaysAtLeast2500ms) {
    // The bounds have to hold whatever the random draws are, hence twenty seeds.
    for (int seed = 0; seed < 20; ++seed) {
        random_seed(seed);
        show_message("0123456789");
        const int stayed = steps_until_gone(100000);
        EXPECT_GE(stayed, 2500) << seed;
        EXPECT_LE(stayed, 2520) << "ten characters are typed well within the time";
    }
}

TEST_F(Messages, AMessageNeverGoesBeforeItIsFullyTyped) {
    // On a slow machine (300 ms a step) the time is up long before the last character; the
    // message stays until that character is shown, with one "type" per character revealed.
    show_message("Survived 123.4 ABU! Survived 123.4 ABU!!");
    int typed = 0;
    int shownBeforeLastFrame = 0;
    const int start = game.now;
    while (!game.messageText.empty() && game.now - start < 1000000) {
        shownBeforeLastFrame = game.messageShown;
        update_message();
        if (played("type")) ++typed;
        game.now += 300;
    }
    // The first character comes with show_message, so 39 updates reveal the rest and one more
    // removes the message.
    EXPECT_EQ(shownBeforeLastFrame, 40);
    EXPECT_EQ(typed, 39);
    // The time is up at 7000 ms, but 39 reveals at 300 ms a step already take 11700.
    EXPECT_GT(game.now - start, 40 * 150 + 1000);
}

TEST_F(Messages, ANewMessageReplacesAHalfTypedOneAtOnce) {
    show_message("It's dangerous to go alone!");
    while (game.messageShown < 10) update_message();
    show_message("Take this!");
    EXPECT_EQ(game.messageText, "Take this!");
    EXPECT_EQ(game.messageShown, 1);
    EXPECT_EQ(game.messageLength, 10);
}

TEST_F(Messages, TheBoxGrowsWithTheRevealedText) {
    init_drawing();
    init_fonts();
    game.hudFont = load_font(0, "Arial", 14);
    ASSERT_NE(game.hudFont, 0);
    show_message("Pay attention to your string!");
    std::vector<int> widths;
    // 30 is one more than the text's 29 characters; substr then gives the whole text.
    for (int shown : {1, 5, 30}) {
        ASSERT_EQ(begin_drawing(memory_canvas(640, 480, CANVAS_RGB)), 1);
        fill_box(0, 0, 640, 480, 0x00FF00);
        game.messageShown = shown;
        draw_message_box();
        // The black frame's top row at y 320 - 5, and white inside it.
        int left = -1, right = -1;
        for (int x = 0; x < 640; ++x) {
            if ((get_pixel(x, 315) & 0xFFFFFF) == 0) {
                if (left < 0) left = x;
                right = x;
            }
        }
        ASSERT_GE(left, 0) << shown;
        EXPECT_EQ(get_pixel(left + 1, 316) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(get_pixel(left - 1, 315) & 0xFFFFFF, 0x00FF00u);
        const int w = text_width(game.messageText.substr(0, shown).c_str());
        // The frame reaches 5 pixels past the text on either side.
        EXPECT_EQ(right - left + 1, w + 10);
        EXPECT_NEAR((left + right) / 2.0, 320, 1.5) << "centred";
        widths.push_back(w);
        end_drawing();
    }
    EXPECT_LT(widths[0], widths[1]);
    EXPECT_LT(widths[1], widths[2]);
}

}  // namespace

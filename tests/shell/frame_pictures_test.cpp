// The frame's picture drawn by the game's own frame drawing on a real screen (Xvfb, Mesa), in
// scripted scenes, with the screen canvas that copies and writes back only what its passes
// reach, against the plain round trip that reads and writes the whole screen: every pixel of
// every scene must be the same. Both must also be the pictures the game drew before it drew
// through its shader program (fixed-function GL on rectangle textures), kept in
// tests/shell/fixtures/ as PNG files: the same, or at most one level off in a channel where
// the two GL paths round differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/canvas.h"
#include "display/image_codec.h"
#include "display/text.h"
#include "shell/game_loop.h"
#include "shell/game_over.h"
#include "shell/messages.h"
#include "system/random.h"
#include "tests/display/gl_screen.h"
#include "tests/support/screen_run_fixture.h"
#include "world/balloon_colour.h"
#include "world/game_state.h"

namespace {

class FramePictures : public harness::ScreenRunTest {
protected:
    void SetUp() override {
        ScreenRunTest::SetUp();
        if (HasFatalFailure()) return;
        // The beat runs from the run's start, as when the music started with it: without
        // sound it would run from whenever the clock began, and the sky's tints with it.
        game.musicStartTime = game.now;
        ASSERT_NE(find_sprite(0), nullptr);
    }

    void TearDown() override {
        use_full_screen_round_trip(false);
        ScreenRunTest::TearDown();
    }

    // The picture of this frame, drawn with the plain round trip or without it. Drawing
    // changes nothing of the game (the score text, the typewriter, the backdrop, the object
    // list's insertion point, the random numbers), so both ways draw the same frame, and a
    // display that shows several frames per step shows that step's world in each. The random
    // numbers are left at the start of seed 7's sequence, so the scenes played after a picture
    // are the stored pictures' scenes.
    static std::vector<uint8_t> picture(bool fullRoundTrip) {
        const int hudTextY = game.hudTextY, messageShown = game.messageShown;
        const int insertAt = game.worldObjects.current_index();
        const auto items = game.backdropBlocks.items();
        const std::vector<BackdropBlock> blocks(items.begin(), items.end());
        random_seed(7);
        const int32_t firstRandom = random_int(-1);
        random_seed(7);
        use_full_screen_round_trip(fullRoundTrip);
        draw_frame();
        use_full_screen_round_trip(false);
        std::vector<uint8_t> rgb(640 * 480 * 3);
        const Screen& s = screen_state();
        EXPECT_TRUE(gl_read_frame(s.bufferX, s.bufferY, 640, 480, rgb.data(), GlPixels{3, 1}));
        EXPECT_EQ(game.hudTextY, hudTextY);
        EXPECT_EQ(game.messageShown, messageShown);
        EXPECT_EQ(game.worldObjects.current_index(), insertAt);
        EXPECT_EQ(random_int(-1), firstRandom);
        const auto after = game.backdropBlocks.items();
        EXPECT_TRUE(std::equal(after.begin(), after.end(), blocks.begin(), blocks.end(),
                               [](const BackdropBlock& a, const BackdropBlock& b) {
                                   return a.x == b.x && a.colour == b.colour;
                               }));
        random_seed(7);
        return rgb;
    }

    // The stored picture of the scene as GL rows (bottom first, R, G, B), or nothing.
    static std::vector<uint8_t> stored_picture(const std::string& name) {
        const std::vector<uint8_t> png =
            gltest::read_bytes(std::string(SF_SOURCE_DIR) + "/tests/shell/fixtures/" + name);
        std::vector<uint8_t> rgb(640 * 480 * 3);
        if (open_image_data(png.data(), png.size()) != 1) return {};
        if (image_width() != 640 || image_height() != 480 || image_depth() != 24) {
            close_image();
            return {};
        }
        return decode_image(rgb.data(), 640 * 3, IMAGE_BOTTOM_UP) == 1 ? rgb
                                                                       : std::vector<uint8_t>{};
    }

    // At most one level off in any channel of any pixel from the stored picture.
    static void expect_stored_picture(const std::vector<uint8_t>& drawn, const char* scene,
                                      const std::string& file) {
        const std::vector<uint8_t> stored = stored_picture(file);

        ASSERT_EQ(stored.size(), drawn.size()) << file << " could not be read";
        int largest = 0, off = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const int d = std::abs(int(drawn[i]) - int(stored[i]));
            largest = std::max(largest, d);
            off += d != 0;
        }
        EXPECT_LE(largest, 1) << scene << ": " << off << " channel values differ";
    }

    // Both ways give the same picture; a picture of one colour would prove nothing.
    static void expect_same_pictures(const char* scene, const std::string& file) {
        const std::vector<uint8_t> full = picture(true);
        const std::vector<uint8_t> partial = picture(false);
        int differing = 0;
        for (size_t i = 0; i < full.size(); i += 3)
            differing += full[i] != partial[i] || full[i + 1] != partial[i + 1] ||
                         full[i + 2] != partial[i + 2];
        EXPECT_EQ(differing, 0) << scene;
        std::vector<uint32_t> colours;
        for (size_t i = 0; i < full.size(); i += 3)
            colours.push_back(full[i] | full[i + 1] << 8 | full[i + 2] << 16);
        std::sort(colours.begin(), colours.end());
        const auto distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
        EXPECT_GT(distinct, 20) << scene << ": hardly anything drawn";
        expect_stored_picture(partial, scene, file);
    }
};

TEST_F(FramePictures, EveryScenePaintsThePixelsOfTheFullRoundTrip) {
    // The intro: a white sky, logo, stander, version text.
    harness::play_frames(30);
    ASSERT_EQ(game.intro, 1);
    expect_same_pictures("intro", "intro.png");

    // Play with the centre message in its box and the score in its frame.
    harness::play_frames(400);
    ASSERT_EQ(game.intro, 0);
    show_message("Keep going!");
    game.messageShown = 6;
    game.newRecord = 1;
    expect_same_pictures("play with a message", "play_with_a_message.png");

    // The message pass on a frame that is not plain sky: the flat pass drew before it.
    game.messageShown = game.messageLength;
    expect_same_pictures("play with the whole message", "play_with_the_whole_message.png");

    // Game over with its prompt.
    enter_game_over();
    harness::play_frames(120);
    ASSERT_EQ(game.gameOver, 1);
    expect_same_pictures("game over", "game_over.png");
}

}  // namespace

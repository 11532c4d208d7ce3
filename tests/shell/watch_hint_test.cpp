// The hint under the retry prompt, drawn by the game's own frame drawing on a real screen (Xvfb,
// Mesa): after a game over of a recorded run it shows below the prompt once the prompt is fully
// typed, and the prompt's own pixels stay as they are without it.
#include <gtest/gtest.h>

#include <vector>

#include "display/canvas.h"
#include "display/text.h"
#include "shell/game_loop.h"
#include "shell/game_over.h"
#include "shell/messages.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "tests/display/gl_screen.h"
#include "tests/support/screen_run_fixture.h"
#include "world/game_state.h"

namespace {

class WatchHint : public harness::ScreenRunTest {
protected:
    void TearDown() override {
        stop_run_recording();
        ScreenRunTest::TearDown();
    }
    static std::vector<uint8_t> picture() {
        draw_frame();
        std::vector<uint8_t> rgb(640 * 480 * 3);
        const Screen& s = screen_state();
        EXPECT_TRUE(gl_read_frame(s.bufferX, s.bufferY, 640, 480, rgb.data(), GlPixels{3, 1}));
        return rgb;
    }
    // Pixels that differ between two pictures in rows [top, bottom) (from the top).
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int top,
                         int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 640; ++x) {
                // gl_read_frame gives rows bottom first.
                const size_t i = size_t((479 - y) * 640 + x) * 3;
                n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
            }
        return n;
    }
};

TEST_F(WatchHint, ShowsBelowTheFullyTypedPromptOfARecordedRun) {
    begin_run_recording(PACE_CLASSIC);
    harness::play_frames(400);
    enter_game_over();
    harness::play_frames(10);
    show_message(RETRY_PROMPT);
    const int hudTextY = game.hudTextY;

    // Half typed: no hint yet.
    const std::vector<uint8_t> half = picture();
    stop_run_recording();
    const std::vector<uint8_t> halfUnrecorded = picture();
    EXPECT_EQ(differing(half, halfUnrecorded, 0, 480), 0);

    // Typed out: the hint, and only below the prompt's box.
    game.messageShown = game.messageLength;
    game.hudTextY = hudTextY;
    const std::vector<uint8_t> without = picture();
    begin_run_recording(PACE_CLASSIC);
    const std::vector<uint8_t> with = picture();
    ASSERT_TRUE(begin_drawing(screen_canvas()));
    set_canvas_font(game.hudFont);
    const int lineHeight = text_height(RETRY_PROMPT);
    end_drawing();
    ASSERT_GT(lineHeight, 0);
    // The prompt's box ends 5 pixels below its text, two thirds down the screen.
    const int promptBottom = 320 + lineHeight + 5;
    EXPECT_EQ(differing(with, without, 0, promptBottom), 0) << "the prompt as it was";
    EXPECT_GT(differing(with, without, promptBottom, promptBottom + 40), text_width(WATCH_HINT) * 2)
        << "a box with the hint below it";
    EXPECT_EQ(differing(with, without, promptBottom + 40, 480), 0);
}

}  // namespace

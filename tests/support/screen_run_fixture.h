// A GoogleTest fixture for tests that draw the game's frames on a real screen (Xvfb, Mesa): the
// test screen of tests/display/gl_screen.h with drawing and fonts started, the game folder as
// the current folder and a run begun on it (start_screen_run); afterwards the sprites are
// released and the test's own folder is current again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "display/canvas.h"
#include "display/sprite.h"
#include "display/text.h"
#include "display/transformed_sprite.h"
#include "tests/display/gl_screen.h"
#include "tests/support/screen_run.h"

namespace harness {

class ScreenRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::open_test_screen()) << "needs an X server with GLX in DISPLAY";
        init_drawing();
        init_fonts();
        back_ = std::filesystem::current_path();
        std::filesystem::current_path(SF_GAME_DIR);
        start_screen_run();
    }
    void TearDown() override {
        release_all_transformed_sprites();
        release_all_sprites();
        std::filesystem::current_path(back_);
    }

private:
    std::filesystem::path back_;
};

}  // namespace harness

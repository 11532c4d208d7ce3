// A GoogleTest fixture for tests of the real game binary: an X server of the test's own (or the
// shared one) and a GameRun on it, both gone when the test ends, whatever it left running.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/game_run.h"
#include "tests/support/image.h"
#include "tests/support/x_server.h"

namespace harness {

class GameFixture : public ::testing::Test {
protected:
    // screen: the private server's screen, width x height x depth, e.g. "640x480x24", for
    // tests that move the keyboard focus or change display modes; "" runs on the shared
    // server named by DISPLAY.
    explicit GameFixture(std::string screen) : server_(screen), private_(!screen.empty()) {}

    void SetUp() override {
        if (private_) {
            ASSERT_TRUE(server_.start()) << "Xvfb could not be started";
            // The test's own windows (reference message boxes) go to the same server.
            setenv("DISPLAY", server_.display().c_str(), 1);
            desktop_ = server_.desktop();
        } else {
            desktop_ = Desktop::from_environment();
            ASSERT_TRUE(desktop_.reachable()) << "needs an X server in DISPLAY";
        }
        game_ = std::make_unique<GameRun>(desktop_, "sf-game-run");
        ASSERT_TRUE(game_->ready()) << "the game folder could not be made";
    }

    void TearDown() override {
        game_.reset();
        server_.stop();
    }

    GameRun& game() { return *game_; }
    // Ends the private server under whatever runs on it, as a lost X connection.
    void stop_server() { server_.stop(); }
    const Desktop& desktop() const { return desktop_; }

private:
    harness::XServer server_;
    bool private_;
    Desktop desktop_{""};
    std::unique_ptr<GameRun> game_;
};

// Black bars left and right of a picture of the given width centred in the image, and no
// black at the picture's top corners (sky): a picture scaled to fit a wider screen.
inline void expect_bars(const Image& shown, int pictureWidth) {
    ASSERT_FALSE(shown.empty());
    const int bar = (shown.width - pictureWidth) / 2;
    EXPECT_EQ(shown.count_other({{0, 0, 0}}, {0, 0, bar - 2, shown.height}), 0);
    EXPECT_EQ(
        shown.count_other({{0, 0, 0}}, {bar + pictureWidth + 2, 0, shown.width, shown.height}), 0);
    EXPECT_FALSE(shown.is(bar + 5, 5, {0, 0, 0}));
    EXPECT_FALSE(shown.is(bar + pictureWidth - 6, 5, {0, 0, 0}));
}

}  // namespace harness

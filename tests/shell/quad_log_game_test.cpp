// The real game asked for a quad log through its environment: the log holds the frames it
// presented, readable as the same-quads floor reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/quad_log.h"
#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

TEST(QuadLogGame, TheGameLogsTheQuadsOfEveryFrameItPresents) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    harness::GameRun game(server.desktop());
    ASSERT_TRUE(game.ready());
    const std::string path = (game.folder() / "quads.log").string();
    game.env().set("SKYFLOATER_QUAD_LOG", path);
    const unsigned long window = game.start_playing();
    ASSERT_NE(window, 0u) << game.error_output();

    // Frames are written out as they are presented: wait until the intro's have come.
    QuadLogReplay log;
    std::string error;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(quad_log_read(path, INT64_MIN, INT64_MAX, log, error) && log.frames.size() >= 20) &&
           std::chrono::steady_clock::now() < end && game.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(log.frames.size(), 20u) << error;
    ASSERT_TRUE(server.desktop().press(window, "Escape", 0.5));
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_EQ(game.error_output(), "");

    ASSERT_TRUE(quad_log_read(path, INT64_MIN, INT64_MAX, log, error)) << error;
    EXPECT_EQ(log.view[2], 640);
    EXPECT_EQ(log.view[3], 480);
    // After the black frame of the loading, the intro's frames: a white sky under the balloon,
    // the throwers and the texts, some of them blended.
    const LoggedFrame* intro = nullptr;
    for (const LoggedFrame& f : log.frames)
        if (f.clear[0] == 1.0f && f.clear[1] == 1.0f && f.clear[2] == 1.0f) {
            intro = &f;
            break;
        }
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->clears, 1);
    EXPECT_GE(intro->quads.size(), 2u);
    bool blended = false;
    for (const LoggedQuad& q : intro->quads) {
        const LoggedTexture& t = log.textures[size_t(q.slot)];
        EXPECT_GT(t.width, 0);
        EXPECT_GT(t.height, 0);
        blended = blended || q.blend;
    }
    EXPECT_TRUE(blended);
    for (size_t i = 1; i < log.frames.size(); ++i)
        ASSERT_GE(log.frames[i].presentedNs, log.frames[i - 1].presentedNs) << i;
}

}  // namespace

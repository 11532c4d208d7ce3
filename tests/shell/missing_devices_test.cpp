// The real game binary without a sound device: a silent game that plays, takes its sound keys
// and saves as usual. (Without a display it fails at once: see game_binary_test.cpp.)
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

using harness::GameRun;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MissingDevices, WithoutASoundDeviceTheGamePlaysSilentlyAndSaves) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    struct Case {
        const char* what;
        const char* driver;
        const char* diskFile;  // for SDL's disk driver; null: none set
    };
    const Case cases[] = {
        {"a driver that does not exist", "no-such-driver", nullptr},
        {"a disk output that cannot be created", "disk", "/nonexistent-folder/audio.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game(server.desktop());
        ASSERT_TRUE(game.ready());
        game.env().set("SDL_AUDIODRIVER", c.driver);
        if (c.diskFile != nullptr) game.env().set("SDL_DISKAUDIOFILE", c.diskFile);
        ASSERT_TRUE(game.start());
        const unsigned long window = game.wait_window();
        ASSERT_NE(window, 0u) << game.error_output();
        ASSERT_TRUE(game.wait_frames(window)) << game.error_output();
        // The sound and music keys, then a run: nothing of it needs the missing device.
        for (const char* key : {"s", "m", "s", "m", "r"})
            ASSERT_TRUE(server.desktop().press(window, key, 0.3));
        ASSERT_TRUE(game.wait_frames(window)) << "still drawing frames";
        ASSERT_TRUE(server.desktop().press(window, "Escape", 0.5));
        EXPECT_EQ(game.wait_exit(), 0) << game.error_output();
        EXPECT_NE(file_text(game.settings()).find(" ABU\n"), std::string::npos)
            << "the settings were saved";
    }
}

}  // namespace

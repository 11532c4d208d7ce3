// The real game binary without a sound device: a silent game that says so in one line (none of
// the ALSA library's own), plays, takes its sound keys and saves as usual. (Without a display it
// fails at once: see game_binary_test.cpp.)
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
        const char* device;    // AUDIODEV, the device SDL's ALSA driver opens; null: none set
    };
    const Case cases[] = {
        {"a driver that does not exist", "no-such-driver", nullptr, nullptr},
        {"a disk output that cannot be created", "disk", "/nonexistent-folder/audio.raw", nullptr},
        // The ALSA library reports a card it cannot find on standard error by itself.
        {"an ALSA card that does not exist", "alsa", nullptr, "hw:99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game(server.desktop());
        ASSERT_TRUE(game.ready());
        game.env().set("SDL_AUDIODRIVER", c.driver);
        if (c.diskFile != nullptr) game.env().set("SDL_DISKAUDIOFILE", c.diskFile);
        if (c.device != nullptr) game.env().set("AUDIODEV", c.device);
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
        // One line with SDL's reason in brackets, said once, and nothing from ALSA.
        const std::string said = game.error_output();
        const std::string line =
            "Skyfloater: no sound device could be opened; playing without sound (SDL: ";
        const size_t at = said.find(line);
        EXPECT_NE(at, std::string::npos) << said;
        if (at != std::string::npos) {
            EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
            const size_t end = said.find('\n', at);
            EXPECT_GT(end, at + line.size() + 1) << "no reason: " << said;
            EXPECT_EQ(said[end - 1], ')') << said;
        }
        EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    }
}

}  // namespace

// The real game binary in a broken install: pictures or sounds missing or unreadable. The game
// plays on without them and says so once on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using harness::GameRun;

constexpr int NOBODY = 65534;

TEST(BrokenInstall, MissingOrUnreadablePicturesAndSoundsAreToldInOneLineAndTheGamePlaysOn) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    struct Case {
        const char* what;
        bool asNobody;                        // run as a player without root's rights
        const char* audioDriver;              // null: the harness's dummy device
        std::vector<const char*> gone;        // removed from the game folder's copy
        std::vector<const char*> unreadable;  // mode 0 there, for a player who is not root
        const char* expected;
    };
    const Case cases[] = {
        {"a picture and a sound missing",
         false,
         nullptr,
         {"see/stone.png", "hearm/pop.wav"},
         {},
         "Skyfloater: 1 picture (./see/stone.png) and 1 sound (./hearm/pop.wav) could not be "
         "loaded; playing on without them.\n"},
        {"the balloon template and the sound folder unreadable",
         true,
         nullptr,
         {},
         {"see/reddy2.png", "hearm"},
         "Skyfloater: 1 picture (./see/reddy2.png) and 29 sounds (first ./hearm/pop.wav) could "
         "not be loaded; playing on without them.\n"},
        // Without a sound device no sound is loaded, so none is missing.
        {"no sound device and no sound folder",
         false,
         "no-such-driver",
         {"see/stone.png", "hearm"},
         {},
         "Skyfloater: 1 picture (./see/stone.png) could not be loaded; playing on without it.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game(server.desktop());
        ASSERT_TRUE(game.ready());
        std::string home;
        if (c.asNobody) {
            home = harness::make_temp_folder("sf-home");
            ASSERT_FALSE(home.empty());
            ASSERT_EQ(chown(home.c_str(), NOBODY, NOBODY), 0);
            ASSERT_TRUE(game.run_as(NOBODY, NOBODY));
            game.env().unset("XDG_DATA_HOME").set("HOME", home);
        } else {
            // The folder's own copies, so that what is removed is never the build's.
            ASSERT_TRUE(harness::share_game_folder(game.folder().string()));
        }
        for (const char* name : {"see", "hearm"})
            ASSERT_FALSE(fs::is_symlink(game.folder() / name));
        if (c.audioDriver) game.env().set("SDL_AUDIODRIVER", c.audioDriver);
        for (const char* name : c.gone) ASSERT_GT(fs::remove_all(game.folder() / name), 0u) << name;
        for (const char* name : c.unreadable)
            fs::permissions(game.folder() / name, fs::perms::none);

        const unsigned long window = game.start_playing();
        ASSERT_NE(window, 0u) << game.error_output();
        // Told once at start-up, before the first frame.
        EXPECT_EQ(game.error_output(), c.expected);
        ASSERT_TRUE(server.desktop().press(window, "Escape", 0.5));
        EXPECT_EQ(game.wait_exit(), 0) << game.error_output();
        EXPECT_EQ(game.error_output(), c.expected) << "nothing more for the whole game";
        if (!home.empty()) fs::remove_all(home);
    }
}

}  // namespace

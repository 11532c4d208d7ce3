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
         "Skyfloater: the music (./hearm/theme.ogg) could not be loaded; playing on without "
         "it.\n"
         "Skyfloater: 1 picture (./see/reddy2.png) and 29 sounds (first ./hearm/pop.wav) could "
         "not be loaded; playing on without them.\n"},
        // Without a sound device no sound is loaded, so none is missing; the missing device
        // has its own line.
        {"no sound device and no sound folder",
         false,
         "no-such-driver",
         {"see/stone.png", "hearm"},
         {},
         "Skyfloater: no sound device could be opened; playing without sound (SDL: Audio target "
         "'no-such-driver' not available)\n"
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

// Files that are there but damaged count as files that are missing: a picture cut short, the
// music and the window icon cut inside their headers, and no font at all (fontconfig given a
// configuration that names no font folder). Each is told once at start-up, the game plays on,
// and the cut logo is not drawn as a black box over the intro.
TEST(BrokenInstall, DamagedFilesAndNoFontAreToldAndTheGamePlaysOn) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    GameRun game(server.desktop());
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(harness::share_game_folder(game.folder().string()));
    for (const auto& [name, size] : std::vector<std::pair<const char*, uintmax_t>>{
             {"see/logo.png", 0}, {"see/skyfloater.png", 60}, {"hearm/theme.ogg", 100}}) {
        const fs::path path = game.folder() / name;
        fs::resize_file(path, size != 0 ? size : fs::file_size(path) / 2);
    }
    const fs::path fonts = game.folder() / "fonts.conf";
    ASSERT_TRUE(harness::write_file(
        fonts.string(), "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                            (game.folder() / "cache").string() + "</cachedir></fontconfig>\n"));
    game.env().set("FONTCONFIG_FILE", fonts.string());

    const unsigned long window = game.start_playing();
    ASSERT_NE(window, 0u) << game.error_output();
    const std::string expected =
        "Skyfloater: the window icon (see/skyfloater.png) could not be loaded; the windows keep "
        "the desktop's own.\n"
        "Skyfloater: the music (./hearm/theme.ogg) could not be loaded; playing on without it.\n"
        "Skyfloater: no font for the texts (Arial, or one like it) could be found; playing on "
        "without any text.\n"
        "Skyfloater: 1 picture (./see/logo.png) could not be loaded; playing on without it.\n";
    EXPECT_EQ(game.error_output(), expected);
    // The intro's white sky where the logo would hang: no black box.
    const harness::Image intro = game.capture_until(
        window, [](const harness::Image& i) { return i.width == 640 && i.at(600, 10).r == 255; });
    ASSERT_EQ(intro.width, 640);
    EXPECT_EQ(intro.count({0, 0, 0}, {200, 40, 440, 180}), 0) << "a black box over the intro";
    ASSERT_TRUE(server.desktop().press(window, "Escape", 0.5));
    EXPECT_EQ(game.wait_exit(), 0) << game.error_output();
    EXPECT_EQ(game.error_output(), expected) << "nothing more for the whole game";
}

}  // namespace

// The real game binary on real X servers: its window as the server sees it, real key events,
// the close box, and full screen on a display that offers 640 x 480 and one that does not.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "shell/settings.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using harness::GameRun;
using harness::Image;

// Holds a key for half a second, as a player's press, so a frame sees it held even when
// software GL makes frames slow.
constexpr double PRESS_SECONDS = 0.5;

// The sky once the black loading frame has gone: white during the intro, or one of its pale
// tints dimmed by at most a tenth within the beat. The top right corner shows sky only.
void expect_sky(GameRun& game, unsigned long window) {
    ASSERT_TRUE(game.wait_frames(window)) << game.error_output();
    const Image shown = game.desktop().capture(window);
    ASSERT_FALSE(shown.empty());
    const harness::Rgb sky = shown.at(600, 20);
    for (int c : {sky.r, sky.g, sky.b}) {
        EXPECT_GE(c, 184) << sky.r << "," << sky.g << "," << sky.b;  // 205 * 0.9
        EXPECT_LE(c, 255);
    }
}

TEST(GameBinary, StartsInOneTitledWindowClearedToTheSkyAndEscapeEndsIt) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    GameRun game(server.desktop());
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(game.start());
    const unsigned long window = game.wait_window();
    ASSERT_NE(window, 0u) << game.error_output();

    int titled = 0;
    for (const harness::WindowInfo& w : server.desktop().windows())
        titled += w.title == harness::GAME_TITLE;
    EXPECT_EQ(titled, 1) << "one window with the game's title";
    const auto info = server.desktop().window(window);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 640);
    EXPECT_EQ(info->height, 480);
    // Centred on the 1024 x 768 screen.
    EXPECT_EQ(info->x, 192);
    EXPECT_EQ(info->y, 144);

    expect_sky(game, window);
    ASSERT_TRUE(server.desktop().press(window, "Escape", PRESS_SECONDS));
    EXPECT_EQ(game.wait_exit(), 0);
}

TEST(GameBinary, TheCloseBoxEndsTheGame) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    GameRun game(server.desktop());
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(game.start({"-w"}));
    const unsigned long window = game.wait_window();
    ASSERT_NE(window, 0u) << game.error_output();
    ASSERT_TRUE(server.desktop().close_box(window));
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_EQ(game.error_output(), "");
}

// Full screen on a display that offers 640 x 480 switches to that mode; 1280 x 720 offers no
// 640 x 480, so full screen keeps the desktop's own mode and shows the picture scaled by 1.5 to
// 960 x 720 between black bars, and the game plays on. Either way the desktop has its own mode
// back once the game ends.
TEST(GameBinary, FullScreenWithOrWithoutTheMode) {
    const struct {
        const char* screen;
        const char* option;
        int width, height;
        int scaledWidth;  // the picture's width between the bars; 0 where the mode is offered
    } cases[] = {
        {"640x480x24", "-F", 640, 480, 0},
        {"1280x720x24", "-f", 1280, 720, 960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        harness::XServer server(c.screen);
        ASSERT_TRUE(server.start());
        const auto before = server.desktop().size();
        GameRun game(server.desktop());
        ASSERT_TRUE(game.ready());
        ASSERT_TRUE(game.start({c.option}));
        const unsigned long window = game.wait_window();
        ASSERT_NE(window, 0u) << game.error_output();
        const auto info = server.desktop().window(window);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->x, 0);
        EXPECT_EQ(info->y, 0);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        // Task bars and window lists name it as they name the window.
        EXPECT_EQ(info->wmName, harness::GAME_TITLE);
        ASSERT_TRUE(game.wait_frames(window));

        if (c.scaledWidth != 0) {
            const Image first = server.desktop().capture(window);
            harness::expect_bars(first, c.scaledWidth);
            const Image later =
                game.capture_until(window, [&](const Image& i) { return !(i == first); });
            EXPECT_FALSE(later == first) << "the picture stands still";
            EXPECT_EQ(server.desktop().size(), before);  // the mode was never touched

            // A screenshot holds the game's own 640 x 480 picture, not the scaled one.
            ASSERT_TRUE(server.desktop().press(window, "F12", PRESS_SECONDS));
            const fs::path screens = game.folder() / "screens";
            Image shot;
            for (int i = 0; i < 100 && shot.empty(); ++i) {
                std::error_code ignored;
                if (fs::exists(screens))
                    for (const auto& entry : fs::directory_iterator(screens, ignored))
                        shot = harness::read_image_file(entry.path().string());
                if (shot.empty()) harness::pause_for(0.1);
            }
            ASSERT_FALSE(shot.empty()) << game.error_output();
            EXPECT_EQ(shot.width, 640);
            EXPECT_EQ(shot.height, 480);
            EXPECT_FALSE(shot.is(5, 5, {0, 0, 0}));  // sky in the corner: no bar in it
        }

        ASSERT_TRUE(server.desktop().press(window, "Escape", PRESS_SECONDS));
        EXPECT_EQ(game.wait_exit(), 0);
        EXPECT_EQ(server.desktop().size(), before);
        if (c.scaledWidth != 0) {
            EXPECT_EQ(game.error_output(), "");
        }
    }
}

// With a driver that gives no storage for a scaled picture and no 640 x 480 mode:
// full screen cannot open at all, and the game is played in its window.
TEST(GameBinary, FullScreenThatCannotOpenAtAllPlaysInTheWindow) {
    harness::XServer server("1280x720x24");
    ASSERT_TRUE(server.start());
    GameRun game(server.desktop());
    ASSERT_TRUE(game.ready());
    game.env().set("LD_PRELOAD", SF_REFUSE_RENDERBUFFERS);
    ASSERT_TRUE(game.start({"-f"}));
    // The full-screen window shows for a moment before the game finds it cannot scale.
    unsigned long window = 0;
    std::optional<harness::WindowInfo> info;
    for (int i = 0; i < 200 && game.running(); ++i) {
        window = game.wait_window();
        info = server.desktop().window(window);
        if (info && info->width != 1280) break;
        harness::pause_for(0.1);
    }
    ASSERT_TRUE(info) << game.error_output();
    EXPECT_EQ(info->title, harness::GAME_TITLE);
    EXPECT_EQ(info->width, 640);
    EXPECT_EQ(info->height, 480);
    EXPECT_EQ(info->x, 320);  // centred
    expect_sky(game, window);
    EXPECT_NE(
        game.error_output().find("A 640x480x32 screen could not be opened; playing in a window."),
        std::string::npos)
        << game.error_output();
    ASSERT_TRUE(server.desktop().press(window, "Escape", PRESS_SECONDS));
    EXPECT_EQ(game.wait_exit(), 0);
}

// The window may be resized and maximised; the picture follows, scaled to fit.
TEST(GameBinary, AResizedWindowShowsThePictureScaledToFit) {
    harness::XServer server("1280x720x24");
    ASSERT_TRUE(server.start());
    GameRun game(server.desktop());
    ASSERT_TRUE(game.ready());
    const unsigned long window = game.start_playing();
    ASSERT_NE(window, 0u) << game.error_output();
    // The window says it can be resized: no maximum size.
    EXPECT_EQ(server.desktop().size_hints(window).maxWidth, 0);
    const std::string id = std::to_string(window);
    ASSERT_EQ(server.desktop().tool({"xdotool", "windowmove", id, "0", "0"}).status, 0);
    ASSERT_EQ(server.desktop().tool({"xdotool", "windowsize", id, "1280", "720"}).status, 0);
    const Image scaled = game.capture_until(window, [](const Image& i) {
        return i.width == 1280 && i.is(5, 5, {0, 0, 0}) && !i.is(170, 10, {0, 0, 0});
    });
    harness::expect_bars(scaled, 960);
    ASSERT_TRUE(server.desktop().press(window, "Escape", PRESS_SECONDS));
    EXPECT_EQ(game.wait_exit(), 0) << game.error_output();
}

TEST(GameBinary, WithoutADisplayTheWindowFailsAndTheGameEnds) {
    // No DISPLAY at all, and an empty one.
    for (const bool unset : {true, false}) {
        SCOPED_TRACE(unset ? "no DISPLAY" : "an empty DISPLAY");
        GameRun game(harness::Desktop(""));
        ASSERT_TRUE(game.ready());
        if (unset)
            game.without_display();
        else
            game.env().set("DISPLAY", "");
        ASSERT_TRUE(game.start());
        EXPECT_EQ(game.wait_exit(), 1);  // ends by itself, failed: no invisible game left running
        // The line keeps SDL's own reason; the message box has the game's text alone.
        EXPECT_NE(game.error_output().find("A 640x480 window could not be opened! (SDL: "),
                  std::string::npos)
            << game.error_output();
    }
}

TEST(GameBinary, OpensItsWindowWithoutADataFolderAndWithBadOptions) {
    const std::string bare = harness::make_temp_folder("sf-nodata");
    ASSERT_FALSE(bare.empty());
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    {
        GameRun game(server.desktop());
        ASSERT_TRUE(game.ready());
        // Deep enough that no folder the game looks at lies outside the temporary tree.
        const fs::path copy = fs::path(bare) / "a/b/c/d/skyfloater";
        fs::create_directories(copy.parent_path());
        ASSERT_TRUE(fs::copy_file(game.program(), copy));
        ASSERT_TRUE(game.start_program(copy.string(), {"--nonsense", "-x", "-c"}));
        const unsigned long window = game.wait_window();
        EXPECT_NE(window, 0u) << game.error_output();
        if (window != 0) {
            ASSERT_TRUE(game.wait_frames(window)) << game.error_output();
            ASSERT_TRUE(server.desktop().press(window, "Escape", PRESS_SECONDS));
            EXPECT_EQ(game.wait_exit(), 0);
            // The settings went beside the program, not into a folder above it.
            EXPECT_TRUE(fs::exists(bare + "/a/b/c/d/balloon.sav"));
            EXPECT_FALSE(fs::exists(bare + "/a/balloon.sav"));
            EXPECT_FALSE(fs::exists(bare + "/balloon.sav"));
        }
    }
    std::error_code ignored;
    fs::remove_all(bare, ignored);
}

// An installed game's folder belongs to root and is read-only for its players. Played by an
// ordinary user, the game keeps the record, the colour and the screenshots in the user's own
// folder, taking over the record the game's folder kept; with nowhere to write, it says so at
// quit and still ends normally.
TEST(GameBinary, APlayerOfAReadOnlyGameFolderKeepsTheirFilesInTheirOwnFolder) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    GameRun game(server.desktop());
    ASSERT_TRUE(game.ready());
    const fs::path folder = game.folder();
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const std::string kept = "12.5 ABU\n" + check_line("12.5") + "\nFF8000\n";
    ASSERT_TRUE(harness::write_file(folder / "balloon.sav", kept));
    const std::string home = harness::make_temp_folder("sf-home");
    ASSERT_FALSE(home.empty());
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    // User 65534 with that home and no XDG_DATA_HOME.
    ASSERT_TRUE(game.run_as(65534, 65534));
    game.env().unset("XDG_DATA_HOME").set("HOME", home);

    unsigned long window = game.start_playing({"-c", "FF8000"});
    ASSERT_NE(window, 0u) << game.error_output();
    // The player reads the game's pictures: the intro's logo shows on its white sky (a game
    // that cannot open its pictures plays on without them).
    const auto logo = [](const harness::Image& shown) {
        return shown.width == 640 && shown.at(20, 20) == harness::Rgb{255, 255, 255} &&
               shown.count_other({{255, 255, 255}}, {150, 130, 480, 210}) > 5000;
    };
    EXPECT_TRUE(logo(game.capture_until(window, logo))) << "no logo";
    ASSERT_TRUE(server.desktop().press(window, "F12", PRESS_SECONDS));
    ASSERT_TRUE(server.desktop().press(window, "Escape", PRESS_SECONDS));
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_EQ(game.error_output(), "");

    const fs::path own = fs::path(home) / ".local/share/skyfloater";
    EXPECT_EQ(harness::read_file(own / "balloon.sav"),
              "12.5 ABU\n" + check_line("12.5") + "\n0080FF\n");
    int shots = 0;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(own / "screens", none))
        shots += entry.path().extension() == ".png";
    EXPECT_EQ(shots, 1);
    EXPECT_FALSE(fs::exists(folder / "screens"));
    EXPECT_EQ(harness::read_file(folder / "balloon.sav"), kept);

    // A home the player cannot write either: the record is lost, and the game says so.
    const std::string lockedHome = home + "/locked";
    ASSERT_TRUE(fs::create_directory(lockedHome));
    game.env().set("HOME", lockedHome);
    window = game.start_playing({"-c", "FF8000"});
    ASSERT_NE(window, 0u) << game.error_output();
    ASSERT_TRUE(server.desktop().press(window, "F12", PRESS_SECONDS));
    ASSERT_TRUE(server.desktop().press(window, "Escape", PRESS_SECONDS));
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_NE(game.error_output().find("the screenshot could not be saved in " + lockedHome +
                                       "/.local/share/skyfloater/screens/"),
              std::string::npos)
        << game.error_output();
    EXPECT_NE(game.error_output().find("could not be saved to " + lockedHome +
                                       "/.local/share/skyfloater/balloon.sav"),
              std::string::npos)
        << game.error_output();
    fs::remove_all(home, none);
}

}  // namespace

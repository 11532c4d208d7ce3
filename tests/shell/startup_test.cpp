/*
 * Checks the steps that ready the game for play: loading the text font, registering picture
 * codecs, finding the data folder, reacting to window events and choosing the sky colour. The
 * tests drive the real functions and read the results back from the global game state, the text
 * and image engines, or the process's working directory. Because that state outlives a single
 * test, those using the game state clear it first, and the folder tests put the working directory
 * back.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <thread>

#include "display/canvas.h"
#include "display/image_codec.h"
#include "display/text.h"
#include "platform/events.h"
#include "platform/video.h"
#include "shell/game_loop.h"
#include "system/clock.h"
#include "system/files.h"
#include "system/program.h"
#include "system/random.h"
#include "tests/support/desktop.h"
#include "tests/support/x_session.h"
#include "windows/windows.h"
#include "world/game_state.h"

namespace {

// Every text uses Arial at 3% of the screen height: it measures like Arial loaded at that size
// and unlike the text engine's default face.
TEST(HudFont, IsArialAtThreePercentOfTheScreenHeight) {
    // Expected sizes are whole pixels: 480 * 0.03 = 14.4 gives 14, 768 * 0.03 = 23.04 gives 23,
    // and 1200 * 0.03 gives 36.
    struct Case {
        int screenHeight, pixels;
    };
    for (const Case c : {Case{480, 14}, Case{768, 23}, Case{1200, 36}}) {
        clear_game_state();
        init_drawing();
        init_fonts();
        game.screenHeight = c.screenHeight;
        load_hud_font();
        ASSERT_NE(game.hudFont, 0) << c.screenHeight;
        const int reference = load_font(1, "Arial", c.pixels);
        ASSERT_NE(reference, 0);
        const char* sample = "Survived 123.4 ABU";
        ASSERT_EQ(begin_drawing(memory_canvas(640, 480, CANVAS_RGB)), 1);
        // The default face is measured too, so that a font that failed to take effect and fell
        // back to it is told apart from Arial.
        set_canvas_font(0);
        const int defaultWidth = text_width(sample);
        set_canvas_font(reference);
        const int width = text_width(sample), height = text_height(sample);
        set_canvas_font(game.hudFont);
        EXPECT_EQ(text_width(sample), width) << c.screenHeight;
        EXPECT_EQ(text_height(sample), height) << c.screenHeight;
        EXPECT_NE(text_width(sample), defaultWidth) << c.screenHeight;
        end_drawing();
        // Number 1 is loaded again at another size in the next round, so it is released here.
        free_font(1);
    }
}

// Sprite files may be BMP or PNG: the start-up's codecs open both (the game's own balloon and
// the display tests' BMP pictures) and write screenshots as PNG.
TEST(ImageCodecs, StartUpOpensBmpAndPngSpritesAndWritesPng) {
    init_image_decoding();
    register_image_codecs();
    const std::string source = SF_SOURCE_DIR;
    for (const std::string& file :
         {source + "/game/see/reddy2.png", source + "/tests/display/fixtures/picture24.bmp",
          source + "/tests/display/fixtures/picture8rle.bmp"}) {
        std::ifstream in(file, std::ios::binary);
        // The empty braces make the end-of-stream iterator. A file that could not be opened yields
        // no bytes, which the next check reports by name.
        const std::vector<uint8_t> data(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(data.empty()) << file;
        EXPECT_EQ(open_image_data(data.data(), data.size()), 1) << file;
        EXPECT_GT(image_width(), 0) << file;
        close_image();
    }
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/sf-codecs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shot = std::string(folder) + "/shot.png";
    // Four pixels of three bytes with no padding: two rows of 2 * 3 = 6 bytes, the 6 passed to
    // save_image.
    const uint8_t pixels[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    EXPECT_EQ(save_image(shot.c_str(), pixels, PNG_FORMAT_TAG, 2, 2, 6, 24, 0, 7, 24), 1);
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> written(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(open_image_data(written.data(), written.size()), 1);
    close_image();
    std::remove(shot.c_str());
    // rmdir removes only an empty folder, so the picture has to be deleted first.
    rmdir(folder);
}

// Gives each test an empty temporary tree in which to lay out folders. The working directory
// belongs to the whole process and move_to_data_folder changes it, so it is saved before the test
// and restored after.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(start, sizeof start), nullptr);
        char pattern[] = "/tmp/sf-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // Goes back before deleting, as the test usually ends inside the tree that is about to be
        // removed.
        ASSERT_EQ(chdir(start), 0);
        ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
    }
    // Creates missing parents as well. A failed ASSERT here leaves only this helper; the calling
    // test carries on with the failure recorded.
    void make(const std::string& relative) {
        ASSERT_EQ(std::system(("mkdir -p '" + root + "/" + relative + "'").c_str()), 0);
    }
    static std::string here() {
        char buffer[4096];
        return getcwd(buffer, sizeof buffer) ? buffer : "";
    }
    char start[4096];
    std::string root;
};

TEST_F(DataFolder, TheProgramsOwnFolderWhenItHoldsTheData) {
    make("game/see");
    // Only the folders exist; no skyfloater file is created, so the path serves purely as text
    // from which the folder is worked out.
    move_to_data_folder(root + "/game/skyfloater");
    EXPECT_EQ(here(), root + "/game");
}

TEST_F(DataFolder, ThreeLevelsUpFromABundledProgram) {
    make("game/see");
    make("game/Sky.app/Contents/MacOS");
    // From MacOS the three levels are Contents, Sky.app and game, and game holds see.
    move_to_data_folder(root + "/game/Sky.app/Contents/MacOS/skyfloater");
    EXPECT_EQ(here(), root + "/game");
}

TEST_F(DataFolder, OneMoreLevelUpWhenTheDataIsNotThreeLevelsUp) {
    make("see");
    make("game/a/b/c");
    // Three levels up from c is game, which has no see here; the fourth is root, which does.
    move_to_data_folder(root + "/game/a/b/c/skyfloater");
    EXPECT_EQ(here(), root);
}

TEST_F(DataFolder, TheProgramsOwnFolderWhenNoFolderHoldsTheData) {
    make("game/a/b/c");
    // With no see anywhere in the tree, the search ends in the program's own folder and not at the
    // last place tried.
    move_to_data_folder(root + "/game/a/b/c/skyfloater");
    EXPECT_EQ(here(), root + "/game/a/b/c");
}

// The desktop's quit request comes as a menu command and is left unanswered; the window's close
// box ends the game.
TEST(WindowEvents, OnlyTheCloseBoxEndsTheGame) {
    REQUIRE_X_DISPLAY();
    clear_game_state();
    init_event_queue();
    init_windows();
    ASSERT_NE(open_window(0, 0, 0, 200, 100, "events", 0x1060), 0);
    pump_window_events();
    post_host_quit_request();
    pump_window_events();
    EXPECT_EQ(game.quitRequested, 0) << "the desktop's quit request ended the game";

    ASSERT_TRUE(
        harness::Desktop::from_environment().close_box(host_window_system_id(window_handle(0))));
    // The close request comes through the desktop at no fixed moment, so events are pumped every
    // 20 ms until the flag is set, instead of once as above.
    EXPECT_TRUE(harness::pump_until(
        [] {
            pump_window_events();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        },
        [] { return game.quitRequested == 1; }));
    end_windows();
}

TEST(Sky, WhiteDuringTheIntroElseTheTintsDimmedWithinTheBeat) {
    clear_game_state();
    game.skyTint1 = game.skyTint2 = game.skyTint3 = 255;
    game.intro = 1;
    // A phase that would dim the tints outside the intro, so white here shows that the intro
    // overrides the beat.
    game.beatPhase = 0.7f;
    EXPECT_EQ(sky_colour(), 0xFFFFFF);
    game.intro = 0;
    game.beatPhase = 0.0f;
    EXPECT_EQ(sky_colour(), 0xFFFFFF);
    game.beatPhase = 0.5f;  // 255 * 0.95 = 242.25
    // 242.25 is cut to 242, which is 0xF2 in each of the three bytes.
    EXPECT_EQ(sky_colour(), 0xF2F2F2);
    game.skyTint1 = 205;  // the first tint is the low byte
    // Phase 0 leaves the tints undimmed, so the unequal first tint shows the byte order alone: 205
    // is 0xCD, giving 0xFFFFCD.
    game.beatPhase = 0.0f;
    EXPECT_EQ(sky_colour(), 205 + 255 * 256 + 255 * 65536);
}

}  // namespace

// The real game from its start to the end of a run and a restart: the balloon, painted in a
// colour nothing else in the game uses, is held down at the bottom of the view with real X key
// events, where the level's stop sign and the ground kinds behind it hit it until its health
// runs out. Then the balloon is gone while the result message shows, and R brings it back in a
// new run's intro.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace {

// The colour given with "-c" (blue, green, red as the option reads it): lit side (18, 254, 60).
constexpr const char* BALLOON_OPTION = "3CFE12";
constexpr int LIT_R = 0x12, LIT_G = 0xFE, LIT_B = 0x3C;

struct Frame {
    std::vector<unsigned char> rgb;  // 640 x 480, 3 bytes a pixel
    bool ok() const { return rgb.size() == 640u * 480u * 3u; }
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * 640 + x) * 3]; }
};

class GameOver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "Xvfb could not be started";
        folder = game_folder::make("sf-gameover");
        ASSERT_FALSE(folder.empty());
    }

    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        game_folder::remove(folder);
    }

    void launch(const std::vector<std::string>& args) {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            setenv("DISPLAY", server.display().c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv{const_cast<char*>("./skyfloater")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv("./skyfloater", argv.data());
            _exit(127);
        }
    }

    std::string wait_for_window() {
        for (int i = 0; i < 100; ++i) {
            std::string found = xtest::run(server.env() + "xdotool search --onlyvisible --pid " +
                                           std::to_string(pid) + " 2>/dev/null");
            if (!found.empty()) return found.substr(0, found.find('\n'));
            usleep(100000);
        }
        return "";
    }

    Frame capture() const {
        const std::string raw =
            xtest::run(server.env() + "import -window " + window + " -depth 8 rgb:- 2>/dev/null");
        return Frame{std::vector<unsigned char>(raw.begin(), raw.end())};
    }

    // Pixels of the balloon's lit colour (a little tolerance for the texture's filtering).
    static int balloon_pixels(const Frame& f) {
        int n = 0;
        for (size_t i = 0; i + 2 < f.rgb.size(); i += 3)
            n += std::abs(f.rgb[i] - LIT_R) < 8 && std::abs(f.rgb[i + 1] - LIT_G) < 8 &&
                 std::abs(f.rgb[i + 2] - LIT_B) < 8;
        return n;
    }

    // The centre message box: a white box two thirds down the view, framed in black.
    static bool message_box(const Frame& f) {
        const unsigned char* inside = f.at(320, 318);
        const unsigned char* frame = f.at(320, 315);
        return inside[0] == 255 && inside[1] == 255 && inside[2] == 255 && frame[0] == 0 &&
               frame[1] == 0 && frame[2] == 0;
    }

    static bool white_sky(const Frame& f) {
        const unsigned char* p = f.at(600, 10);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }

    void keys(const std::string& xdotoolArgs) {
        ASSERT_EQ(xtest::status(server.env() + "xdotool " + xdotoolArgs), 0);
    }

    bool alive() {
        int status;
        return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
    }

    xtest::XServer server{"1024x768x24"};
    std::string folder;
    std::string window;
    pid_t pid = -1;
};

TEST_F(GameOver, HitsEndTheRunAndRStartsANewOne) {
    launch({"-w", "-c", BALLOON_OPTION});
    window = wait_for_window();
    ASSERT_FALSE(window.empty()) << "no game window";
    keys("windowfocus --sync " + window);

    // The intro: white sky, the balloon hanging in it.
    Frame f = capture();
    for (int i = 0; i < 100 && !(f.ok() && white_sky(f) && balloon_pixels(f) > 200); ++i) {
        usleep(100000);
        f = capture();
    }
    ASSERT_TRUE(f.ok() && white_sky(f)) << "the intro's white sky";
    ASSERT_GT(balloon_pixels(f), 200) << "the balloon in its colour";

    // Down and Right held for the whole run: the balloon sits in the bottom right corner of
    // its limits, where the ground kinds come up.
    keys("keydown Down keydown Right");
    bool over = false;
    int goneFrames = 0;
    for (int i = 0; i < 250 && !over && alive(); ++i) {  // up to about two minutes
        usleep(400000);
        f = capture();
        if (!f.ok()) continue;
        goneFrames = balloon_pixels(f) == 0 && !white_sky(f) ? goneFrames + 1 : 0;
        over = goneFrames >= 3 && message_box(f);
    }
    keys("keyup Down keyup Right");
    ASSERT_TRUE(alive()) << "the game ended by itself";
    ASSERT_TRUE(over) << "the run did not end with the balloon gone and the result shown";

    // R: a new run, with its intro and the balloon back.
    keys("windowfocus --sync " + window + " keydown r sleep 0.15 keyup r");
    bool restarted = false;
    for (int i = 0; i < 50 && !restarted; ++i) {
        usleep(100000);
        f = capture();
        restarted = f.ok() && white_sky(f) && balloon_pixels(f) > 200;
    }
    EXPECT_TRUE(restarted) << "R did not start a new run";

    keys("windowfocus --sync " + window + " keydown Escape sleep 0.15 keyup Escape");
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
}

}  // namespace

// The real game binary on real X servers: its window as the server sees it, real key events,
// the close box, and full screen on a display that offers 640 x 480 and one that does not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "tests/support/game_folder.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace {

class GameBinary : public ::testing::Test {
protected:
    // A game folder of the test's own (a copy of the program beside links to the build's
    // pictures and sounds), so that the settings the game writes at quit stay out of the build.
    void SetUp() override {
        folder = game_folder::make("sf-game");
        ASSERT_FALSE(folder.empty());
        game = folder + "/skyfloater";
    }

    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!stderrPath.empty()) unlink(stderrPath.c_str());
        game_folder::remove(folder);
    }

    // Starts the game on the server with the arguments; its standard error goes to a file.
    void launch(const xtest::XServer& server, const std::vector<std::string>& args) {
        launch_program(server, game, args);
    }

    void launch_program(const xtest::XServer& server, const std::string& program,
                        const std::vector<std::string>& args) {
        launch_with_display(server.display(), program, args);
    }

    // An empty display text starts the game with no DISPLAY at all.
    void launch_with_display(const std::string& display, const std::string& program,
                             const std::vector<std::string>& args) {
        char pattern[] = "/tmp/sf-game-stderr-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        stderrPath = pattern;
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(fd, 2);
            if (display.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", display.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fd);
    }

    // The visible X window of the game, or an empty text when none shows within ten seconds.
    std::string wait_for_window(const xtest::XServer& server) {
        for (int i = 0; i < 100; ++i) {
            std::string found = xtest::run(server.env() + "xdotool search --onlyvisible --pid " +
                                           std::to_string(pid) + " 2>/dev/null");
            if (!found.empty()) return found.substr(0, found.find('\n'));
            if (ended()) return "";
            usleep(100000);
        }
        return "";
    }

    bool ended() {
        if (pid <= 0) return true;
        int status;
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        exitStatus = status;
        pid = -1;
        return true;
    }

    // The exit code, or -1 when the game did not end by itself within ten seconds.
    int wait_for_exit() {
        for (int i = 0; i < 200 && !ended(); ++i) usleep(50000);
        if (!ended()) return -1;
        return WIFEXITED(exitStatus) ? WEXITSTATUS(exitStatus) : 128 + WTERMSIG(exitStatus);
    }

    // Holds the key for half a second, as a player's press, so a frame sees it held even when
    // software GL makes frames slow.
    static void press(const xtest::XServer& server, const std::string& window,
                      const std::string& key) {
        ASSERT_EQ(xtest::status(server.env() + "xdotool windowfocus --sync " + window +
                                " keydown " + key + " sleep 0.5 keyup " + key),
                  0);
    }

    // Waits until the frame loop runs: the top right corner no longer shows the black frame of
    // the loading time. Keys pressed while loading are never seen held.
    static bool wait_for_sky(const xtest::XServer& server, const std::string& window, int* r,
                             int* g, int* b, std::string* pixel) {
        for (int i = 0; i < 100; ++i) {
            *pixel = xtest::run(server.env() + "import -window " + window +
                                " -crop 1x1+600+20 -depth 8 txt:- | tail -1");
            size_t open = pixel->find('(');
            if (open != std::string::npos &&
                std::sscanf(pixel->c_str() + open, "(%d,%d,%d", r, g, b) == 3 && *r + *g + *b > 0)
                return true;
            usleep(50000);
        }
        return false;
    }

    std::string error_output() const {
        std::ifstream in(stderrPath);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static std::string desktop_size(const xtest::XServer& server) {
        return xtest::run(server.env() + "xrandr | grep -o 'current [0-9]* x [0-9]*'");
    }

    std::string folder;
    std::string game;
    pid_t pid = -1;
    int exitStatus = 0;
    std::string stderrPath;
};

TEST_F(GameBinary, StartsInOneTitledWindowClearedToTheSkyAndEscapeEndsIt) {
    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    launch(server, {});
    std::string window = wait_for_window(server);
    ASSERT_FALSE(window.empty()) << error_output();

    std::string tree = xtest::run(server.env() + "xwininfo -root -tree");
    const std::string title = "\"Skyfloater: Shift-F for Fullscreen\"";
    size_t first = tree.find(title);
    ASSERT_NE(first, std::string::npos) << tree;
    EXPECT_EQ(tree.find(title, first + 1), std::string::npos) << "more than one window";
    std::string info = xtest::run(server.env() + "xwininfo -id " + window);
    EXPECT_NE(info.find("Width: 640"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 480"), std::string::npos) << info;
    // Centred on the 1024 x 768 screen.
    EXPECT_NE(info.find("Absolute upper-left X:  192\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  144\n"), std::string::npos) << info;

    // The sky, once the black loading frame has gone: white during the intro, or one of its
    // pale tints dimmed by at most a tenth within the beat. The top right corner shows sky only.
    std::string pixel;
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(wait_for_sky(server, window, &r, &g, &b, &pixel)) << pixel;
    for (int c : {r, g, b}) {
        EXPECT_GE(c, 184) << pixel;  // 205 * 0.9
        EXPECT_LE(c, 255) << pixel;
    }

    press(server, window, "Escape");
    EXPECT_EQ(wait_for_exit(), 0);
}

TEST_F(GameBinary, TheCloseBoxEndsTheGame) {
    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    launch(server, {"-w"});
    std::string window = wait_for_window(server);
    ASSERT_FALSE(window.empty()) << error_output();
    ASSERT_EQ(xtest::status(server.env() + SF_X_CLOSE_TOOL + " " + window), 0);
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(error_output(), "");
}

TEST_F(GameBinary, FullScreenOnADisplayThatOffersTheMode) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.start());
    std::string before = desktop_size(server);
    launch(server, {"-F"});
    std::string window = wait_for_window(server);
    ASSERT_FALSE(window.empty()) << error_output();
    std::string info = xtest::run(server.env() + "xwininfo -id " + window);
    EXPECT_NE(info.find("Absolute upper-left X:  0"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  0"), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 640"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 480"), std::string::npos) << info;
    // Task bars and window lists name it as they name the window.
    EXPECT_EQ(xtest::run(server.env() + "xprop -id " + window + " WM_NAME"),
              "WM_NAME(STRING) = \"Skyfloater: Shift-F for Fullscreen\"\n");
    std::string pixel;
    int r, g, b;
    ASSERT_TRUE(wait_for_sky(server, window, &r, &g, &b, &pixel)) << pixel;

    press(server, window, "Escape");
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(desktop_size(server), before);
}

TEST_F(GameBinary, FullScreenWithoutTheModeFailsAndLeavesTheDisplayAsItWas) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.start());
    std::string before = desktop_size(server);
    launch(server, {"-f"});

    // The failure is shown in a box titled "Skyfloater" (and written to standard error);
    // Return presses its OK button and the game ends.
    std::string box;
    for (int i = 0; i < 100 && box.empty() && !ended(); ++i) {
        box = xtest::run(server.env() +
                         "xwininfo -root -tree | grep '\"Skyfloater\":' | awk '{print $1}'");
        if (box.empty()) usleep(100000);
    }
    ASSERT_FALSE(box.empty()) << error_output();
    box = box.substr(0, box.find('\n'));
    EXPECT_NE(error_output().find("A 640x480x32 screen could not be opened!"), std::string::npos)
        << error_output();
    EXPECT_EQ(desktop_size(server), before);  // the mode was never touched
    for (int i = 0; i < 20 && !ended(); ++i)
        xtest::status(server.env() + "xdotool windowfocus --sync " + box +
                      " key Return 2>/dev/null; sleep 0.2");
    EXPECT_EQ(wait_for_exit(), 1);  // a game that could not start has failed
    EXPECT_EQ(desktop_size(server), before);
    EXPECT_EQ(xtest::run(server.env() + "xwininfo -root -tree").find("skyfloater"),
              std::string::npos);
}

TEST_F(GameBinary, WithoutADisplayTheWindowFailsAndTheGameEnds) {
    launch_with_display("", game, {});
    EXPECT_EQ(wait_for_exit(), 1);  // ends by itself, failed: no invisible game left running
    EXPECT_NE(error_output().find("A 640x480 window could not be opened!"), std::string::npos)
        << error_output();
}

TEST_F(GameBinary, TheInstalledFolderIsAPlayableGame) {
    char pattern[] = "/tmp/sf-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string prefix = pattern;
    ASSERT_EQ(
        xtest::status("cmake --install '" SF_BUILD_DIR "' --prefix '" + prefix + "' >/dev/null"),
        0);
    std::string installed = prefix + "/games/skyfloater";
    EXPECT_EQ(access((installed + "/skyfloater").c_str(), X_OK), 0);
    EXPECT_EQ(access((installed + "/see/reddy2.png").c_str(), R_OK), 0);
    EXPECT_EQ(access((installed + "/hearm").c_str(), R_OK), 0);

    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    launch_program(server, installed + "/skyfloater", {});
    std::string window = wait_for_window(server);
    ASSERT_FALSE(window.empty()) << error_output();
    std::string pixel;
    int r, g, b;
    ASSERT_TRUE(wait_for_sky(server, window, &r, &g, &b, &pixel)) << pixel;
    press(server, window, "Escape");
    EXPECT_EQ(wait_for_exit(), 0);
    // It found its data beside itself and kept its settings there.
    EXPECT_EQ(access((installed + "/balloon.sav").c_str(), F_OK), 0);
    xtest::status("rm -rf '" + prefix + "'");
}

TEST_F(GameBinary, OpensItsWindowWithoutADataFolderAndWithBadOptions) {
    char pattern[] = "/tmp/sf-nodata-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string bare = pattern;
    // Deep enough that no folder the game looks at lies outside the temporary tree.
    std::string copy = bare + "/a/b/c/d/skyfloater";
    ASSERT_EQ(xtest::status("mkdir -p '" + bare + "/a/b/c/d' && cp '" + game + "' '" + copy + "'"),
              0);

    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    launch_program(server, copy, {"--nonsense", "-x", "-c"});
    std::string window = wait_for_window(server);
    EXPECT_FALSE(window.empty()) << error_output();
    if (!window.empty()) {
        std::string pixel;
        int r, g, b;
        ASSERT_TRUE(wait_for_sky(server, window, &r, &g, &b, &pixel)) << pixel;
        press(server, window, "Escape");
        EXPECT_EQ(wait_for_exit(), 0);
        // The settings went beside the program, not into a folder above it.
        EXPECT_EQ(access((bare + "/a/b/c/d/balloon.sav").c_str(), F_OK), 0);
        EXPECT_NE(access((bare + "/a/balloon.sav").c_str(), F_OK), 0);
        EXPECT_NE(access((bare + "/balloon.sav").c_str(), F_OK), 0);
    }
    xtest::status("rm -rf '" + bare + "'");
}

// An installed game's folder belongs to root and is read-only for its players. Played by an
// ordinary user, the game keeps the record, the colour and the screenshots in the user's own
// folder, taking over the record the game's folder kept; with nowhere to write, it says so at
// quit and still ends normally.
TEST_F(GameBinary, APlayerOfAReadOnlyGameFolderKeepsTheirFilesInTheirOwnFolder) {
    namespace fs = std::filesystem;
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const std::string kept = "12.5 ABU\n" + check_line("12.5") + "\nFF8000\n";
    { std::ofstream(folder + "/balloon.sav", std::ios::binary) << kept; }
    char pattern[] = "/tmp/sf-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    // Runs the game as user 65534 with that home and no XDG_DATA_HOME.
    auto launch_as_player = [&](const xtest::XServer& server, const std::string& playerHome) {
        launch_program(server, "/usr/bin/env",
                       {"-u", "XDG_DATA_HOME", "HOME=" + playerHome, "setpriv", "--reuid=65534",
                        "--regid=65534", "--clear-groups", game, "-c", "FF8000"});
    };

    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    launch_as_player(server, home);
    std::string window = wait_for_window(server);
    ASSERT_FALSE(window.empty()) << error_output();
    std::string pixel;
    int r, g, b;
    ASSERT_TRUE(wait_for_sky(server, window, &r, &g, &b, &pixel)) << pixel;
    press(server, window, "F12");
    press(server, window, "Escape");
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(error_output(), "");

    const fs::path own = fs::path(home) / ".local/share/skyfloater";
    std::ifstream saved(own / "balloon.sav", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(saved), {}};
    EXPECT_EQ(text, "12.5 ABU\n" + check_line("12.5") + "\n0080FF\n");
    int shots = 0;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(own / "screens", none))
        shots += entry.path().extension() == ".png";
    EXPECT_EQ(shots, 1);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "screens"));
    std::ifstream original(folder + "/balloon.sav", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(original), {}), kept);

    // A home the player cannot write either: the record is lost, and the game says so.
    const std::string lockedHome = home + "/locked";
    ASSERT_EQ(mkdir(lockedHome.c_str(), 0755), 0);
    launch_as_player(server, lockedHome);
    window = wait_for_window(server);
    ASSERT_FALSE(window.empty()) << error_output();
    ASSERT_TRUE(wait_for_sky(server, window, &r, &g, &b, &pixel)) << pixel;
    press(server, window, "Escape");
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_NE(error_output().find("could not be saved"), std::string::npos) << error_output();
    EXPECT_NE(error_output().find(lockedHome + "/.local/share/skyfloater/balloon.sav"),
              std::string::npos)
        << error_output();
    xtest::status("rm -rf '" + home + "'");
}

}  // namespace

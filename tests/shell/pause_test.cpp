// Pause on the real game binary, seen from outside on a private X server: P pauses and
// resumes, losing the focus pauses, and a hidden window holds the run. A held run shows one
// still picture with the pause box and does not move on, however long it is held.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/game_folder.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace {

class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "Xvfb did not start";
        // No key repeat: a held P must reach the game as one press and one release.
        ASSERT_EQ(xtest::status(server.env() + "xset r off"), 0);
        folder = game_folder::make("sf-pause");
        ASSERT_FALSE(folder.empty());
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stderr)) _exit(127);
            setenv("DISPLAY", server.display().c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string program = folder + "/skyfloater";
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && window.empty(); ++i) {
            ASSERT_TRUE(running()) << "the game ended at start-up";
            const std::string found =
                xtest::run(server.env() + "xdotool search --onlyvisible --pid " +
                           std::to_string(pid) + " 2>/dev/null");
            if (!found.empty()) window = found.substr(0, found.find('\n'));
            usleep(100000);
        }
        ASSERT_FALSE(window.empty()) << "the game showed no window";
        root = xtest::run(server.env() +
                          "xwininfo -root | sed -n 's/.*Window id: \\([^ ]*\\).*/\\1/p'");
        root = root.substr(0, root.find('\n'));
    }

    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        game_folder::remove(folder);
    }

    bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    // The window's pixels as a binary PPM; empty when it cannot be read (hidden).
    std::string picture() const {
        return xtest::run(server.env() + "import -window " + window +
                          " -depth 8 ppm:- 2>/dev/null");
    }

    // A key held across a few frames, so that the game sees it held and then released.
    void tap(const std::string& key) const {
        xtest::status(server.env() + "xdotool windowfocus --sync " + window + " keydown " + key +
                      " sleep 0.3 keyup " + key);
    }

    // True when two pictures taken a second apart are the same, pixel for pixel. In play the
    // sky changes colour every half second and the view scrolls, so only a held run passes.
    bool stands_still() const {
        const std::string first = picture();
        usleep(1200000);
        return !first.empty() && picture() == first;
    }

    // Waits (about 20 s at most) for the centre box with dark text, two thirds down the
    // screen.
    bool shows_pause_box() const {
        for (int i = 0; i < 100; ++i, usleep(200000))
            if (has_centre_box(picture())) return true;
        return false;
    }

    static bool has_centre_box(const std::string& ppm) {
        int width = 0, height = 0, maxValue = 0, used = 0;
        if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &used) != 3 ||
            width != 640 || height != 480)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + used + 1);
        int white = 0, dark = 0;
        for (int y = 318; y < 336; ++y)
            for (int x = 270; x < 370; ++x) {
                const unsigned char* q = p + (y * width + x) * 3;
                white += q[0] == 255 && q[1] == 255 && q[2] == 255;
                dark += q[0] < 128 && q[1] < 128 && q[2] < 128;
            }
        return white > 600 && dark > 60;
    }

    // Waits (about 20 s at most) until the picture changes: the run moves.
    bool moves() const {
        for (int i = 0; i < 20; ++i)
            if (!stands_still()) return true;
        return false;
    }

    xtest::XServer server{"1024x768x24"};
    std::string folder, window, root;
    pid_t pid = -1;
};

}  // namespace

TEST_F(Pause, PFocusLossAndHidingHoldTheRunUntilPResumesIt) {
    ASSERT_TRUE(moves()) << "the intro scrolls";

    // P pauses: the picture stands still with the pause box, and P again lets the run go on.
    tap("p");
    ASSERT_TRUE(shows_pause_box());
    EXPECT_TRUE(stands_still()) << "a paused run does not move";
    tap("p");
    EXPECT_TRUE(moves()) << "P resumes";

    ASSERT_FALSE(root.empty());
    // Losing the keyboard focus pauses; getting it back does not resume, P does.
    xtest::status(server.env() + "xdotool windowfocus --sync " + root);
    ASSERT_TRUE(shows_pause_box()) << "losing the focus pauses";
    EXPECT_TRUE(stands_still()) << "losing the focus pauses";
    const std::string held = picture();

    // Hidden for a while, the run does not move on: shown again, it shows the same picture.
    xtest::status(server.env() + "xdotool windowunmap --sync " + window);
    usleep(1500000);
    ASSERT_TRUE(running());
    xtest::status(server.env() + "xdotool windowmap --sync " + window);
    bool same = false;
    for (int i = 0; i < 50 && !same; ++i, usleep(100000)) same = picture() == held;
    EXPECT_TRUE(same) << "the picture after the window came back is the one it was hidden with";

    tap("p");
    EXPECT_TRUE(moves()) << "P resumes after the window came back";
    ASSERT_TRUE(running());
}

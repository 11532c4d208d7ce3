// The real game binary on a private X server, seen from outside: screenshots of its window
// during the intro and after the view has started to scroll, and real X key events steering
// the balloon.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A screenshot of a window as plain pixels.
struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }

    // Pixels of exactly one colour within a rectangle, and the mean position of those.
    int count(Rgb c, int x0, int y0, int x1, int y1, double* meanX = nullptr,
              double* meanY = nullptr) const {
        int n = 0;
        double sx = 0, sy = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) == c) ++n, sx += x, sy += y;
        if (meanX) *meanX = n ? sx / n : -1;
        if (meanY) *meanY = n ? sy / n : -1;
        return n;
    }
};

// The balloon template's lit red, shown as it is while no colour was chosen.
constexpr Rgb BALLOON_RED{255, 0, 0};
constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb GROUND{0xE0, 0xF0, 0xFF};  // colour value 0xFFF0E0

class WorldView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "Xvfb did not start";
        folder = game_folder::make("sf-view");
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
            const std::string found =
                xtest::run(server.env() + "xdotool search --onlyvisible --pid " +
                           std::to_string(pid) + " 2>/dev/null");
            if (!found.empty()) window = found.substr(0, found.find('\n'));
            usleep(100000);
        }
        ASSERT_FALSE(window.empty()) << "the game showed no window";
    }

    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        game_folder::remove(folder);
    }

    Shot screenshot() const {
        Shot s;
        const std::string ppm =
            xtest::run(server.env() + "import -window " + window + " -depth 8 ppm:-");
        int maxValue = 0, used = 0;
        if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &s.width, &s.height, &maxValue, &used) != 3 ||
            maxValue != 255)
            return Shot{};
        const size_t start = static_cast<size_t>(used) + 1;
        if (ppm.size() < start + static_cast<size_t>(s.width * s.height * 3)) return Shot{};
        for (int i = 0; i < s.width * s.height; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + i * 3);
            s.pixels.push_back({p[0], p[1], p[2]});
        }
        return s;
    }

    // Screenshots until one satisfies the condition or about 20 s have passed.
    template <class Condition>
    Shot wait_for(Condition condition) const {
        Shot s;
        for (int i = 0; i < 100; ++i) {
            s = screenshot();
            if (s.width == 640 && condition(s)) return s;
            usleep(200000);
        }
        return s;
    }

    void hold(const std::string& key, bool down) const {
        xtest::status(server.env() + "xdotool windowfocus --sync " + window +
                      (down ? " keydown " : " keyup ") + key);
    }

    xtest::XServer server{"1024x768x24"};
    std::string folder;
    std::string window;
    pid_t pid = -1;
};

TEST_F(WorldView, IntroThenScrollingWorldAndSteeringByKeys) {
    // The intro: a white sky with the logo, the stander and the balloon on its string.
    const Shot intro = wait_for([](const Shot& s) { return s.at(20, 20) == WHITE; });
    ASSERT_EQ(intro.width, 640);
    ASSERT_EQ(intro.height, 480);
    double bx = 0, by = 0;
    EXPECT_GT(intro.count(BALLOON_RED, 0, 0, 640, 480, &bx, &by), 200);
    // Balloon held at world x 700, shown at 500 while the view starts at 200.
    EXPECT_NEAR(bx, 500 + 32, 12);
    EXPECT_NEAR(by, 480 - 256 + 32, 12);
    // The string hangs straight below it: black pixels in the column under the balloon.
    EXPECT_GT(intro.count({0, 0, 0}, 520, 300, 545, 430), 40);
    // The logo over the left half (many colours, none of them the sky), the stander at 440.
    int logo = 0;
    for (int y = 130; y < 210; ++y)
        for (int x = 150; x < 480; ++x) logo += !(intro.at(x, y) == WHITE);
    EXPECT_GT(logo, 5000);
    int stander = 0;
    for (int y = 360; y < 470; ++y)
        for (int x = 440; x < 560; ++x)
            stander += !(intro.at(x, y) == WHITE) && !(intro.at(x, y) == GROUND);
    EXPECT_GT(stander, 1500);
    EXPECT_GT(intro.count(GROUND, 0, 432, 640, 480), 20000);

    // Later the sky takes a beat colour (each component 205..255, not white), the view has
    // scrolled (the logo has moved left), and backdrop blocks stand on the ground strip. The
    // blocks' sizes and places are random, so the view may have to scroll on until one stands
    // in it high enough.
    const auto blocks = [](const Shot& s) {
        const Rgb sky = s.at(20, 20);
        int n = 0;
        for (int x = 0; x < 640; ++x) {
            const Rgb p = s.at(x, 425);
            n += !(p == sky) && !(p == GROUND);
        }
        return n;
    };
    const Shot later =
        wait_for([&](const Shot& s) { return !(s.at(20, 20) == WHITE) && blocks(s) > 40; });
    const Rgb sky = later.at(20, 20);
    for (int c : {sky.r, sky.g, sky.b}) {
        EXPECT_GE(c, 184);  // 205 dimmed by up to a tenth
        EXPECT_LE(c, 255);
    }
    EXPECT_GT(blocks(later), 40) << "no backdrop block above the ground strip";
    EXPECT_GT(later.count(GROUND, 0, 440, 640, 480), 15000);

    // Held arrow keys move the balloon: up, then right.
    const Shot before =
        wait_for([](const Shot& s) { return s.count(BALLOON_RED, 0, 0, 640, 480) > 200; });
    double x0, y0;
    before.count(BALLOON_RED, 0, 0, 640, 480, &x0, &y0);
    // Each key is held until the balloon has moved clearly (or 20 s went by), so that slow
    // software frames only make the test wait longer.
    double x1 = 0, y1 = 0;
    hold("Up", true);
    wait_for([&](const Shot& s) {
        return s.count(BALLOON_RED, 0, 0, 640, 480, &x1, &y1) > 100 && y1 < y0 - 40;
    });
    hold("Up", false);
    EXPECT_LT(y1, y0 - 40) << "holding Up did not lift the balloon";

    double x2 = 0, y2 = 0;
    hold("Right", true);
    wait_for([&](const Shot& s) {
        return s.count(BALLOON_RED, 0, 0, 640, 480, &x2, &y2) > 100 && x2 > x1 + 40;
    });
    hold("Right", false);
    EXPECT_GT(x2, x1 + 40) << "holding Right did not move the balloon right";
}

}  // namespace

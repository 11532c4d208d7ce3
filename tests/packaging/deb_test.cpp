// The Debian package: made by CPack from this build, unpacked into a fresh root, and played by
// a user who is not root, so the game folder is read-only and the settings must go to the
// user's own data folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/packaging/game_run.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;

constexpr int PLAYER = 65534;  // nobody

class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/sf-deb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The player must reach the unpacked root and a home of their own inside.
        chmod(folder.c_str(), 0755);
        made = xtest::status("cpack -G DEB --config '" SF_BUILD_DIR "/CPackConfig.cmake' -B '" +
                             folder + "/out' >'" + folder + "/cpack.log' 2>&1") == 0;
        deb = xtest::run("ls '" + folder + "'/out/skyfloater_*.deb 2>/dev/null | head -n 1");
        if (!deb.empty() && deb.back() == '\n') deb.pop_back();
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void SetUp() override {
        std::ifstream log(folder + "/cpack.log");
        ASSERT_TRUE(made && !deb.empty()) << std::string(std::istreambuf_iterator<char>(log), {});
    }
    static std::string field(const std::string& name) {
        return xtest::run("dpkg-deb -f '" + deb + "' " + name);
    }

    static inline std::string folder, deb;
    static inline bool made = false;
};

TEST_F(DebianPackage, ControlNamesTheGameItsLibrariesAndAFont) {
    EXPECT_EQ(field("Package"), "skyfloater\n");
    EXPECT_EQ(field("Version"), std::string(SF_VERSION) + "\n");
    EXPECT_EQ(field("Section"), "games\n");
    const std::string depends = field("Depends");
    for (const char* package :
         {"libsdl2-2.0-0", "libgl1", "libpng16-16", "libvorbisfile3", "libfreetype6",
          "libfontconfig1", "libmd0", "libc6", "libstdc++6", "fonts-liberation2"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    // Nothing a player does not need: no test or build tools.
    for (const char* package : {"libgtest", "libbenchmark", "-dev"})
        EXPECT_EQ(depends.find(package), std::string::npos) << package << " in " << depends;

    const std::string contents = xtest::run("dpkg-deb -c '" + deb + "'");
    for (const char* entry :
         {"./usr/games/skyfloater -> ../lib/games/skyfloater/skyfloater",
          "./usr/lib/games/skyfloater/see/reddy2.png", "./usr/share/man/man6/skyfloater.6",
          "./usr/share/applications/", "./usr/share/icons/hicolor/256x256/apps/skyfloater.png",
          "./usr/share/doc/skyfloater/LICENSE"})
        EXPECT_NE(contents.find(entry), std::string::npos) << entry;
    EXPECT_EQ(contents.find("./usr/local"), std::string::npos);
}

TEST_F(DebianPackage, AUserPlaysItFromPathAndTheRecordIsKeptInTheirDataFolder) {
    const std::string root = folder + "/root", home = folder + "/home";
    ASSERT_EQ(xtest::status("dpkg -x '" + deb + "' '" + root + "'"), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(home.c_str(), PLAYER, PLAYER), 0);
    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    const std::vector<std::string> asPlayer = {"setpriv", "--reuid=" + std::to_string(PLAYER),
                                               "--regid=" + std::to_string(PLAYER),
                                               "--clear-groups", "skyfloater"};
    const std::vector<std::string> env = {"PATH=" + root + "/usr/games:/usr/bin:/bin",
                                          "HOME=" + home, "DISPLAY=" + server.display(),
                                          "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"};
    const std::string saved = home + "/.local/share/skyfloater/balloon.sav";

    // First start: wait for the intro to end (the sky is white, then pale colours), fly right
    // for a while, quit.
    {
        game_run::Game game;
        ASSERT_TRUE(game.start(asPlayer, env));
        const std::string window = game.window(server);
        ASSERT_FALSE(window.empty()) << "no window (exit " << game.wait_for_exit() << ")";
        ASSERT_TRUE(game.wait_for_pixel(server, window, 630, 5, [](int c) {
            return c > 0 && c != 0xFFFFFF;
        })) << "the run never started";
        ASSERT_TRUE(game_run::Game::hold(server, window, "Right", "2"));
        ASSERT_TRUE(game_run::Game::hold(server, window, "Escape", "0.3"));
        ASSERT_EQ(game.wait_for_exit(), 0);
    }
    EXPECT_FALSE(fs::exists(root + "/usr/lib/games/skyfloater/balloon.sav"));
    std::ifstream first(saved);
    ASSERT_TRUE(first) << saved;
    double record = 0;
    std::string unit;
    ASSERT_TRUE(first >> record >> unit);
    EXPECT_EQ(unit, "ABU");
    EXPECT_GT(record, 0.0);
    const std::string firstFile = xtest::run("cat '" + saved + "'");

    // Second start: quit during the intro, before any distance is flown. Only a record read
    // back from the data folder can be written again.
    {
        game_run::Game game;
        ASSERT_TRUE(game.start(asPlayer, env));
        const std::string window = game.window(server);
        ASSERT_FALSE(window.empty()) << "no window (exit " << game.wait_for_exit() << ")";
        ASSERT_TRUE(game.wait_for_pixel(server, window, 630, 5, [](int c) { return c > 0; }));
        ASSERT_TRUE(game_run::Game::hold(server, window, "Escape", "0.3"));
        ASSERT_EQ(game.wait_for_exit(), 0);
    }
    EXPECT_EQ(xtest::run("cat '" + saved + "'"), firstFile);
}

}  // namespace

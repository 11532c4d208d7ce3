// The Debian package, built through debian/ by scripts/package (the test DebianPackageBuild
// makes it once for these tests): what it is called, what it depends on and holds, and a user
// who is not root playing it from an unpacked root, where the game folder is read-only and the
// settings go to the user's own data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/command.h"
#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using harness::read_file;
using harness::run;

constexpr int PLAYER = 65534;  // nobody

class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = harness::make_temp_folder("sf-deb");
        if (folder.empty()) return;
        // The player must reach the unpacked root and a home of their own inside.
        chmod(folder.c_str(), 0755);
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(SF_DEB_DIR, missing))
            if (entry.path().filename().string().starts_with("skyfloater_") &&
                entry.path().extension() == ".deb")
                deb = entry.path().string();
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void SetUp() override { ASSERT_FALSE(deb.empty()) << "no skyfloater_*.deb in " SF_DEB_DIR; }
    static std::string field(const std::string& name) {
        return run({"dpkg-deb", "-f", deb, name}).out;
    }

    static inline std::string folder, deb;
};

TEST_F(DebianPackage, ControlNamesTheGameItsLibrariesAndAFont) {
    EXPECT_EQ(field("Package"), "skyfloater\n");
    EXPECT_EQ(field("Version"), std::string(SF_VERSION) + "\n");
    EXPECT_EQ(field("Section"), "games\n");
    const std::string depends = field("Depends");
    for (const char* package :
         {"libsdl2-2.0-0", "libgles2", "libpng16-16", "libvorbisfile3", "libfreetype6",
          "libfontconfig1", "libmd0", "libc6", "libstdc++6", "fonts-liberation2"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    // Nothing a player does not need: no test or build packages.
    for (const char* package : {"libgtest", "libbenchmark", "-dev"})
        EXPECT_EQ(depends.find(package), std::string::npos) << package << " in " << depends;

    const std::string contents = run({"dpkg-deb", "-c", deb}).out;
    for (const char* entry :
         {"./usr/games/skyfloater -> ../lib/games/skyfloater/skyfloater",
          "./usr/lib/games/skyfloater/see/reddy2.png", "./usr/share/man/man6/skyfloater.6.gz",
          "./usr/share/applications/", "./usr/share/icons/hicolor/256x256/apps/skyfloater.png",
          "./usr/share/doc/skyfloater/copyright", "./usr/share/doc/skyfloater/changelog.gz"})
        EXPECT_NE(contents.find(entry), std::string::npos) << entry;
    EXPECT_EQ(contents.find("./usr/local"), std::string::npos);
    // The licence is the machine-readable copyright file alone, not a second copy of it.
    EXPECT_EQ(contents.find("/LICENSE"), std::string::npos);
}

TEST_F(DebianPackage, IsHardenedAndStripped) {
    const std::string root = folder + "/hardened";
    ASSERT_EQ(run({"dpkg", "-x", deb, root}).status, 0);
    const std::string program = root + "/usr/lib/games/skyfloater/skyfloater";
    const std::string dynamic = run({"readelf", "-d", "-W", program}).out;
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("PIE"), std::string::npos) << dynamic;
    const std::string sections = run({"readelf", "-S", "-W", program}).out;
    for (const char* section : {".comment", ".symtab", ".debug_info"})
        EXPECT_EQ(sections.find(section), std::string::npos) << section << " in " << program;
    const std::string headers = run({"readelf", "-l", "-W", program}).out;
    EXPECT_NE(headers.find("GNU_RELRO"), std::string::npos);
    EXPECT_EQ(headers.find("RWE"), std::string::npos) << "an executable stack";
}

TEST_F(DebianPackage, AUserPlaysItFromPathAndTheRecordIsKeptInTheirDataFolder) {
    const std::string root = folder + "/root", home = folder + "/home";
    ASSERT_EQ(run({"dpkg", "-x", deb, root}).status, 0);
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(home.c_str(), PLAYER, PLAYER), 0);
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    const harness::Desktop desktop = server.desktop();
    harness::GameRun game(desktop, "sf-deb-player");
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(game.run_as(PLAYER, PLAYER));
    game.env()
        .set("PATH", root + "/usr/games:/usr/bin:/bin")
        .set("HOME", home)
        .unset("XDG_DATA_HOME");
    const std::string saved = home + "/.local/share/skyfloater/balloon.sav";

    // First start, by the bare name from PATH: wait for the run to begin (the intro's sky is
    // white, the run's pale colours are not), fly right for a while, quit.
    ASSERT_TRUE(game.start_program("skyfloater"));
    unsigned long window = game.wait_window();
    ASSERT_NE(window, 0u) << game.error_output();
    const harness::Image playing = game.capture_until(window, [](const harness::Image& shown) {
        return shown.width > 630 && !shown.is(630, 5, {0, 0, 0}) &&
               !shown.is(630, 5, {255, 255, 255});
    });
    ASSERT_TRUE(playing.width > 630 && !playing.is(630, 5, {255, 255, 255}))
        << "the run never began; " << game.error_output();
    ASSERT_TRUE(desktop.press(window, "Right", 2));
    ASSERT_TRUE(desktop.press(window, "Escape", 0.5));
    ASSERT_EQ(game.wait_exit(), 0) << game.error_output();

    EXPECT_FALSE(fs::exists(root + "/usr/lib/games/skyfloater/balloon.sav"));
    const std::string first = read_file(saved);
    std::istringstream line(first);
    double record = 0;
    std::string unit;
    ASSERT_TRUE(line >> record >> unit) << saved << ": " << first;
    EXPECT_EQ(unit, "ABU");
    EXPECT_GT(record, 0.0);

    // Second start: quit before any distance is flown. Only a record read back from the
    // user's data folder can be written again.
    ASSERT_TRUE(game.start_program("skyfloater"));
    window = game.wait_window();
    ASSERT_NE(window, 0u) << game.error_output();
    ASSERT_TRUE(game.wait_frames(window)) << game.error_output();
    ASSERT_TRUE(desktop.press(window, "Escape", 0.5));
    ASSERT_EQ(game.wait_exit(), 0) << game.error_output();
    EXPECT_EQ(read_file(saved), first);
}

}  // namespace

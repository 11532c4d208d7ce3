// The installed game: cmake --install into a throw-away prefix puts the game folder, the link
// on PATH and the desktop's files in place, the desktop's own validators accept them, and the
// game started through the link finds its data and shows its icon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/packaging/png_pixels.h"
#include "tests/support/command.h"
#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using harness::read_file;
using harness::run;

// Helper tools read and print in one fixed locale, whatever the machine's.
const harness::Environment C_LOCALE = harness::Environment{}.set("LC_ALL", "C.UTF-8");

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix = harness::make_temp_folder("sf-installed");
        const harness::Result install =
            run({"cmake", "--install", SF_BUILD_DIR, "--prefix", prefix});
        installed = !prefix.empty() && install.status == 0;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(prefix, ignored);
    }
    void SetUp() override { ASSERT_TRUE(installed) << "cmake --install failed"; }

    static inline std::string prefix;
    static inline bool installed = false;
    static constexpr const char* APP = "example.skyfloater.Skyfloater";
};

TEST_F(Installed, PutsTheGameFolderTheLinkAndTheDesktopFilesInPlace) {
    const std::string share = prefix + "/share/";
    for (const std::string& file :
         {prefix + "/lib/games/skyfloater/skyfloater", prefix + "/lib/games/skyfloater/see",
          prefix + "/lib/games/skyfloater/hearm/theme.ogg",
          share + "applications/" + APP + ".desktop", share + "metainfo/" + APP + ".metainfo.xml",
          share + "man/man6/skyfloater.6.gz"})
        EXPECT_TRUE(fs::exists(file)) << file;

    // A relative link, so the tree works wherever it is unpacked, to the game folder's program.
    const fs::path link = prefix + "/games/skyfloater";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../lib/games/skyfloater/skyfloater");
    EXPECT_EQ(fs::canonical(link), fs::canonical(prefix + "/lib/games/skyfloater/skyfloater"));
    EXPECT_EQ(access(link.c_str(), X_OK), 0);

    // The licence, unless the build leaves it to a package's own copyright file.
    for (const char* name : {"LICENSE", "copyright"}) {
        const std::string licence = share + "doc/skyfloater/" + name;
        if (SF_INSTALLS_LICENSE)
            EXPECT_NE(read_file(licence).find("MIT License"), std::string::npos) << licence;
        else
            EXPECT_FALSE(fs::exists(licence)) << licence;
    }
}

TEST_F(Installed, IconsHaveTheirSizesAndTheWindowIconIsTheSixtyFourPixelOne) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string path =
            prefix + "/share/icons/hicolor/" + side + "x" + side + "/apps/skyfloater.png";
        png_pixels::Image icon;
        ASSERT_TRUE(png_pixels::load(path, &icon)) << path;
        EXPECT_EQ(icon.width, size) << path;
        EXPECT_EQ(icon.height, size) << path;
        // Soft edges: the corners are clear, the middle (the balloon) is opaque.
        EXPECT_EQ(icon.pixel(0, 0) >> 24, 0u) << path;
        EXPECT_EQ(icon.pixel(size / 2, size / 3) >> 24, 255u) << path;
    }
    EXPECT_EQ(read_file(prefix + "/share/icons/hicolor/64x64/apps/skyfloater.png"),
              read_file(prefix + "/lib/games/skyfloater/see/skyfloater.png"));
}

TEST_F(Installed, DesktopEntryAndMetadataPassTheirValidators) {
    const std::string desktop = prefix + "/share/applications/" + APP + ".desktop";
    const std::string metainfo = prefix + "/share/metainfo/" + APP + ".metainfo.xml";
    const harness::Result entryCheck = run({"desktop-file-validate", desktop}, C_LOCALE);
    EXPECT_EQ(entryCheck.status, 0) << entryCheck.out << entryCheck.err;
    const harness::Result metaCheck =
        run({"appstreamcli", "validate", "--no-net", metainfo}, C_LOCALE);
    EXPECT_EQ(metaCheck.status, 0) << metaCheck.out << metaCheck.err;

    const std::string entry = read_file(desktop);
    for (const char* line :
         {"Exec=skyfloater\n", "Icon=skyfloater\n", "Categories=Game;ArcadeGame;\n",
          "StartupWMClass=skyfloater\n", "StartupNotify=false\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    const std::string meta = read_file(metainfo);
    for (const std::string& part :
         {std::string("<launchable type=\"desktop-id\">") + APP + ".desktop</launchable>",
          std::string("<screenshot type=\"default\">"), std::string("<content_rating"),
          std::string("<description>"), std::string("<release version=\"") + SF_VERSION})
        EXPECT_NE(meta.find(part), std::string::npos) << part;
}

TEST_F(Installed, ManPageRendersCleanlyWithItsSectionsAndTheGameFolder) {
    const std::string page = prefix + "/share/man/man6/skyfloater.6.gz";
    // groff's warnings go to standard error; the page to the output, as plain text since the
    // output is no terminal.
    harness::Environment wide = C_LOCALE;
    wide.set("MANWIDTH", "200");
    const harness::Result shown = run({"man", "--warnings", "-P", "cat", "-l", page}, wide);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    for (const char* part : {"OPTIONS", "KEYS", "FILES", "ENVIRONMENT", "-c BBGGRR", "--version",
                             "balloon.sav", "$XDG_DATA_HOME/skyfloater/",
                             "~/.local/share/skyfloater/", "Shift+F", "/lib/games/skyfloater/"})
        EXPECT_NE(shown.out.find(part), std::string::npos) << part << "\n" << shown.out;
}

TEST_F(Installed, StartedThroughTheLinkItFindsItsDataAndShowsItsIcon) {
    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    harness::GameRun game(server.desktop(), "sf-linked");
    ASSERT_TRUE(game.ready());
    // Started from another folder by the link's name: only the link tells where the data is.
    ASSERT_TRUE(game.start_program(prefix + "/games/skyfloater"));
    const unsigned long window = game.wait_window();
    ASSERT_NE(window, 0u) << game.error_output();

    const std::vector<uint32_t> shown = server.desktop().cardinals(window, "_NET_WM_ICON");
    png_pixels::Image icon;
    ASSERT_TRUE(png_pixels::load(prefix + "/lib/games/skyfloater/see/skyfloater.png", &icon));
    ASSERT_EQ(shown.size(), 2 + icon.argb.size());
    EXPECT_EQ(shown[0], uint32_t(icon.width));
    EXPECT_EQ(shown[1], uint32_t(icon.height));
    EXPECT_TRUE(std::equal(icon.argb.begin(), icon.argb.end(), shown.begin() + 2));

    ASSERT_TRUE(game.wait_frames(window)) << game.error_output();
    ASSERT_TRUE(server.desktop().press(window, "Escape", 0.5));
    EXPECT_EQ(game.wait_exit(), 0) << game.error_output();
    // This user may write the game folder, so the settings are kept there.
    EXPECT_TRUE(fs::exists(prefix + "/lib/games/skyfloater/balloon.sav"));
    EXPECT_FALSE(fs::exists(game.settings()));
}

// The desktop matches a window to its entry by the window's class (StartupWMClass), which must
// not depend on what the program file happens to be called.
TEST_F(Installed, TheWindowsClassIsTheOneTheDesktopEntryNames) {
    const std::string entry = read_file(prefix + "/share/applications/" + APP + ".desktop");
    const std::string key = "\nStartupWMClass=";
    const size_t at = entry.find(key);
    ASSERT_NE(at, std::string::npos) << entry;
    const std::string named =
        entry.substr(at + key.size(), entry.find('\n', at + key.size()) - at - key.size());
    const std::string folder = prefix + "/lib/games/skyfloater/";
    fs::copy_file(folder + "skyfloater", folder + "balloon-game");

    harness::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    for (const std::string& program : {prefix + "/games/skyfloater", folder + "balloon-game"}) {
        SCOPED_TRACE(program);
        harness::GameRun game(server.desktop(), "sf-class");
        ASSERT_TRUE(game.ready());
        ASSERT_TRUE(game.start_program(program));
        const unsigned long window = game.wait_window();
        ASSERT_NE(window, 0u) << game.error_output();
        const auto shown = server.desktop().window(window);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->instance, named);
        EXPECT_EQ(shown->wmClass, named);
        ASSERT_TRUE(game.wait_frames(window)) << game.error_output();
        ASSERT_TRUE(server.desktop().press(window, "Escape", 0.5));
        EXPECT_EQ(game.wait_exit(), 0) << game.error_output();
    }
    fs::remove(folder + "balloon-game");
}

// A packager's folders: the link on PATH finds the game folder from wherever both are, below
// the prefix or not, and the man page names the game folder where it is.
TEST(InstallFolders, TheLinkAndTheManPageFollowThePackagersFolders) {
    struct Case {
        std::string gameDir, launcherDir, link, gameFolder;
    };
    const Case cases[] = {
        {"share/games/skyfloater", "games", "../share/games/skyfloater/skyfloater",
         "/usr/share/games/skyfloater/"},
        {"lib/games/skyfloater", "local/games", "../../lib/games/skyfloater/skyfloater",
         "/usr/lib/games/skyfloater/"},
        {"/opt/skyfloater", "games", "/opt/skyfloater/skyfloater", "/opt/skyfloater/"},
        {"lib/games/skyfloater", "/usr/bin", "/usr/lib/games/skyfloater/skyfloater",
         "/usr/lib/games/skyfloater/"},
    };
    for (const Case& c : cases) {
        const std::string build = harness::make_temp_folder("sf-folders");
        ASSERT_FALSE(build.empty());
        // Configuring is enough: the link and the page are made then; nothing is built.
        const harness::Result configured =
            run({"cmake", "-S", SF_SOURCE_DIR, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                 "-DCMAKE_INSTALL_PREFIX=/usr", "-DSKYFLOATER_GAME_DIR=" + c.gameDir,
                 "-DSKYFLOATER_LAUNCHER_DIR=" + c.launcherDir});
        ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
        std::error_code error;
        EXPECT_EQ(fs::read_symlink(build + "/launcher/skyfloater", error).string(), c.link)
            << c.gameDir << " " << c.launcherDir;
        EXPECT_NE(read_file(build + "/packaging/skyfloater.6").find(".I " + c.gameFolder + "\n"),
                  std::string::npos)
            << c.gameDir;
        fs::remove_all(build, error);
    }
}

}  // namespace

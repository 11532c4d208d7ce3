// The installed game: cmake --install into a throw-away prefix puts the game folder, the link
// on PATH and the desktop's files in place, the desktop's own validators accept them, and the
// game started through the link finds its data and shows its icon.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/packaging/game_run.h"
#include "tests/packaging/png_pixels.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Helper commands read in one fixed locale, whatever the machine's.
std::string in_c_locale(const std::string& command) {
    return "env LC_ALL=C.UTF-8 " + command;
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/sf-installed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        prefix = pattern;
        installed = xtest::status("cmake --install '" SF_BUILD_DIR "' --prefix '" + prefix +
                                  "' >/dev/null") == 0;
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
          share + "man/man6/skyfloater.6", share + "doc/skyfloater/LICENSE"})
        EXPECT_TRUE(fs::exists(file)) << file;

    // A relative link, so the tree works wherever it is unpacked, to the game folder's program.
    const fs::path link = prefix + "/games/skyfloater";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../lib/games/skyfloater/skyfloater");
    EXPECT_EQ(fs::canonical(link), fs::canonical(prefix + "/lib/games/skyfloater/skyfloater"));
    EXPECT_EQ(access(link.c_str(), X_OK), 0);

    EXPECT_NE(read_text(share + "doc/skyfloater/LICENSE").find("MIT License"), std::string::npos);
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
    EXPECT_EQ(read_text(prefix + "/share/icons/hicolor/64x64/apps/skyfloater.png"),
              read_text(prefix + "/lib/games/skyfloater/see/skyfloater.png"));
}

TEST_F(Installed, DesktopEntryAndMetadataPassTheirValidators) {
    const std::string desktop = prefix + "/share/applications/" + APP + ".desktop";
    const std::string metainfo = prefix + "/share/metainfo/" + APP + ".metainfo.xml";
    EXPECT_EQ(xtest::status(in_c_locale("desktop-file-validate '" + desktop + "'")), 0);
    EXPECT_EQ(
        xtest::status(in_c_locale("appstreamcli validate --no-net '" + metainfo + "' >/dev/null")),
        0)
        << xtest::run(in_c_locale("appstreamcli validate --no-net '" + metainfo + "'"));

    const std::string entry = read_text(desktop);
    for (const char* line :
         {"Exec=skyfloater\n", "Icon=skyfloater\n", "Categories=Game;ArcadeGame;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    const std::string meta = read_text(metainfo);
    for (const std::string& part :
         {std::string("<launchable type=\"desktop-id\">") + APP + ".desktop</launchable>",
          std::string("<screenshot type=\"default\">"), std::string("<content_rating"),
          std::string("<description>"), std::string("<release version=\"") + SF_VERSION})
        EXPECT_NE(meta.find(part), std::string::npos) << part;
}

TEST_F(Installed, ManPageRendersCleanlyWithItsSectionsAndTheGameFolder) {
    const std::string page = prefix + "/share/man/man6/skyfloater.6";
    // groff's warnings go to standard error; the rendered page to standard output.
    const std::string warnings =
        xtest::run(in_c_locale("MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null"));
    EXPECT_EQ(warnings, "");
    const std::string text = xtest::run(in_c_locale("MANWIDTH=200 man -l '" + page + "' | col -b"));
    for (const std::string& part :
         {std::string("OPTIONS"), std::string("KEYS"), std::string("FILES"),
          std::string("ENVIRONMENT"), std::string("-c BBGGRR"), std::string("--version"),
          std::string("balloon.sav"), std::string("$XDG_DATA_HOME/skyfloater/"),
          std::string("~/.local/share/skyfloater/"), std::string("Shift+F"),
          std::string("/lib/games/skyfloater/")})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST_F(Installed, StartedFromPathThroughTheLinkItFindsItsDataAndShowsItsIcon) {
    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.start());
    // Started by its bare name from another folder: only the link tells where the data is.
    game_run::Game game;
    ASSERT_TRUE(game.start({"skyfloater"}, {"PATH=" + prefix + "/games:/usr/bin:/bin",
                                            "HOME=" + prefix, "DISPLAY=" + server.display(),
                                            "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"}));
    const std::string window = game.window(server);
    ASSERT_FALSE(window.empty()) << "no window (exit " << game.wait_for_exit() << ")";

    // _NET_WM_ICON: width, height, then one ARGB word per pixel, top row first.
    const std::string property = xtest::run(in_c_locale(
        server.env() + "xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON"));
    png_pixels::Image icon;
    ASSERT_TRUE(png_pixels::load(prefix + "/lib/games/skyfloater/see/skyfloater.png", &icon));
    std::istringstream words(property.substr(property.find('=') + 1));
    std::vector<uint32_t> shown;
    for (std::string word; std::getline(words, word, ',');) shown.push_back(std::stoul(word));
    ASSERT_EQ(shown.size(), 2 + size_t(icon.width) * icon.height) << property.substr(0, 200);
    EXPECT_EQ(shown[0], uint32_t(icon.width));
    EXPECT_EQ(shown[1], uint32_t(icon.height));
    int differing = 0;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            differing += shown[2 + size_t(y) * icon.width + x] != icon.pixel(x, y);
    EXPECT_EQ(differing, 0);

    // Once the frame loop draws (the loading frame is black), Escape quits.
    ASSERT_TRUE(game.wait_for_pixel(server, window, 630, 5, [](int c) { return c > 0; }));
    ASSERT_TRUE(game_run::Game::hold(server, window, "Escape", "0.3"));
    EXPECT_EQ(game.wait_for_exit(), 0);
    // This user may write the game folder, so the settings are kept there.
    EXPECT_TRUE(fs::exists(prefix + "/lib/games/skyfloater/balloon.sav"));
}

}  // namespace

// The Debian package, made by CPack from this build: what it is called, what it depends on
// and what it holds.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace

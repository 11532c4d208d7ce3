// The real game binary with a player's gamecontrollerdb.txt as large as the game reads (just
// under 4 MiB of valid mapping lines for this platform): the start-up takes the first mappings,
// says once that it skipped the rest, and opens its window; a termination signal during the
// start-up ends the game through its quit path.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "input/joystick.h"
#include "tests/support/game_fixture.h"

namespace {

using harness::read_file;

// `count` short mapping lines for Linux, each for a GUID of its own.
void write_mappings(const std::filesystem::path& path, int count) {
    std::ofstream out(path);
    char guid[40];
    for (int i = 0; i < count; ++i) {
        std::snprintf(guid, sizeof guid, "05000000%024x", i);
        out << guid << ",p,platform:Linux,\n";
    }
}

// Whether the process catches the signal yet (its handlers are in place), from /proc.
bool catches(pid_t pid, int number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1;
    return false;
}

class PadMappingsFile : public harness::GameFixture {
protected:
    PadMappingsFile() : GameFixture("") {}
    static constexpr int LINES = 80000;
};

TEST_F(PadMappingsFile, AFullFileIsTakenInPartWithOneWarningAndTheWindowOpens) {
    write_mappings(game().folder() / "gamecontrollerdb.txt", LINES);
    ASSERT_LT(std::filesystem::file_size(game().folder() / "gamecontrollerdb.txt"), 4u << 20);
    const unsigned long window = game().start_playing();
    ASSERT_NE(window, 0u) << game().error_output();
    ASSERT_TRUE(desktop().press(window, "Escape", 0.3));
    EXPECT_EQ(game().wait_exit(), 0);
    const std::string said = game().error_output();
    const std::string warning =
        "the " + std::to_string(LINES - MAX_PAD_MAPPINGS) + " after them were skipped";
    EXPECT_NE(said.find(warning), std::string::npos) << said;
    EXPECT_EQ(said.find(warning), said.rfind(warning)) << "said more than once: " << said;
}

TEST_F(PadMappingsFile, ATerminationSignalDuringTheStartUpEndsTheGameThroughTheQuitPath) {
    write_mappings(game().folder() / "gamecontrollerdb.txt", LINES);
    ASSERT_TRUE(game().start());
    for (int i = 0; i < 2000 && game().running() && !catches(game().pid(), SIGTERM); ++i)
        harness::pause_for(0.005);
    ASSERT_TRUE(catches(game().pid(), SIGTERM)) << game().error_output();
    game().signal(SIGTERM);
    EXPECT_EQ(game().wait_exit(), 0) << game().error_output();
    // The quit path wrote the settings of this fresh install.
    EXPECT_EQ(read_file(game().settings()).substr(0, 8), "0.0 ABU\n");
}

}  // namespace

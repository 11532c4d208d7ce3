// The real game records what it is played with: a run steered, fired and toggled by keys on a
// private X server is kept as last.replay at quit, verifies as ending exactly as it was played,
// and can be watched with --replay, which leaves the settings and the replays as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/game_fixture.h"

namespace {

using harness::GameFixture;
using harness::read_file;

class ReplayPlay : public GameFixture {
protected:
    ReplayPlay() : GameFixture("1024x768x24") {}

    harness::Result verify(const std::string& file) {
        harness::Spawn how;
        how.argv = {game().program(), "--verify", file};
        how.workDir = game().folder().string();
        how.stdoutFile = (game().folder() / "verify.out").string();
        how.stderrFile = (game().folder() / "verify.err").string();
        harness::Result r;
        r.status = harness::wait_child(harness::spawn(how), 60);
        r.out = read_file(how.stdoutFile);
        r.err = read_file(how.stderrFile);
        return r;
    }
};

TEST_F(ReplayPlay, APlayedRunIsKeptVerifiesAndCanBeWatchedAtEitherPace) {
    const std::filesystem::path last = game().folder() / "last.replay";
    for (const std::string pace : {"", "--steady"}) {
        SCOPED_TRACE(pace.empty() ? "classic pace" : pace);
        std::vector<std::string> args{"-i"};
        if (!pace.empty()) args.push_back(pace);
        unsigned long window = game().start_playing(args);
        ASSERT_NE(window, 0u) << game().error_output();
        // The intro first, then steering, firing and the keys that change the run.
        harness::pause_for(5);
        ASSERT_TRUE(desktop().press(window, "Right+Up", 1.5));
        ASSERT_TRUE(desktop().press(window, "Control_L+Down", 1));
        ASSERT_TRUE(desktop().type(window, "space s shift+i Left Left m"));
        ASSERT_TRUE(desktop().press(window, "Right", 1));
        ASSERT_TRUE(desktop().press(window, "Escape"));
        ASSERT_EQ(game().wait_exit(), 0) << game().error_output();

        ASSERT_TRUE(std::filesystem::exists(last));
        const harness::Result checked = verify("last.replay");
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_NE(checked.out.find("the world ended as recorded"), std::string::npos)
            << checked.out;
        EXPECT_EQ(checked.out.find("0.0 ABU"), std::string::npos)
            << "the run flew: " << checked.out;

        // Watching: the game shows it in its window until Escape, and keeps nothing of it.
        const std::string settings = read_file(game().settings());
        const std::string replay = read_file(last.string());
        ASSERT_FALSE(settings.empty());
        window = game().start_playing({"--replay", "last.replay"});
        ASSERT_NE(window, 0u) << game().error_output();
        harness::pause_for(2);
        EXPECT_TRUE(game().running()) << "the replay plays on";
        ASSERT_TRUE(desktop().press(window, "Escape"));
        EXPECT_EQ(game().wait_exit(), 0) << game().error_output();
        EXPECT_EQ(read_file(game().settings()), settings);
        EXPECT_EQ(read_file(last.string()), replay);

        // Left alone, the replay ends by itself after its last step (the run took about ten
        // seconds).
        ASSERT_NE(game().start_playing({"--replay", "last.replay"}), 0u) << game().error_output();
        EXPECT_EQ(game().wait_exit(90), 0) << game().error_output();
        EXPECT_EQ(read_file(game().settings()), settings);
    }
}

TEST_F(ReplayPlay, AFileThatIsNoReplayOpensNoWindow) {
    harness::write_file((game().folder() / "bad.replay").string(), "Skyfloater replay\n\x01");
    for (const char* file : {"bad.replay", "missing.replay"}) {
        ASSERT_TRUE(game().start({"--replay", file}));
        EXPECT_EQ(game().wait_exit(), 2);
        EXPECT_NE(game().error_output().find(file), std::string::npos) << game().error_output();
    }
    EXPECT_FALSE(std::filesystem::exists(game().settings()));
}

}  // namespace

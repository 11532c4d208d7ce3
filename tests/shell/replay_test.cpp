// Replays: the step stream's coding, runs recorded by a seeded player through the game's own
// functions and verified in a world built afresh, and the reader's answer to damaged and
// foreign files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/keys.h"
#include "shell/replay_file.h"
#include "shell/replay_recorder.h"
#include "shell/replay_run.h"
#include "shell/settings.h"
#include "system/files.h"
#include "system/save_folder.h"
#include "system/text.h"
#include "tests/support/command.h"
#include "tests/support/replay_bot.h"
#include "world/game_state.h"

namespace {

namespace fs = std::filesystem;

const std::string SEE = std::string(SF_SOURCE_DIR) + "/game/see";

std::vector<ReplayRecord> read_all(const std::string& stream, int32_t startNow) {
    ReplayStreamReader reader(stream, startNow);
    std::vector<ReplayRecord> out;
    ReplayRecord r;
    int got;
    while ((got = reader.next(&r)) == 1) out.push_back(r);
    EXPECT_EQ(got, 0) << reader.error();
    return out;
}

TEST(ReplayStream, EveryRecordComesBackAsItWasWritten) {
    // Clock patterns of both paces and of a stall, a clock set back, held and changing keys,
    // repetitions longer than one record holds, and every key record.
    std::minstd_rand pick(5);
    ReplayStreamWriter writer;
    writer.begin(1000);
    std::vector<ReplayRecord> written;
    int64_t now = 1000;
    uint8_t bits = 0;
    for (int i = 0; i < 5000; ++i) {
        if (pick() % 50 == 0) bits = uint8_t(pick() % 128);
        int advance = i < 2000 ? (i % 3 == 2 ? 14 : 13) : int(pick() % 9) + 10;
        if (i == 3000) advance = 40000;                         // a stall
        if (i == 3500) advance = -3600000;                      // the wall clock set back
        if (i == 4000) advance = (1 << 30) - 20000 - int(now);  // near the end of its range
        now += advance;
        ReplayRecord r;
        r.input = input_from_bits(bits, int32_t(now));
        writer.add_step(r.input);
        written.push_back(r);
        if (pick() % 300 == 0) {
            ReplayRecord key;
            key.kind = ReplayRecordKind(RECORD_RANDOM_COLOUR + pick() % 5);
            if (key.kind == RECORD_CHOSEN_COLOUR) key.colour = int32_t(pick() % 0x1000000);
            writer.add_key(key.kind, key.colour);
            written.push_back(key);
        }
    }
    const std::vector<ReplayRecord> back = read_all(writer.stream(), 1000);
    ASSERT_EQ(back.size(), written.size());
    for (size_t i = 0; i < back.size(); ++i) {
        ASSERT_EQ(back[i].kind, written[i].kind) << i;
        ASSERT_EQ(back[i].colour, written[i].colour) << i;
        ASSERT_EQ(input_bits(back[i].input), input_bits(written[i].input)) << i;
        ASSERT_EQ(back[i].input.now, written[i].input.now) << i;
    }
    EXPECT_EQ(writer.steps(), 5000u);
}

TEST(ReplayStream, HeldKeysAtTheSteadyPaceTakeAByteFor64Steps) {
    ReplayStreamWriter writer;
    writer.begin(0);
    // Three minutes at 75 steps a second, the key changing every two seconds.
    for (int i = 1; i <= 75 * 180; ++i) {
        FrameInput in = input_from_bits(uint8_t(i / 150 % 2 ? 2 : 66), i * 1000 / 75);
        writer.add_step(in);
    }
    EXPECT_LT(writer.stream().size(), 1000u);
}

// A run of the seeded player, recorded from its start: earlier runs first, so that the run
// starts from what they left (the backdrop's sizes, the objects' phases, shots in flight, the
// spawner's last wave), then keys of every kind during the run.
ReplayFile record_a_run(uint32_t seed, int runsBefore, int steps) {
    replay_bot::build_world(SEE, int32_t(seed));
    replay_bot::Bot bot(seed);
    bot.start_clock();
    for (int run = 0; run < runsBefore; ++run) {
        for (int i = 0; i < 1500 + 700 * run; ++i) bot.step();
        replay_bot::Bot::new_run();
    }
    begin_run_recording(PACE_STEADY);
    for (int i = 0; i < steps; ++i) {
        bot.step();
        if (i == 400) toggle_immortality();
        if (i == 900) random_balloon_colour();
        if (i == 1300) toggle_sound();
        if (i == 1700) toggle_music();
        if (i == 2100) choose_balloon_colour(0x3366CC);
        if (i == 2500) toggle_immortality();
    }
    ReplayFile replay = recorded_run();
    stop_run_recording();
    return replay;
}

TEST(ReplayRun, ARecordedRunEndsTheSameInAFreshWorld) {
    for (const uint32_t seed : {11u, 12u}) {
        const ReplayFile replay = record_a_run(seed, 2, 6000);
        const std::string bytes = encode_replay(replay);
        EXPECT_LT(bytes.size(), 20000u) << "80 seconds of play";
        std::string error;
        const VerifyResult result = verify_replay_bytes(bytes, SEE, &error);
        ASSERT_TRUE(result.readable) << error;
        EXPECT_TRUE(result.matched) << "seed " << seed;
        EXPECT_EQ(result.steps, 6000u);
        EXPECT_EQ(result.replayedAbu, replay.endAbu);
        EXPECT_GT(replay.endAbu, 0.0f);
    }
}

TEST(ReplayRun, AnyChangeToTheRunIsSeen) {
    const ReplayFile replay = record_a_run(21, 1, 3000);
    std::string error;
    ASSERT_TRUE(verify_replay_bytes(encode_replay(replay), SEE, &error).matched) << error;

    // Another random sequence, another phase of one object, one step's input changed.
    ReplayFile other = replay;
    other.start.random.a[3] ^= 1;
    EXPECT_FALSE(verify_replay_bytes(encode_replay(other), SEE, &error).matched);
    other = replay;
    other.start.objectPhases.back() += 0.5f;
    EXPECT_FALSE(verify_replay_bytes(encode_replay(other), SEE, &error).matched);
    // The stream rewritten with one change: a key record left out, or one step's clock late
    // by a quarter of a beat. (Steering alone may leave no trace: a balloon held against the
    // edge of its room ends where it would have anyway, as in play.)
    for (int change = 0; change < 2; ++change) {
        other = replay;
        ReplayStreamWriter writer;
        writer.begin(replay.start.now);
        ReplayStreamReader reader(replay.stream, replay.start.now);
        ReplayRecord r;
        for (int step = 0; reader.next(&r) == 1;) {
            if (r.kind != RECORD_STEP) {
                if (change != 0 || r.kind != RECORD_RANDOM_COLOUR) writer.add_key(r.kind, r.colour);
                continue;
            }
            if (++step == 1000 && change == 1) r.input.now += 125;
            writer.add_step(r.input);
        }
        other.stream = writer.stream();
        ASSERT_NE(other.stream, replay.stream);
        const VerifyResult changed = verify_replay_bytes(encode_replay(other), SEE, &error);
        EXPECT_TRUE(changed.readable) << error;
        EXPECT_FALSE(changed.matched) << change;
    }
}

TEST(ReplayRecorder, KeepsTheLastRunAndTheRecordsRun) {
    const std::string folder = harness::make_temp_folder("sf-replay-keep");
    ASSERT_FALSE(folder.empty());
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    choose_save_folder();
    std::string error;
    auto verified = [&](const std::string& file) {
        std::string bytes;
        EXPECT_EQ(read_replay_bytes(file, &bytes), "");
        return verify_replay_bytes(bytes, SEE, &error).matched;
    };

    // The first run beats the record of 0: it is the last run and the record's run.
    replay_bot::build_world(SEE, 51);
    replay_bot::Bot bot(51);
    bot.start_clock();
    begin_run_recording(PACE_STEADY);
    for (int i = 0; i < 1500; ++i) bot.step();
    ASSERT_EQ(game.newRecord, 1);
    EXPECT_EQ(save_run_replay(), 1);
    EXPECT_FALSE(recording_run());
    const std::string record = harness::read_file("record.replay");
    EXPECT_EQ(harness::read_file("last.replay"), record);
    EXPECT_TRUE(verified("record.replay")) << error;

    // A run below the record replaces only the last run.
    replay_bot::Bot::new_run();
    game.recordAbu = 100000;
    begin_run_recording(PACE_STEADY);
    for (int i = 0; i < 700; ++i) bot.step();
    EXPECT_EQ(save_run_replay(), 1);
    EXPECT_EQ(harness::read_file("record.replay"), record);
    EXPECT_NE(harness::read_file("last.replay"), record);
    EXPECT_TRUE(verified("last.replay")) << error;
    EXPECT_EQ(save_run_replay(), 0) << "nothing recorded since";
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_NE(entry.path().extension(), ".new") << "left behind: " << entry.path();

    fs::current_path(back);
    fs::remove_all(folder);
}

// A game of its own in a child process, on the save folder of the current folder: it reads the
// settings, plays a run of `steps` steps as a new record and tells the parent the run's distance
// on `ready`; once a byte comes on `go` it ends the run as a game over and R do (the record
// saved, then the run's replay), and exits 0.
pid_t start_game_process(int steps, int ready, int go) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    init_files();
    choose_save_folder();
    replay_bot::build_world(SEE, 51);
    read_settings();
    replay_bot::Bot bot(51);
    bot.start_clock();
    begin_run_recording(PACE_STEADY);
    for (int i = 0; i < steps; ++i) bot.step();
    const float distance = game.runAbu;
    char byte;
    const bool ok = game.newRecord == 1 &&
                    write(ready, &distance, sizeof distance) == ssize_t(sizeof distance) &&
                    read(go, &byte, 1) == 1 && write_settings() == 1 && save_run_replay() == 1;
    _exit(ok ? 0 : 1);
}

// Two games on one save folder, each its own process, both beating the record they read at
// start: whichever order they end in, even at the same moment, record.replay is the better
// run's, the one whose record the settings file keeps.
TEST(ReplayRecorder, TwoGamesOnOneFolderKeepTheBestRunsReplay) {
    enum Order { BETTER_FIRST, WORSE_FIRST, AT_ONCE };
    for (const Order order : {BETTER_FIRST, WORSE_FIRST, AT_ONCE}) {
        SCOPED_TRACE(order);
        const std::string folder = harness::make_temp_folder("sf-replay-two");
        ASSERT_FALSE(folder.empty());
        const fs::path back = fs::current_path();
        fs::current_path(folder);
        // Each game's pipes: [0] ready (child to parent), [1] go (parent to child).
        const int steps[2] = {1500, 700};  // the same player: the longer run flies further
        int pipes[2][2][2];
        pid_t games[2];
        float distance[2] = {0, 0};
        for (int g = 0; g < 2; ++g) {
            ASSERT_EQ(pipe(pipes[g][0]), 0);
            ASSERT_EQ(pipe(pipes[g][1]), 0);
            games[g] = start_game_process(steps[g], pipes[g][0][1], pipes[g][1][0]);
            ASSERT_GT(games[g], 0);
        }
        // Both have read the settings and played before either ends its run.
        for (int g = 0; g < 2; ++g)
            ASSERT_EQ(read(pipes[g][0][0], &distance[g], sizeof(float)), ssize_t(sizeof(float)));
        ASSERT_GT(parse_decimal(format_real1(distance[0])),
                  parse_decimal(format_real1(distance[1])));
        const int first = order == WORSE_FIRST ? 1 : 0;
        for (const int g : {first, 1 - first}) {
            ASSERT_EQ(write(pipes[g][1][1], "g", 1), 1);
            if (order != AT_ONCE) {
                EXPECT_EQ(harness::wait_child(games[g], 60), 0);
            }
        }
        if (order == AT_ONCE) {
            for (const pid_t game : games) EXPECT_EQ(harness::wait_child(game, 60), 0);
        }
        for (auto& game : pipes)
            for (auto& p : game)
                for (const int fd : p) close(fd);

        ReplayFile kept;
        std::string error;
        ASSERT_TRUE(parse_replay(harness::read_file("record.replay"), "", &kept, &error)) << error;
        EXPECT_EQ(kept.steps, uint32_t(steps[0]));
        EXPECT_EQ(format_real1(kept.endAbu), format_real1(distance[0]));
        EXPECT_EQ(harness::read_file("balloon.sav").substr(0, format_real1(distance[0]).size() + 4),
                  format_real1(distance[0]) + " ABU");
        fs::current_path(back);
        fs::remove_all(folder);
    }
}

// A small replay, and its bytes changed in the ways a damaged or foreign file is.
class ReplayBytes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { good() = encode_replay(record_a_run(31, 0, 300)); }
    static std::string& good() {
        static std::string bytes;
        return bytes;
    }
    static std::string parse_error(const std::string& bytes) {
        ReplayFile replay;
        std::string error;
        if (parse_replay(bytes, SF_PROJECT_VERSION, &replay, &error)) return "read";
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        return error;
    }
    // Where the step count is: the stream's length follows it, and the stream the end.
    static size_t step_count_at(const std::string& bytes) {
        ReplayFile replay;
        std::string error;
        EXPECT_TRUE(parse_replay(bytes, "", &replay, &error)) << error;
        return bytes.size() - 20 - replay.stream.size() - 8;
    }
};

TEST_F(ReplayBytes, EveryCutIsRefused) {
    ASSERT_EQ(parse_error(good()), "read");
    for (size_t n = 0; n < good().size(); ++n)
        ASSERT_NE(parse_error(good().substr(0, n)), "read") << n << " bytes";
    EXPECT_NE(parse_error(good() + "x").find("follow its end"), std::string::npos);
}

TEST_F(ReplayBytes, DamagedAndForeignFilesSayWhy) {
    const size_t counts = step_count_at(good());
    auto with = [&](size_t at, std::string_view bytes) {
        std::string b = good();
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const size_t stream = counts + 8;
    struct Case {
        std::string bytes;
        std::string says;
    } cases[] = {
        {"", "truncated"},
        {"GIF89a", "not a Skyfloater replay"},
        {std::string(4096, '\0'), "not a Skyfloater replay"},
        {with(18, std::string("\x07\x00", 2)), "format version 7"},
        {with(counts, "\xff\xff\xff\xff"), "4294967295 steps"},
        {with(counts, std::string("\x00\x00\x10\x00", 4)), "1048576 steps cannot fit"},
        {with(stream, "\xc9"), "unknown record 0xC9"},
        {with(stream, "\x85"), "repetition comes before any step"},
        {with(stream + 1, "\xff\xff\xff\xff\xff"), "advance is too long"},
        {with(stream + 1, "\xfe\xff\xff\xff\x0f"), "a step's clock is out of range"},
    };
    for (const Case& c : cases)
        EXPECT_NE(parse_error(c.bytes).find(c.says), std::string::npos)
            << c.says << ": " << parse_error(c.bytes);

    // Another version of the game, named in the header, is refused by name.
    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(parse_replay(good(), "", &replay, &error));
    replay.start.gameVersion = "0.9";
    EXPECT_NE(parse_error(encode_replay(replay)).find("recorded by Skyfloater 0.9"),
              std::string::npos);
}

TEST_F(ReplayBytes, RandomBytesNeverCrashOrHang) {
    std::minstd_rand pick(99);
    for (int i = 0; i < 400; ++i) {
        std::string b = good();
        for (int k = int(pick() % 4); k >= 0; --k) b[pick() % b.size()] = char(pick());
        std::string error;
        const VerifyResult r = verify_replay_bytes(b, SEE, &error);
        if (!r.readable) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ReplayFiles, WhatIsNoReplayFileIsRefusedAtOnce) {
    const std::string folder = harness::make_temp_folder("sf-replay-files");
    ASSERT_FALSE(folder.empty());
    const std::string fifo = folder + "/fifo.replay";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = folder + "/big.replay";
    fs::resize_file((harness::write_file(big, "x"), big), REPLAY_MAX_FILE_BYTES + 1);
    std::string bytes;
    EXPECT_EQ(read_replay_bytes(fifo, &bytes), "not a regular file");
    EXPECT_EQ(read_replay_bytes(folder, &bytes), "not a regular file");
    EXPECT_EQ(read_replay_bytes(folder + "/none.replay", &bytes), "no such file");
    EXPECT_NE(read_replay_bytes(big, &bytes).find("too large"), std::string::npos);
    EXPECT_TRUE(bytes.empty());
    fs::remove_all(folder);
}

// The game started in the folder with the arguments (file names relative to it), to its end.
harness::Result run_game(const std::string& game, const std::string& folder,
                         const std::vector<std::string>& args,
                         const harness::Environment& env = {}) {
    harness::Spawn how;
    how.argv = {game};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.env = env;
    how.workDir = folder;
    how.stdoutFile = folder + "/out";
    how.stderrFile = folder + "/err";
    harness::Result r;
    r.status = harness::wait_child(harness::spawn(how), 60);
    r.out = harness::read_file(how.stdoutFile);
    r.err = harness::read_file(how.stderrFile);
    return r;
}

// The game itself: --verify on files of every kind, with its exit code and one line.
TEST(ReplayVerifyOption, ExitCodesAndOneLine) {
    const std::string folder = harness::make_temp_folder("sf-replay-verify");
    ASSERT_FALSE(folder.empty());
    const ReplayFile replay = record_a_run(41, 1, 2000);
    ReplayFile diverged = replay;
    diverged.endDigest[0] ^= 1;
    ASSERT_TRUE(harness::write_file(folder + "/good.replay", encode_replay(replay)));
    ASSERT_TRUE(harness::write_file(folder + "/diverged.replay", encode_replay(diverged)));
    ASSERT_TRUE(harness::write_file(folder + "/cut.replay", encode_replay(replay).substr(0, 500)));
    ASSERT_EQ(mkfifo((folder + "/fifo.replay").c_str(), 0600), 0);
    const std::string game = std::string(SF_GAME_DIR) + "/skyfloater";
    struct Case {
        std::string file;
        int status;
        std::string says;
    } cases[] = {
        {"good.replay", 0, "the world ended as recorded"},
        {"diverged.replay", 1, "ended differently than recorded"},
        {"cut.replay", 2, "truncated"},
        {"fifo.replay", 2, "not a regular file"},
        {"missing.replay", 2, "no such file"},
    };
    for (const Case& c : cases) {
        const harness::Result r = run_game(game, folder, {"--verify", c.file});
        const std::string said = r.out + r.err;
        EXPECT_EQ(r.status, c.status) << c.file << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        if (c.status == 0) {
            EXPECT_NE(said.find(format_real1(replay.endAbu) + " ABU"), std::string::npos) << said;
        }
    }
    fs::remove_all(folder);
}

// A replay that reads but whose start does not fit this game's world is refused by both
// options the way a damaged file is: exit 2 and one line on standard error, and --replay says
// so before it opens any window (it runs here without a display at all).
TEST(ReplayOptions, AStartThatDoesNotFitTheWorldIsRefusedBeforeAnyWindow) {
    const std::string folder = harness::make_temp_folder("sf-replay-unfit");
    ASSERT_FALSE(folder.empty());
    const ReplayFile replay = record_a_run(43, 1, 300);
    ASSERT_FALSE(replay.start.objectPhases.empty());
    ReplayFile moreObjects = replay, fewerBlocks = replay, strangeShot = replay;
    moreObjects.start.objectPhases.push_back(0.5f);
    fewerBlocks.start.backdrop.pop_back();
    strangeShot.start.shots.push_back({"harpoon", 100, 100, 1, -1, 0, 0, 0, 0});
    struct Case {
        const ReplayFile& replay;
        std::string says;
    } cases[] = {
        {moreObjects,
         "its level has " + std::to_string(replay.start.objectPhases.size() + 1) + " objects"},
        {fewerBlocks, "backdrop blocks"},
        {strangeShot, "unknown weapon \"harpoon\""},
    };
    const std::string game = std::string(SF_GAME_DIR) + "/skyfloater";
    for (const Case& c : cases) {
        ASSERT_TRUE(harness::write_file(folder + "/unfit.replay", encode_replay(c.replay)));
        for (const char* option : {"--verify", "--replay"}) {
            SCOPED_TRACE(std::string(option) + ": " + c.says);
            const harness::Result r = run_game(game, folder, {option, "unfit.replay"},
                                               harness::Environment().unset("DISPLAY"));
            EXPECT_EQ(r.status, 2) << r.out << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("replay unfit.replay: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(folder + "/balloon.sav"));
    fs::remove_all(folder);
}

}  // namespace

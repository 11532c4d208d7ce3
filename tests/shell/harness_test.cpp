// The harness that the end-to-end tests run the game with: its command runner, environment,
// exit waits that end as soon as the process does, and its image type.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/command.h"
#include "tests/support/desktop.h"
#include "tests/support/game_run.h"
#include "tests/support/image.h"

namespace {

using harness::Image;
using harness::Rgb;

TEST(Harness, RunReportsHowTheProgramEnded) {
    struct Case {
        std::vector<std::string> argv;
        double seconds;
        int status;
    };
    const Case cases[] = {
        {{"sh", "-c", "exit 3"}, 60, 3},
        {{"sh", "-c", "kill -9 $$"}, 60, 128 + SIGKILL},
        {{"no-such-program-of-the-harness"}, 60, 127},
        {{"sleep", "30"}, 0.2, -1},  // killed when its time ran out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[0]);
        EXPECT_EQ(harness::run(c.argv, {}, c.seconds).status, c.status);
    }
    const harness::Result r = harness::run({"sh", "-c", "printf 'a\\0b'; echo err >&2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("a\0b", 3));
    EXPECT_EQ(r.err, "err\n");
}

TEST(Harness, TheLastChangeOfANameWinsAndUnsetRemovesIt) {
    setenv("SF_HARNESS_GONE", "here", 1);
    harness::Environment env;
    env.set("SF_HARNESS_A", "1").unset("SF_HARNESS_GONE").set("SF_HARNESS_A", "2 words");
    env.set("SF_HARNESS_B", "").unset("SF_HARNESS_B").set("SF_HARNESS_B", "back");
    const std::string out = harness::run({"env"}, env).out;
    EXPECT_NE(out.find("\nSF_HARNESS_A=2 words\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("SF_HARNESS_A=1"), std::string::npos) << out;
    EXPECT_NE(out.find("\nSF_HARNESS_B=back\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("SF_HARNESS_GONE"), std::string::npos) << out;
    unsetenv("SF_HARNESS_GONE");
}

// A program that ends at once: waiting for its window or its frames returns at once (a wait
// of ten minutes here would run into the test's time limit), and its end is reported.
TEST(Harness, WaitsEndWhenTheProgramHasEnded) {
    harness::GameRun game(harness::Desktop::from_environment());
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(game.start_program("/bin/sh", {"-c", "echo out; echo err >&2; exit 4"}));
    EXPECT_EQ(game.wait_window(600), 0u);
    EXPECT_FALSE(game.running());
    EXPECT_EQ(game.wait_exit(600), 4);
    EXPECT_EQ(game.wait_exit(600), 4) << "asked again";
    EXPECT_EQ(game.pid(), -1);
    EXPECT_EQ(game.output(), "out\n");
    EXPECT_EQ(game.error_output(), "err\n");
    EXPECT_TRUE(game.instances().empty());
    EXPECT_TRUE(game.wait_all_gone(600));
}

TEST(Harness, StartsRunAsTheGivenUserInTheGameFolder) {
    harness::GameRun game(harness::Desktop(""));
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(game.run_as(65534, 65534));
    game.env().set("SF_HARNESS_MARK", "x");
    // The user reads the folder's own copies of the pictures and sounds (the build tree may be
    // out of their reach) and runs the program, but writes nothing there.
    const std::string read = "cat see/* hearm/* | md5sum";
    const std::string script =
        "id -u; id -G; pwd; echo ${DISPLAY-none}; for d in see hearm; do [ -d $d ] && "
        "[ ! -L $d ] && echo $d copied; done; " +
        read + "; [ -x skyfloater ] && echo runs; touch written 2>/dev/null || echo not written";
    ASSERT_TRUE(game.start_program("/bin/sh", {"-c", script}));
    EXPECT_EQ(game.wait_exit(), 0);
    const std::string built = harness::run({"sh", "-c", "cd \"$0\" && " + read, SF_GAME_DIR}).out;
    ASSERT_EQ(built.size(), 36u) << built;
    EXPECT_EQ(game.output(), "65534\n65534\n" + game.folder().string() +
                                 "\nnone\nsee copied\nhearm copied\n" + built +
                                 "runs\nnot written\n")
        << game.error_output();
}

// A sanitizer build's leak suppressions lie in the source tree, which the other user may not
// reach: the game reads a copy in its folder, and the other options stay as they were.
TEST(Harness, AnotherUserReadsTheLeakSuppressionsFromTheGameFolder) {
    const char* before = std::getenv("LSAN_OPTIONS");
    const std::string kept = before ? before : "";
    const std::string hidden = harness::make_temp_folder("sf-harness-lsan");
    ASSERT_FALSE(hidden.empty());
    ASSERT_EQ(chmod(hidden.c_str(), 0700), 0);
    ASSERT_TRUE(harness::write_file(hidden + "/suppressions.txt", "leak:libnothing.so\n"));
    setenv("LSAN_OPTIONS",
           ("report_objects=1:suppressions=" + hidden + "/suppressions.txt:x=2").c_str(), 1);
    harness::GameRun game(harness::Desktop(""));
    const bool shared = game.run_as(65534, 65534);
    if (before)
        setenv("LSAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("LSAN_OPTIONS");
    harness::run({"rm", "-r", hidden});
    ASSERT_TRUE(shared);
    ASSERT_TRUE(game.start_program(
        "/bin/sh",
        {"-c", "echo \"$LSAN_OPTIONS\"; f=${LSAN_OPTIONS#*suppressions=}; cat \"${f%%:*}\""}));
    EXPECT_EQ(game.wait_exit(), 0) << game.error_output();
    EXPECT_EQ(game.output(), "report_objects=1:suppressions=" + game.folder().string() +
                                 "/lsan-suppressions.txt:x=2\nleak:libnothing.so\n");
}

TEST(Harness, ADesktopThatCannotBeReachedShowsNothing) {
    const harness::Desktop nowhere("");
    EXPECT_FALSE(nowhere.reachable());
    EXPECT_TRUE(nowhere.windows().empty());
    EXPECT_TRUE(nowhere.capture().empty());
    EXPECT_EQ(nowhere.size(), (harness::Desktop::Size{0, 0}));
    EXPECT_FALSE(nowhere.close_box(1));
}

TEST(Harness, PpmFilesAreReadOnlyWhenWhole) {
    const std::string folder = harness::make_temp_folder("sf-harness-ppm");
    ASSERT_FALSE(folder.empty());
    const std::string pixels("\xFF\x00\x10\x01\x02\x03", 6);
    struct Case {
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {"P6\n2 1\n255\n" + pixels, true},
        {"P6 2 1 255 " + pixels, true},
        {"P6\n2 1\n255\n" + pixels.substr(0, 5), false},  // cut short
        {"P3\n2 1\n255\n" + pixels, false},
        {"P6\n2 1\n65535\n" + pixels + pixels, false},
        {"P6\n0 1\n255\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12));
        ASSERT_TRUE(harness::write_file(folder + "/image.ppm", c.text));
        const Image image = harness::read_ppm(folder + "/image.ppm");
        ASSERT_EQ(!image.empty(), c.read);
        if (!c.read) continue;
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.at(0, 0), (Rgb{255, 0, 16}));
        EXPECT_EQ(image.at(1, 0), (Rgb{1, 2, 3}));
    }
    harness::run({"rm", "-r", folder});
}

TEST(Harness, ImagesCountColoursInsideBoxesCutToTheImage) {
    // 4 x 2: a red run of three in the top row (one a little off), blue below.
    Image image{4, 2, {255, 0, 0,   255, 0, 0,   250, 4, 0,   0, 0, 0,  //
                       0,   0, 255, 0,   0, 255, 0,   0, 255, 0, 0, 255}};
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    EXPECT_EQ(image.count(red), 2);
    EXPECT_EQ(image.count(red, {}, 5), 3);
    const harness::Spot spot = image.find(red, {}, 5);
    EXPECT_DOUBLE_EQ(spot.x, 1.0);
    EXPECT_DOUBLE_EQ(spot.y, 0.0);
    EXPECT_EQ(image.find(Rgb{9, 9, 9}).count, 0);
    EXPECT_EQ(image.find(Rgb{9, 9, 9}).x, -1);
    EXPECT_EQ(image.count(blue, {-5, 1, 100, 100}), 4) << "a box beyond the image is cut";
    EXPECT_EQ(image.count(blue, {2, 0, 1, 2}), 0) << "an empty box";
    EXPECT_EQ(image.count_other({red, blue}), 2);
    EXPECT_EQ(image.runs(0, red), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(image.runs(1, blue), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_TRUE(image.runs(2, black).empty()) << "a row below the image";
}

// A test that needs a private X server and cannot have one fails; it is never reported skipped
// (CTest would count that as a pass of the suite). Both ways of getting one are tried: a whole
// test program's server (the keyboard tests) and a test's own (a game fixture), with no Xvfb on
// the PATH.
TEST(Harness, ATestWhosePrivateXServerCannotStartFails) {
    const std::string tests = std::string(SF_BUILD_DIR) + "/tests/";
    struct Case {
        std::string program, filter;
    } cases[] = {
        {tests + "input_tests", "Keyboard.NumbersOutsideTheTableAreNeverHeld"},
        {tests + "shell_tests", "Quit.EscapeAndTheCloseBoxBothWriteTheSettings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        harness::Environment env;
        env.set("PATH", "/nonexistent");
        const harness::Result r = harness::run({c.program, "--gtest_filter=" + c.filter}, env, 60);
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("[  SKIPPED ]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Xvfb"), std::string::npos) << r.out;
    }
}

// The sanitizer job runs a failed test again only when LeakSanitizer's tracer crashed in it at
// exit and nothing else went wrong; scripts/tracer-crashes decides from ctest's own logs.
TEST(Harness, OnlyATracerCrashIsRunAgain) {
    const std::string folder = harness::make_temp_folder("sf-tracer");
    ASSERT_FALSE(folder.empty());
    const std::string logs = folder + "/Testing/Temporary";
    ASSERT_EQ(harness::run({"mkdir", "-p", logs}).status, 0);
    auto section = [](int n, const std::string& name, const std::string& output) {
        return std::to_string(n) + "/9 Testing: " + name + "\nTest command: /x\nOutput:\n" +
               output + "\n<end of output>\nTest time =   1.00 sec\nTest Failed.\n";
    };
    const std::string passed = "[  PASSED  ] 1 test.";
    const std::string crash =
        "Tracer caught signal 11: addr=0x0 pc=0x1 sp=0x2\n==7==LeakSanitizer has encountered a "
        "fatal error.";
    const std::string assertion = "/src/t.cpp:12: Failure\n[  FAILED  ] A.B (3 ms)";
    struct Case {
        const char* what;
        std::string failed, log;
        int status;
        std::string rerun;
    } cases[] = {
        {"tracer crashes only", "3:A.One\n5:A.Two\n",
         section(3, "A.One", passed + "\n" + crash) + section(4, "A.Other", passed) +
             section(5, "A.Two", crash),
         0, "A.One\nA.Two\n"},
        {"a failed assertion and then the crash", "3:A.One\n",
         section(3, "A.One", assertion + "\n" + crash), 1, ""},
        {"a crash beside a plain failure", "3:A.One\n4:A.Two\n",
         section(3, "A.One", crash) + section(4, "A.Two", assertion), 1, ""},
        {"a leak report", "3:A.One\n",
         section(3, "A.One", "ERROR: LeakSanitizer: detected memory leaks\n" + crash), 1, ""},
        {"no list of failed tests", "", section(3, "A.One", crash), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::write_file(logs + "/LastTestsFailed.log", c.failed);
        harness::write_file(logs + "/LastTest.log", c.log);
        const harness::Result r =
            harness::run({std::string(SF_SOURCE_DIR) + "/scripts/tracer-crashes", folder});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.rerun);
    }
    harness::run({"rm", "-rf", folder});
}

}  // namespace

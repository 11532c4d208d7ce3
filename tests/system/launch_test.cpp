/*
 * Tests how a parameter text is split into words, how a program name is looked up, and how the
 * program is started. The RunProgram tests work in a temporary folder whose bin holds small shell
 * scripts. The report script writes what it was given to the file named by OUT, which a test sets
 * before starting it, and the test then waits for that file, because run_program returns without
 * waiting for the program to end.
 */
#include "system/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(SplitProgramParameters, Words) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Quotes group words only at the start of a word, so a"b stays as written, and an empty pair
    // gives an empty word. Backslashes and shell characters are ordinary text.
    const Case cases[] = {
        {"", {}},
        {"-w", {"-w"}},
        {"\"a b\" c", {"a b", "c"}},
        {"  one\ttwo\nthree  ", {"one", "two", "three"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {"\"\" x", {"", "x"}},
        {"a\"b c", {"a\"b", "c"}},
        {"$(reboot) ;ls `id` |x", {"$(reboot)", ";ls", "`id`", "|x"}},
        {"back\\slash \\\"", {"back\\slash", "\\\""}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_program_parameters(c.text), c.words) << c.text;
}

TEST(SplitProgramParameters, KeepsAtMost510Words) {
    // The numbers 0 to 599 make 600 words; the first 510 are kept, so the last one is "509".
    std::string text;
    for (int i = 0; i < 600; ++i) text += std::to_string(i) + " ";
    const auto words = split_program_parameters(text);
    ASSERT_EQ(words.size(), 510u);
    EXPECT_EQ(words.back(), "509");
}

// A temporary folder with helper scripts; PATH and the working folder are restored after.
class RunProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running at the same time apart; a leftover
        // folder of the same name is cleared first.
        root_ = fs::temp_directory_path() /
                ("launch_test_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "work");
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        oldDir_ = fs::current_path();
        // Writes its parent's id, its folder and its arguments, one a line, then marks the end.
        script("report",
               "#!/bin/sh\nout=\"$OUT\"\n{ echo \"$PPID\"; pwd; echo \"$#\";"
               " for a in \"$@\"; do echo \"$a\"; done; } > \"$out.tmp\"\n"
               "mv \"$out.tmp\" \"$out\"\n");
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        // Leaves the temporary folder before it is deleted, since a test may have made it the
        // working folder.
        fs::current_path(oldDir_);
        fs::remove_all(root_);
    }

    fs::path script(const std::string& name, const std::string& body, bool executable = true) {
        const fs::path file = root_ / "bin" / name;
        // The unnamed stream closes at the end of this statement, so the script is complete and no
        // longer open for writing when it is run.
        std::ofstream(file) << body;
        chmod(file.c_str(), executable ? 0755 : 0644);
        return file;
    }

    // Waits (bounded) for the report file and returns its lines.
    std::vector<std::string> wait_for_report(const fs::path& file) {
        // Waits up to 500 times 10 ms, about five seconds. The script renames its finished output
        // into place, so a file that exists is whole. After a timeout the result is empty and the
        // caller's size check fails.
        for (int i = 0; i < 500 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path root_;
    std::string oldPath_;
    fs::path oldDir_;
};

TEST_F(RunProgram, ProgramsThatCannotBeFoundGiveZero) {
    setenv("PATH", (root_ / "bin").c_str(), 1);
    EXPECT_EQ(run_program("no_such_program_here", "", ""), 0);
    // "./" and "/" names are never looked up on PATH, even when PATH has that name.
    script("missing", "#!/bin/sh\nexit 0\n");
    // The work folder holds no "missing", while bin, the only PATH entry, does; a lookup by PATH
    // would therefore show up as a 1 below.
    fs::current_path(root_ / "work");
    EXPECT_EQ(run_program("./missing", "", ""), 0);
    EXPECT_EQ(run_program("/missing", "", ""), 0);
    EXPECT_EQ(find_program("missing"), (root_ / "bin" / "missing").string());
    // Not executable, empty, or a folder.
    script("plain", "#!/bin/sh\n", false);
    script("empty", "");
    fs::create_directories(root_ / "bin" / "folder");
    // Each is tried both by bare name through PATH and by full path, and both ways must refuse it.
    for (const char* name : {"plain", "empty", "folder"}) {
        EXPECT_EQ(find_program(name), "") << name;
        EXPECT_EQ(run_program((root_ / "bin" / name).string(), "", ""), 0) << name;
    }
    // The script "missing" still exists in bin, but without PATH its bare name leads nowhere.
    unsetenv("PATH");
    EXPECT_EQ(run_program("missing", "", ""), 0);
    EXPECT_EQ(run_program("", "", ""), 0);
}

TEST_F(RunProgram, PathEntriesAreSearchedInOrder) {
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    fs::copy(root_ / "bin" / "report", root_ / "second" / "report");
    // The path starts with empty entries and an existing folder without the program. The copy in
    // second must win over the one in bin, and the slash ending its entry must not be doubled in
    // the result.
    const std::string path = "::" + (root_ / "first").string() + ":" + (root_ / "second").string() +
                             "/:" + (root_ / "bin").string();
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(find_program("report"), (root_ / "second" / "report").string());
}

TEST_F(RunProgram, PassesTheWordsAsArgumentsWithoutAShell) {
    const fs::path out = root_ / "out1";
    setenv("OUT", out.c_str(), 1);
    // The old PATH stays at the end because the report script itself needs mv.
    setenv("PATH", ((root_ / "bin").string() + ":" + oldPath_).c_str(), 1);
    ASSERT_EQ(run_program("report", "\"a b\" c  $(touch\tinjected)", ""), 1);
    const auto lines = wait_for_report(out);
    // Three lines for parent id, folder and argument count, then one for each of the four words.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "4");
    EXPECT_EQ(lines[3], "a b");
    EXPECT_EQ(lines[4], "c");
    EXPECT_EQ(lines[5], "$(touch");
    EXPECT_EQ(lines[6], "injected)");
    // A shell would have run touch in the caller's working folder, as no other folder was given.
    EXPECT_FALSE(fs::exists(oldDir_ / "injected"));
}

TEST_F(RunProgram, StartsInTheGivenFolderWithOneParameter) {
    const fs::path out = root_ / "out2";
    setenv("OUT", out.c_str(), 1);
    ASSERT_EQ(run_program((root_ / "bin" / "report").string(), "-w", (root_ / "work").string()), 1);
    const auto lines = wait_for_report(out);
    ASSERT_EQ(lines.size(), 4u);
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved first.
    EXPECT_EQ(fs::path(lines[1]), fs::canonical(root_ / "work"));
    EXPECT_EQ(lines[2], "1");
    EXPECT_EQ(lines[3], "-w");
}

TEST_F(RunProgram, StartedProgramOutlivesItsCallerAndIsNoChild) {
    const fs::path out = root_ / "out3";
    setenv("OUT", out.c_str(), 1);
    // The exec keeps the process id and parent, so the parent id that report prints is the one
    // slow was started with.
    const fs::path slow = script("slow", "#!/bin/sh\nsleep 0.3\nexec \"" +
                                             (root_ / "bin" / "report").string() + "\" \"$@\"\n");
    // The caller is a process of its own that ends right after starting the program.
    const pid_t caller = fork();
    ASSERT_GE(caller, 0);
    // _exit ends the forked copy at once, without running the test program's own exit handlers or
    // flushing its buffers a second time.
    if (caller == 0) _exit(run_program(slow.string(), "still here", "") == 1 ? 0 : 3);
    int status = 0;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(out)) << "the program should still be sleeping";

    const auto lines = wait_for_report(out);
    ASSERT_EQ(lines.size(), 5u);
    // The program's parent is neither the process that asked for the start nor this one.
    EXPECT_NE(lines[0], std::to_string(caller));
    EXPECT_NE(lines[0], std::to_string(getpid()));
    EXPECT_EQ(lines[3], "still");

    // Started from this process: nothing is left for us to wait for.
    const fs::path out2 = root_ / "out4";
    setenv("OUT", out2.c_str(), 1);
    ASSERT_EQ(run_program(slow.string(), "", ""), 1);
    // The caller was already waited for above, so ECHILD here means that run_program left no
    // child, running or ended. WNOHANG keeps a running child from blocking the test.
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // No words were passed, so only the three fixed lines appear. Waiting for them also lets the
    // script finish before TearDown deletes its folder.
    EXPECT_EQ(wait_for_report(out2).size(), 3u);
}

TEST_F(RunProgram, FoundButNotRunnableStillCountsAsStarted) {
    // Executable bits on a file that is no program: the start fails in the new process.
    const fs::path junk = script("junk",
                                 "\x7f"
                                 "ELF not really");
    // The 1 says that an executable file was found and a start was tried, not that the program
    // ran.
    EXPECT_EQ(run_program(junk.string(), "", ""), 1);
}

}  // namespace

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/files.h"
#include "tests/support/temp_folder_fixture.h"

namespace {

class Files : public harness::TempFolderTest {
protected:
    void SetUp() override {
        init_files();
        harness::TempFolderTest::SetUp();
    }
    void TearDown() override {
        end_files();
        harness::TempFolderTest::TearDown();
    }
};

TEST_F(Files, EveryLineEndIsUnderstood) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\rc\n", {"a", "b", "c"}}, {"x", {"x"}},   {std::string("a\0b\n", 4), {"a", "b"}},
        {"\n\nz", {"", "", "z"}},         {"q\r", {"q"}}, {"", {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string path = put("case" + std::to_string(i++), c.bytes);
        ASSERT_NE(read_file(0, path), 0);
        for (const std::string& line : c.lines) EXPECT_EQ(read_line(0), line) << path;
        EXPECT_EQ(read_line(0), "");  // end of file: empty lines from now on
        EXPECT_EQ(read_line(0), "");
        close_file(0);
    }
}

TEST_F(Files, CrAtABufferBoundaryPushesBackTheNextByte) {
    // The CR is the last byte of the first 4096-byte fill; the byte after it comes from the next.
    std::string first(4095, 'a');
    std::string path = put("edge", first + "\rb\n" + std::string(5000, 'c'));
    ASSERT_NE(read_file(0, path), 0);
    EXPECT_EQ(read_line(0), first);
    EXPECT_EQ(read_line(0), "b");
    EXPECT_EQ(read_line(0), std::string(5000, 'c'));
    EXPECT_EQ(read_line(0), "");
    close_file(0);
}

TEST_F(Files, LongLinesAreReadWhole) {
    std::string longLine(10000, 'L');
    std::string path = put("long", longLine + "\nshort\n");
    ASSERT_NE(read_file(0, path), 0);
    EXPECT_EQ(read_line(0), longLine);
    EXPECT_EQ(read_line(0), "short");
    close_file(0);
}

TEST_F(Files, WrittenLinesEndInALineFeedAndReachTheFileOnClose) {
    std::string path = dir + "/out.txt";
    ASSERT_NE(create_file(0, path), 0);
    EXPECT_EQ(write_line(0, ""), 1);
    EXPECT_EQ(write_line(0, "12345678"), 9);
    EXPECT_EQ(write_line(0, "last"), 5);
    close_file(0);
    EXPECT_EQ(contents(path), "\n12345678\nlast\n");

    // More than one buffer's worth, including a write larger than the buffer itself.
    std::string big(5000, 'B');
    ASSERT_NE(create_file(0, path), 0);
    for (int i = 0; i < 3; ++i) write_line(0, std::string(3000, char('0' + i)));
    write_line(0, big);
    close_file(0);
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += std::string(3000, char('0' + i)) + "\n";
    EXPECT_EQ(contents(path), expected + big + "\n");
}

TEST_F(Files, ReadingThenWritingContinuesWhereTheReaderStopped) {
    std::string path = put("rw", "one\ntwo\nthree\n");
    ASSERT_NE(open_file(0, path), 0);
    EXPECT_EQ(read_line(0), "one");
    write_line(0, "TWO");  // overwrites "two\n" in place, not after the read-ahead
    EXPECT_EQ(read_line(0), "three");
    close_file(0);
    EXPECT_EQ(contents(path), "one\nTWO\nthree\n");
}

TEST_F(Files, OpeningRulesAndHandles) {
    std::string missing = dir + "/missing.txt";
    EXPECT_EQ(read_file(0, missing), 0);
    EXPECT_EQ(file_size(missing), -1);
    EXPECT_EQ(read_file(-1, missing), 0);

    ASSERT_NE(open_file(0, missing), 0);  // created
    close_file(0);
    EXPECT_EQ(file_size(missing), 0);

    std::string kept = put("kept", "keep\n");
    ASSERT_NE(open_file(0, kept), 0);  // not emptied
    EXPECT_EQ(read_line(0), "keep");
    close_file(0);

    ObjectId a = create_file(-1, dir + "/a");
    ObjectId b = create_file(-1, dir + "/b");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < 0 || a >= 16);  // never mistaken for a number
    write_line(a, "A");
    write_line(b, "B");
    close_file(a);
    close_file(b);
    EXPECT_EQ(contents(dir + "/a"), "A\n");
    EXPECT_EQ(contents(dir + "/b"), "B\n");

    // A closed or never-opened number is harmless.
    EXPECT_EQ(write_line(3, "x"), 0);
    EXPECT_EQ(read_line(3), "");
    close_file(3);
    close_file(-1);
    EXPECT_EQ(create_file(0, dir + "/no/such/folder/file"), 0);
}

TEST_F(Files, ReopeningANumberClosesAndFlushesItsFile) {
    std::string first = dir + "/first";
    ASSERT_NE(create_file(2, first), 0);
    write_line(2, "pending");
    ASSERT_NE(create_file(2, dir + "/second"), 0);
    EXPECT_EQ(contents(first), "pending\n");
}

TEST_F(Files, EndFilesFlushesEveryOpenFile) {
    ASSERT_NE(create_file(0, dir + "/x"), 0);
    ObjectId h = create_file(-1, dir + "/y");
    write_line(0, "x");
    write_line(h, "y");
    end_files();
    EXPECT_EQ(contents(dir + "/x"), "x\n");
    EXPECT_EQ(contents(dir + "/y"), "y\n");
    EXPECT_EQ(write_line(0, "gone"), 0);
}

TEST_F(Files, PathServices) {
    EXPECT_EQ(file_size("."), -2);
    EXPECT_EQ(file_size(put("three", "abc")), 3);

    std::string sub = dir + "/sub";
    EXPECT_EQ(create_directory(sub), 1);
    struct stat st {};
    ASSERT_EQ(stat(sub.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(create_directory(sub), 0);  // exists already
    EXPECT_EQ(file_size(sub), -2);

    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_EQ(set_current_directory(sub), 0);
    EXPECT_EQ(file_size("../three"), 3);
    EXPECT_EQ(set_current_directory(dir + "/nowhere"), -1);
    EXPECT_EQ(set_current_directory(before), 0);

    EXPECT_EQ(path_part("/a/b/prog"), "/a/b/");
    EXPECT_EQ(path_part("prog"), "");
    EXPECT_EQ(path_part(""), "");
    EXPECT_EQ(path_part("\"/a/b c/d"), "/a/b c/");
    EXPECT_EQ(path_part("/"), "/");
}

TEST_F(Files, ReplacingAFileWritesTheWholeTextUnderItsName) {
    const std::string path = put("saved", "old contents\n");
    const std::string temporary = temporary_name(path);
    EXPECT_EQ(temporary, path + "." + std::to_string(getpid()) + ".new");
    EXPECT_EQ(replace_file(path, "new\ncontents\n"), 1);
    EXPECT_EQ(contents(path), "new\ncontents\n");
    EXPECT_EQ(file_size(temporary), -1) << "the temporary name is gone after the rename";

    const std::string big(1 << 20, 'x');  // more than one write call may take
    EXPECT_EQ(replace_file(path, big), 1);
    EXPECT_EQ(contents(path), big);
    EXPECT_EQ(replace_file(path, ""), 1);
    EXPECT_EQ(file_size(path), 0);
}

TEST_F(Files, AFailedReplaceLeavesTheOldFileAndNoTemporaryFile) {
    const std::string path = put("saved", "old\n");
    const std::string folder = dir + "/folder";
    ASSERT_EQ(create_directory(folder), 1);
    ASSERT_EQ(create_directory(folder + "/inside"), 1);
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"the temporary file cannot be made", dir + "/missing/saved"},
        // The rename fails: a folder that is not empty cannot be replaced by a file.
        {"the name is a folder", folder},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replace_file(c.path, "new\n"), 0) << c.what;
        EXPECT_EQ(file_size(temporary_name(c.path)), -1) << c.what;
    }
    EXPECT_EQ(contents(path), "old\n");
    EXPECT_EQ(file_size(folder), -2);
    EXPECT_EQ(file_size(folder + "/inside"), -2);
}

// A leftover at the temporary name is replaced, not used: a link is not written through (the
// file it points to stays), and a FIFO is not waited on for a reader. The child gives up after
// ten seconds, so a replace that blocks fails here. The child's temporary name is its own.
TEST_F(Files, ReplaceNeverWritesThroughWhatHoldsTheTemporaryName) {
    const std::string path = put("saved", "old\n");
    const std::string outside = put("outside", "keep\n");
    struct Case {
        const char* what;
        bool (*make)(const std::string& temporary, const std::string& outside);
    } cases[] = {
        {"a link to another file",
         [](const std::string& t, const std::string& o) {
             return symlink(o.c_str(), t.c_str()) == 0;
         }},
        {"a FIFO",
         [](const std::string& t, const std::string&) { return mkfifo(t.c_str(), 0644) == 0; }},
        {"a stale file",
         [](const std::string& t, const std::string&) {
             std::ofstream(t) << "stale stale stale\n";
             return true;
         }},
    };
    for (const Case& c : cases) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            char ready;
            if (read(go[0], &ready, 1) != 1) _exit(6);
            alarm(10);
            _exit(replace_file(path, "new\n") == 1 ? 0 : 5);
        }
        close(go[0]);
        const std::string temporary = path + "." + std::to_string(child) + ".new";
        const bool made = c.make(temporary, outside);
        EXPECT_EQ(write(go[1], "g", 1), 1);
        close(go[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(made) << c.what;
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        EXPECT_EQ(contents(path), "new\n") << c.what;
        EXPECT_EQ(contents(outside), "keep\n") << c.what;
        EXPECT_EQ(file_size(temporary), -1) << c.what;
        std::ofstream(path) << "old\n";
    }
}

// A writer in a child process of its own: it makes its temporary file for path, as replace_file
// names it, and waits. Returns its id once the file is there.
pid_t start_writer(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        std::ofstream(temporary_name(path)) << "half a sav";
        if (write(ready[1], "r", 1) != 1) _exit(1);
        alarm(60);  // never outlives a test that fails on the way
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte;
    const bool made = child > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return made ? child : -1;
}

// The temporary files that writers left: those of writers that were killed go, a running
// writer's stays, and so does everything that only looks like one.
TEST_F(Files, StaleTemporaryFilesOfKilledWritersAreRemoved) {
    const std::vector<std::string> names = {"balloon.sav", "last.replay"};
    const pid_t killed[2] = {start_writer(dir + "/balloon.sav"),
                             start_writer(dir + "/last.replay")};
    const pid_t running = start_writer(dir + "/balloon.sav");
    for (const pid_t writer : killed) {
        ASSERT_GT(writer, 0);
        ASSERT_EQ(kill(writer, SIGKILL), 0);
        ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    }
    ASSERT_GT(running, 0);
    const std::string dead = std::to_string(killed[0]);
    put("notes.txt." + dead + ".new", "not one of ours");
    put("balloon.sav." + dead + ".old", "another ending");
    put("balloon.sav.0" + dead + ".new", "not a process id as written");
    put("xballoon.sav." + dead + ".new", "another name");
    ASSERT_EQ(mkdir((dir + "/last.replay.1" + dead + ".new").c_str(), 0700), 0);
    ASSERT_EQ(symlink("balloon.sav", (dir + "/balloon.sav.2" + dead + ".new").c_str()), 0);
    struct Case {
        std::string name;
        bool stays;
    } cases[] = {
        {"balloon.sav." + dead + ".new", false},
        {"last.replay." + std::to_string(killed[1]) + ".new", false},
        {"balloon.sav." + std::to_string(running) + ".new", true},
        {"notes.txt." + dead + ".new", true},
        {"balloon.sav." + dead + ".old", true},
        {"balloon.sav.0" + dead + ".new", true},
        {"xballoon.sav." + dead + ".new", true},
        {"last.replay.1" + dead + ".new", true},
    };
    for (const Case& c : cases) ASSERT_NE(file_size(dir + "/" + c.name), -1) << c.name;

    EXPECT_EQ(remove_stale_temporary_files(dir + "/", names), 2);
    for (const Case& c : cases) EXPECT_EQ(file_size(dir + "/" + c.name) != -1, c.stays) << c.name;
    struct stat st {};
    EXPECT_EQ(lstat((dir + "/balloon.sav.2" + dead + ".new").c_str(), &st), 0) << "the link stays";

    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
}

// Two processes that each read a counter file, add one and replace it, a hundred times each,
// under the folder's lock: no increment is lost. Without the lock the reads and replaces
// interleave and increments vanish. A holder that never lets go delays a lock by a bounded time.
TEST_F(Files, TheFolderLockKeepsReadChangeReplaceWhole) {
    const std::string path = put("counter", "0\n");
    constexpr int ROUNDS = 100;
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            init_files();
            for (int i = 0; i < ROUNDS; ++i) {
                FolderLock lock(path);
                if (!lock.held()) _exit(4);
                const ObjectId f = read_file(NEW_OBJECT, path);
                const int n = std::atoi(read_line(f).c_str());
                close_file(f);
                if (replace_file(path, std::to_string(n + 1) + "\n") != 1) _exit(5);
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(contents(path), std::to_string(2 * ROUNDS) + "\n");

    // Held elsewhere and never given back: the lock gives up within a few seconds, unheld.
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FolderLock lock(path);
        pause();
        _exit(0);
    }
    // The holder has the lock once a try of ours fails.
    bool taken = false;
    for (int i = 0; i < 200 && !taken; ++i) {
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        taken = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        if (!taken) usleep(10000);
    }
    EXPECT_TRUE(taken);
    {
        FolderLock lock(path);
        EXPECT_FALSE(lock.held());
    }
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    FolderLock lock(path);
    EXPECT_TRUE(lock.held());
}

// A bounded line read hands out at most the bound and leaves the rest of a longer line for the
// next read; line ends at the bound still end the line. Only regular files open this way.
TEST_F(Files, BoundedLinesAndRegularFilesOnly) {
    const std::string path = put("bounded", "abcd\nabcde\r\nxy\rabcdefghij");
    ASSERT_NE(read_regular_file(1, path), 0);
    struct Step {
        int whole;
        const char* line;
    };
    const Step steps[] = {{1, "abcd"}, {0, "abcd"}, {1, "e"},  {1, "xy"},
                          {0, "abcd"}, {0, "efgh"}, {1, "ij"}, {1, ""}};
    std::string line;
    for (const Step& s : steps) {
        EXPECT_EQ(read_line_within(1, 4, &line), s.whole) << s.line;
        EXPECT_EQ(line, s.line);
    }
    close_file(1);
    EXPECT_EQ(read_line_within(1, 4, &line), 1);  // no file: an empty, complete line
    EXPECT_EQ(line, "");

    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& other : {fifo, dir, std::string("/dev/null"), dir + "/missing"})
        EXPECT_EQ(read_regular_file(NEW_OBJECT, other), 0) << other;
}

}  // namespace

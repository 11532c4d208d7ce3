#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "system/checksum.h"
#include "system/files.h"
#include "system/random.h"
#include "system/save_folder.h"
#include "system/text.h"
#include "world/game_state.h"

namespace fs = std::filesystem;

namespace {

std::string read_whole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_whole(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Whether a temporary file of any writer (named after the settings file) is left in the current
// folder.
bool temporary_left() {
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().rfind(std::string(SETTINGS_FILE) + ".", 0) == 0)
            return true;
    return false;
}

// Each test runs in a fresh temporary data folder with a fresh game state.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("settings_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        init_files();
        fresh_start();
    }
    void TearDown() override {
        fs::current_path(oldDir_);
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }

    // What a new program start does before it reads the file.
    static void fresh_start() {
        clear_game_state();
        game.recordAbu = 0;
        game.balloonColour = -1;
        reset_settings_state();
    }
    static void start_and_read() {
        fresh_start();
        read_settings();
    }
    static std::string stored(float record, int colour) {
        fresh_start();
        read_settings();
        game.recordAbu = record;
        game.balloonColour = colour;
        EXPECT_EQ(write_settings(), 1);
        return read_whole(SETTINGS_FILE);
    }

    fs::path dir_, oldDir_;
};

TEST(CheckLine, IsThirtyCharactersOfTheMd5OfNumberAndDraw) {
    const std::string check = check_line("12.5");
    ASSERT_EQ(check.size(), 30u);
    EXPECT_EQ(check.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(check, check_line("12.5"));
    EXPECT_NE(check, check_line("12.6"));
    // The drawn number is appended to the text before hashing: one of the generator's values
    // must reproduce the line.
    const std::string digest = md5_hex("12.5" + std::to_string([] {
                                           random_seed(0x5EED1003);
                                           return random_int(999999);
                                       }()));
    EXPECT_EQ(check, digest.substr(1, 30));
}

TEST(CheckLine, LeavesTheGamesSequenceWhereItWas) {
    // The game's sequence goes on past a check as if there had been none, so a record saved in
    // the middle of a run changes nothing of the run.
    random_seed(4321);
    random_int(5);
    const int32_t expected = random_int(1000000000);
    random_seed(4321);
    random_int(5);
    check_line("1.0");
    EXPECT_EQ(random_int(1000000000), expected);
    // And never the check's own fixed sequence.
    random_seed(0x5EED1003);
    random_int(999999);
    EXPECT_NE(random_int(1000000000), expected);
}

TEST_F(Settings, FreshInstallWritesZeroAndNoColourLine) {
    read_settings();
    EXPECT_EQ(game.recordAbu, 0.0f);
    EXPECT_EQ(game.balloonColour, -1);
    ASSERT_EQ(write_settings(), 1);
    EXPECT_EQ(read_whole(SETTINGS_FILE), "0.0 ABU\n" + check_line("0.0") + "\n");
    EXPECT_FALSE(temporary_left());
}

TEST_F(Settings, RecordAndColourRoundTrip) {
    EXPECT_EQ(stored(12.34f, 0x0000FF), "12.3 ABU\n" + check_line("12.3") + "\nFF0000\n");
    start_and_read();
    EXPECT_FLOAT_EQ(game.recordAbu, 12.3f);
    EXPECT_EQ(game.balloonColour, 0x0000FF);

    struct Case {
        int colour;
        const char* line;
    };
    const Case colours[] = {{0x00FF00, "00FF00"}, {0x0000FF, "FF0000"}, {0xFF0000, "0000FF"},
                            {0, "000000"},        {0x0080FF, "FF8000"}, {0x123456, "563412"}};
    for (const Case& c : colours) {
        const std::string text = stored(1.0f, c.colour);
        EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), std::string(c.line) + "\n");
        start_and_read();
        EXPECT_EQ(game.balloonColour, c.colour) << c.line;
    }
}

TEST_F(Settings, ColourLineRules) {
    struct Case {
        const char* line;
        int colour;
    };
    const Case cases[] = {
        {"ff8000", 0x0080FF}, {"FF8000", 0x0080FF}, {"#FF8000", -1}, {"FF80", -1}, {"", -1},
        {"FF8000 ", -1}};
    for (const Case& c : cases) {
        // The colour is taken whether or not the record checks out.
        write_whole(SETTINGS_FILE, std::string("9.9 ABU\nnot a check\n") + c.line + "\n");
        start_and_read();
        EXPECT_EQ(game.balloonColour, c.colour) << c.line;
        EXPECT_EQ(game.recordAbu, 0.0f);
    }
}

TEST_F(Settings, RecordNeedsAMatchingCheckLine) {
    // Edited by hand: the number changed, the check stayed.
    write_whole(SETTINGS_FILE, "99.9 ABU\n" + check_line("12.5") + "\n");
    start_and_read();
    EXPECT_EQ(game.recordAbu, 0.0f);
    // Without " ABU" and with Windows or old Mac line ends: accepted when the check matches.
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        write_whole(SETTINGS_FILE, "12.5" + end + check_line("12.5") + end + "00FF00" + end);
        start_and_read();
        EXPECT_FLOAT_EQ(game.recordAbu, 12.5f);
        EXPECT_EQ(game.balloonColour, 0x00FF00);
    }
    // The check compares the whole line, case included.
    std::string upper = check_line("12.5");
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    write_whole(SETTINGS_FILE, "12.5 ABU\n" + upper + "\n");
    start_and_read();
    EXPECT_EQ(game.recordAbu, 0.0f);
}

TEST_F(Settings, NeverWrittenBeforeItWasRead) {
    write_whole(SETTINGS_FILE, "42.0 ABU\n" + check_line("42.0") + "\nFF8000\n");
    const std::string before = read_whole(SETTINGS_FILE);
    fresh_start();
    // A fatal error before the file was read reaches the quit path with record 0.
    EXPECT_EQ(write_settings(), 0);
    EXPECT_EQ(read_whole(SETTINGS_FILE), before);
    start_and_read();
    EXPECT_FLOAT_EQ(game.recordAbu, 42.0f);
    EXPECT_EQ(game.balloonColour, 0x0080FF);
}

// Runs body in a child process and returns its wait status.
template <class F>
int in_child(F body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

std::string settings_text(const std::string& number, const std::string& colour) {
    return number + " ABU\n" + check_line(number) + "\n" + (colour.empty() ? "" : colour + "\n");
}

// Two games sharing the folder, one quitting after the other: whichever order, the better
// record stays and the colour is the later one's. The other game writes through its own
// process, as a second instance does.
TEST_F(Settings, AGameThatQuitsLaterKeepsTheOthersBetterRecord) {
    struct Case {
        float mine, other;
        const char* kept;
    };
    for (const Case c :
         {Case{0.0f, 0.0f, "0.0"}, Case{9.7f, 28.0f, "28.0"}, Case{28.0f, 9.7f, "28.0"}}) {
        SCOPED_TRACE(c.kept);
        fs::remove(SETTINGS_FILE);
        start_and_read();  // this game starts first, on a fresh install
        const float other = c.other;
        const int status = in_child([other] {
            fresh_start();
            read_settings();
            game.recordAbu = other;
            game.balloonColour = 0x0000FF;
            _exit(write_settings() == 1 ? 0 : 5);
        });
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        game.recordAbu = c.mine;
        game.balloonColour = 0x00FF00;
        EXPECT_EQ(write_settings(), 1);
        EXPECT_EQ(read_whole(SETTINGS_FILE), settings_text(c.kept, "00FF00"));
        EXPECT_FLOAT_EQ(game.recordAbu, c.mine) << "the game's own record is left alone";
    }
    // A colourless game writes no colour line, whatever the other chose.
    start_and_read();
    game.balloonColour = -1;
    EXPECT_EQ(write_settings(), 1);
    EXPECT_EQ(read_whole(SETTINGS_FILE), settings_text("28.0", ""));
}

// Two games that quit at the same moment, fifty times: each says it saved (each moves only its
// own new file), no temporary file stays, and the file is whole and holds the better record,
// with the colour of one of them.
TEST_F(Settings, TwoGamesQuittingTogetherKeepTheBetterRecordInOneWholeFile) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        write_whole(SETTINGS_FILE, settings_text("1.0", ""));
        const float records[2] = {float(10 + round), round % 2 ? 40.5f : 3.5f};
        const int colours[2] = {0x0000FF, 0xFF0000};
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                close(go[1]);
                fresh_start();
                read_settings();
                game.recordAbu = records[k];
                game.balloonColour = colours[k];
                char none;
                if (read(go[0], &none, 1) != 0) _exit(6);  // both go when the pipe closes
                _exit(write_settings() == 1 ? 0 : 5);
            }
        }
        close(go[0]);
        close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "a game that saved said it did not";
        }
        const std::string best = format_real1(std::max(records[0], records[1]));
        const std::string now = read_whole(SETTINGS_FILE);
        EXPECT_TRUE(now == settings_text(best, "FF0000") || now == settings_text(best, "0000FF"))
            << now;
        EXPECT_FALSE(temporary_left());
    }
}

TEST_F(Settings, CrashWhileWritingKeepsThePreviousFile) {
    EXPECT_NE(stored(42.0f, 0x0080FF), "");
    const std::string before = read_whole(SETTINGS_FILE);
    // The process is killed by the file-size limit in the middle of the new file.
    const int status = in_child([] {
        struct rlimit limit = {12, 12};
        setrlimit(RLIMIT_FSIZE, &limit);
        read_settings();
        game.recordAbu = 77.7f;
        write_settings();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(read_whole(SETTINGS_FILE), before);
    start_and_read();
    EXPECT_FLOAT_EQ(game.recordAbu, 42.0f);
    EXPECT_EQ(game.balloonColour, 0x0080FF);
}

TEST_F(Settings, AFailedWriteReportsFailureAndKeepsThePreviousFile) {
    struct Case {
        const char* what;
        bool readOnlyFolder;  // the data folder's permissions, set before the attempt
        void (*inChild)();    // the child's limits for the attempt
    };
    const Case cases[] = {
        {"full disk", false,
         [] {
             signal(SIGXFSZ, SIG_IGN);  // writes past the limit now fail like a full disk
             struct rlimit limit = {12, 12};
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
        {"read-only folder", true,
         [] {
             // Root may write anywhere: drop to an ordinary user for the attempt.
             if (geteuid() == 0 && setuid(65534) != 0) _exit(4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(stored(42.0f, 0x0080FF), "");
        const std::string before = read_whole(SETTINGS_FILE);
        if (c.readOnlyFolder)
            fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        const int status = in_child([&c] {
            c.inChild();
            read_settings();
            game.recordAbu = 77.7f;
            _exit(write_settings() == 0 ? 0 : 5);
        });
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(read_whole(SETTINGS_FILE), before);
        EXPECT_FALSE(temporary_left());
        fs::permissions(dir_, fs::perms::owner_all);
    }
}

TEST_F(Settings, AFileThatExistsButCannotBeReadIsNeverOverwritten) {
    EXPECT_NE(stored(42.0f, 0x0080FF), "");
    const std::string before = read_whole(SETTINGS_FILE);
    fs::permissions(SETTINGS_FILE, fs::perms::none);
    // The folder itself stays writable for everyone: only the file is out of reach.
    fs::permissions(dir_, fs::perms::all);
    const int status = in_child([] {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(4);
        fresh_start();
        read_settings();
        if (game.recordAbu != 0 || game.balloonColour != -1) _exit(6);
        // Named, so that the quit can say which file it kept.
        if (unreadable_settings_file() != std::string("./") + SETTINGS_FILE) _exit(7);
        game.recordAbu = 1.0f;
        _exit(write_settings() == 0 ? 0 : 5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::permissions(SETTINGS_FILE, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_whole(SETTINGS_FILE), before);
}

// A record is a distance: a number text that checks out but reads as no finite distance of
// zero or more (a record that overflowed on an earlier save, a file edited with its check
// recomputed) reads as 0. The colour line is still taken.
TEST_F(Settings, ARecordThatIsNoDistanceReadsAsZero) {
    struct Case {
        const char* number;
        float record;
    };
    const Case cases[] = {{"inf", 0.0f},  {"-inf", 0.0f}, {"1e39", 0.0f}, {"nan", 0.0f},
                          {"-5.0", 0.0f}, {"-0.1", 0.0f}, {"0.0", 0.0f},  {"3.5", 3.5f}};
    for (const Case& c : cases) {
        write_whole(SETTINGS_FILE,
                    std::string(c.number) + " ABU\n" + check_line(c.number) + "\nFF8000\n");
        start_and_read();
        EXPECT_EQ(game.recordAbu, c.record) << c.number;
        EXPECT_EQ(game.balloonColour, 0x0080FF) << c.number;
    }
}

// Each line is read with a bound: a line longer than 4096 bytes makes the whole file damaged
// (record 0, no colour), and quitting replaces it with a sound one. A line of exactly 4096
// bytes is still a line.
TEST_F(Settings, ALineLongerThanTheBoundIsADamagedFileReplacedAtQuit) {
    const std::string check = check_line("12.5");
    auto padded = [](std::string text, size_t size) {
        text.resize(size, ' ');
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        float record;
        int colour;
    };
    const Case cases[] = {
        {"first line of 4096 bytes", padded("12.5 ABU", 4096) + "\n" + check + "\nFF8000\n", 12.5f,
         0x0080FF},
        {"first line of 4097 bytes", padded("12.5 ABU", 4097) + "\n" + check + "\nFF8000\n", 0.0f,
         -1},
        {"colour line of 5000 bytes", "12.5 ABU\n" + check + "\n" + padded("FF8000", 5000), 0.0f,
         -1},
        {"a megabyte without a line end", std::string(1 << 20, '7'), 0.0f, -1},
    };
    for (const Case& c : cases) {
        write_whole(SETTINGS_FILE, c.text);
        start_and_read();
        EXPECT_EQ(game.recordAbu, c.record) << c.what;
        EXPECT_EQ(game.balloonColour, c.colour) << c.what;
        // The quit keeps the better of the record read and its own; a damaged file has none.
        game.recordAbu = 1.0f;
        ASSERT_EQ(write_settings(), 1) << c.what;
        const std::string first = format_real1(std::max(c.record, 1.0f)) + " ABU\n";
        EXPECT_EQ(read_whole(SETTINGS_FILE).substr(0, first.size()), first) << c.what;
    }
}

// A balloon.sav that is no regular file is neither waited for nor read nor replaced: a FIFO
// (whose ordinary open would wait for a writer for ever), a folder, and a link to a device
// that never ends. The child gives up after ten seconds, so a start-up that blocks fails here.
TEST_F(Settings, ANonRegularFileIsLeftAloneWithoutWaiting) {
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"FIFO", [] { ASSERT_EQ(mkfifo(SETTINGS_FILE, 0644), 0); }, fs::file_type::fifo},
        {"folder", [] { fs::create_directory(SETTINGS_FILE); }, fs::file_type::directory},
        {"link to /dev/zero", [] { fs::create_symlink("/dev/zero", SETTINGS_FILE); },
         fs::file_type::character},
    };
    for (const Case& c : cases) {
        fs::remove_all(SETTINGS_FILE);
        c.make();
        const int status = in_child([] {
            alarm(10);
            start_and_read();
            if (game.recordAbu != 0.0f || game.balloonColour != -1) _exit(6);
            game.recordAbu = 5.0f;
            _exit(write_settings() == 0 ? 0 : 5);
        });
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        EXPECT_EQ(fs::status(SETTINGS_FILE).type(), c.type) << c.what;
        EXPECT_FALSE(temporary_left()) << c.what;
    }
}

// Kills the writing process with SIGKILL at every system call of the settings write, once on
// the way in and once on the way out: whatever happened, balloon.sav is the old file or the
// new one, complete, and the next start reads it.
TEST_F(Settings, SigkillAtEveryStepOfTheWriteLeavesTheOldOrTheNewFile) {
    EXPECT_NE(stored(42.0f, 0x0080FF), "");
    const std::string before = read_whole(SETTINGS_FILE);
    const std::string after = "77.7 ABU\n" + check_line("77.7") + "\nFF8000\n";
    bool finished = false;
    int kills = 0;
    for (int step = 1; !finished && step < 200; ++step) {
        write_whole(SETTINGS_FILE, before);
        start_and_read();
        ASSERT_TRUE(settings_were_read());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(90);
            raise(SIGSTOP);
            game.recordAbu = 77.7f;
            _exit(write_settings() == 1 ? 0 : 5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 90)
            GTEST_SKIP() << "ptrace is not allowed here, so no step can be stopped";
        ASSERT_TRUE(WIFSTOPPED(status));
        ASSERT_EQ(ptrace(PTRACE_SETOPTIONS, child, nullptr,
                         reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)),
                  0);
        int stops = 0;
        for (;;) {
            ASSERT_EQ(ptrace(PTRACE_SYSCALL, child, nullptr, nullptr), 0);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
                finished = true;
                break;
            }
            ASSERT_TRUE(WIFSTOPPED(status)) << "the writer died by itself at step " << step;
            if (WSTOPSIG(status) == (SIGTRAP | 0x80) && ++stops == step) {
                kill(child, SIGKILL);
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status));
                ++kills;
                break;
            }
        }
        const std::string now = read_whole(SETTINGS_FILE);
        EXPECT_TRUE(now == before || now == after) << "after step " << step << ": " << now;
        // The next start removes whatever the killed writer left of its temporary file.
        start_and_read();
        const std::string left = std::string(SETTINGS_FILE) + "." + std::to_string(child) + ".new";
        EXPECT_EQ(file_size(left), -1) << "left behind after step " << step;
        EXPECT_FLOAT_EQ(game.recordAbu, now == after ? 77.7f : 42.0f) << step;
        EXPECT_EQ(game.balloonColour, 0x0080FF) << step;
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(kills, 8) << "the write makes fewer system calls than open, write, sync, close "
                           "and rename";
    EXPECT_EQ(read_whole(SETTINGS_FILE), after);
}

// A real full disk: a tiny tmpfs filled up to its last byte. The write fails, says so, leaves
// the previous file and no partial new one; once there is room again it succeeds.
TEST_F(Settings, AFullDiskKeepsThePreviousFile) {
    const fs::path disk = dir_ / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                     << "); the full disk needs a real small filesystem";
    struct Unmount {
        fs::path at;
        ~Unmount() {
            std::error_code ignored;
            fs::current_path(at.parent_path(), ignored);
            umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{disk};
    fs::current_path(disk);
    EXPECT_NE(stored(42.0f, 0x0080FF), "");
    const std::string before = read_whole(SETTINGS_FILE);

    // Fill every byte that is left.
    {
        std::FILE* filler = std::fopen("filler", "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(512, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fputc('x', filler) != EOF) {
        }
        std::fclose(filler);
    }
    start_and_read();
    game.recordAbu = 77.7f;
    EXPECT_EQ(write_settings(), 0);
    EXPECT_EQ(read_whole(SETTINGS_FILE), before);
    EXPECT_FALSE(temporary_left());

    fs::remove("filler");
    EXPECT_EQ(write_settings(), 1);
    start_and_read();
    EXPECT_FLOAT_EQ(game.recordAbu, 77.7f);
    EXPECT_EQ(game.balloonColour, 0x0080FF);
}

// An installed game's folder is read-only for its players: the settings go to the user's
// folder, whose first use takes over the record and colour the game's folder kept, and from
// then on that copy is the one read and written. The rule that a file which cannot be read is
// never replaced holds there too, and a user folder that cannot be made loses nothing.
TEST_F(Settings, AReadOnlyDataFolderSavesInTheUsersFolderAfterTakingItsFileOver) {
    EXPECT_NE(stored(42.0f, 0x0080FF), "");
    const std::string kept = read_whole(SETTINGS_FILE);
    const fs::path xdg = dir_.string() + "_xdg";
    fs::create_directories(xdg);
    fs::permissions(xdg, fs::perms::all);
    const fs::path ownFile = xdg / "skyfloater" / SETTINGS_FILE;
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    // Runs a start and a quit as an ordinary user with the given XDG_DATA_HOME: the record
    // read must be `expected`; then `record` is set and the result of the write is returned.
    auto start_and_quit = [&](const fs::path& dataHome, float expected, float record) {
        const int status = in_child([&] {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            choose_save_folder();
            start_and_read();
            if (game.recordAbu != expected) _exit(6);
            game.recordAbu = record;
            _exit(write_settings() == 1 ? 1 : 0);
        });
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };

    EXPECT_EQ(start_and_quit(xdg, 42.0f, 50.0f), 1);
    EXPECT_EQ(read_whole(ownFile), "50.0 ABU\n" + check_line("50.0") + "\nFF8000\n");
    EXPECT_EQ(read_whole(SETTINGS_FILE), kept);
    EXPECT_FALSE(fs::exists(ownFile.string() + ".new"));
    // The next start reads the user's copy, not the game folder's.
    EXPECT_EQ(start_and_quit(xdg, 50.0f, 60.0f), 1);
    EXPECT_EQ(read_whole(SETTINGS_FILE), kept);

    // The user's copy present but unreadable: neither replaced nor shadowed by the old one.
    const std::string own = read_whole(ownFile);
    fs::permissions(ownFile, fs::perms::none);
    EXPECT_EQ(start_and_quit(xdg, 0.0f, 70.0f), 0);
    fs::permissions(ownFile, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_whole(ownFile), own);

    // Nowhere to write: the user's data folder is read-only as well.
    const fs::path locked = dir_.string() + "_locked";
    fs::create_directories(locked);
    EXPECT_EQ(start_and_quit(locked, 42.0f, 80.0f), 0);
    EXPECT_FALSE(fs::exists(locked / "skyfloater"));
    EXPECT_EQ(read_whole(SETTINGS_FILE), kept);

    fs::remove_all(xdg);
    fs::remove_all(locked);
}

}  // namespace

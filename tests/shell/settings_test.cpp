#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "system/checksum.h"
#include "system/files.h"
#include "system/random.h"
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

TEST(CheckLine, ReseedsFromTheClockAfterwards) {
    check_line("1.0");
    const int32_t a = random_int(1000000000);
    random_seed(0x5EED1003);
    random_int(999999);
    const int32_t fixedNext = random_int(1000000000);
    // The check must not leave the generator on its fixed sequence.
    EXPECT_NE(a, fixedNext);
}

TEST_F(Settings, FreshInstallWritesZeroAndNoColourLine) {
    read_settings();
    EXPECT_EQ(game.recordAbu, 0.0f);
    EXPECT_EQ(game.balloonColour, -1);
    ASSERT_EQ(write_settings(), 1);
    EXPECT_EQ(read_whole(SETTINGS_FILE), "0.0 ABU\n" + check_line("0.0") + "\n");
    EXPECT_FALSE(fs::exists(SETTINGS_NEW_FILE));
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

TEST_F(Settings, FullDiskReportsFailureAndKeepsThePreviousFile) {
    EXPECT_NE(stored(42.0f, -1), "");
    const std::string before = read_whole(SETTINGS_FILE);
    const int status = in_child([] {
        signal(SIGXFSZ, SIG_IGN);  // writes past the limit now fail like a full disk
        struct rlimit limit = {12, 12};
        setrlimit(RLIMIT_FSIZE, &limit);
        read_settings();
        game.recordAbu = 77.7f;
        _exit(write_settings() == 0 ? 0 : 5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_whole(SETTINGS_FILE), before);
    EXPECT_FALSE(fs::exists(SETTINGS_NEW_FILE));
}

TEST_F(Settings, UnwritableFolderLosesNothing) {
    EXPECT_NE(stored(42.0f, 0x0080FF), "");
    const std::string before = read_whole(SETTINGS_FILE);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const int status = in_child([] {
        // Root may write anywhere: drop to an ordinary user for the attempt.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(4);
        read_settings();
        game.recordAbu = 77.7f;
        _exit(write_settings() == 0 ? 0 : 5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_whole(SETTINGS_FILE), before);
}

}  // namespace

namespace {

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
        game.recordAbu = 1.0f;
        _exit(write_settings() == 0 ? 0 : 5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::permissions(SETTINGS_FILE, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_whole(SETTINGS_FILE), before);
}

}  // namespace

// The command line: play options, the colour option's strict form, warnings about what is
// skipped, and the information options, in the library and on the real binary.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system/clock.h"
#include "system/program.h"
#include "tests/support/game_run.h"
#include "world/game_state.h"

namespace {

struct Read {
    int windowed, immortal, colour, steady;
    std::string warnings;
};

// Reads the options of the command line over a game state whose stored colour is `stored`,
// and returns what they set and what they wrote on standard error.
Read read(const std::vector<std::string>& args, int stored = -1, int* waitedMs = nullptr,
          int* waits = nullptr) {
    clear_game_state();
    game.windowed = 1;
    game.balloonColour = stored;
    set_program_arguments(args);
    const int before = elapsed_ms();
    ::testing::internal::CaptureStderr();
    const int taken = read_options();
    if (waits) *waits = taken;
    std::string warnings = ::testing::internal::GetCapturedStderr();
    if (waitedMs) *waitedMs = elapsed_ms() - before;
    return {game.windowed, game.immortal, game.balloonColour, game.steadyPace, warnings};
}

int lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(Options, AreReadInOrderAfterLowerCasing) {
    struct Case {
        std::vector<std::string> args;
        int windowed, immortal, colour, waits, steady = 0;
    };
    const Case cases[] = {
        {{"prog"}, 1, 0, -1, 0},
        {{"prog", "-F"}, 0, 0, -1, 1},
        {{"prog", "-w"}, 1, 0, -1, 1},
        {{"prog", "-f", "-w"}, 0, 0, -1, 1},  // any -f wins, -w never changes the mode
        // However many modes are given, the start waits once.
        {{"prog", "-w", "-f", "-w", "-f", "-w", "-f", "-w", "-f", "-w", "-f", "-w", "-f"},
         0,
         0,
         -1,
         1},
        {{"prog", "-I"}, 1, 1, -1, 0},
        {{"prog", "-c", "FF0000"}, 1, 0, 0xFF0000, 0},  // stored as given: blue, green, red
        {{"prog", "-C", "00ff80", "-i"}, 1, 1, 0x00FF80, 0},
        {{"prog", "-c", "000000"}, 1, 0, 0, 0},  // black is a colour, not "none"
        {{"prog", "-psn_0_42", "-i"}, 1, 1, -1, 0},
        {{"prog", "--Steady", "-f"}, 0, 0, -1, 1, 1},
    };
    for (const Case& c : cases) {
        int waited = 0, waits = -1;
        const Read got = read(c.args, -1, &waited, &waits);
        const std::string label = c.args.size() > 1 ? c.args[1] : "(none)";
        EXPECT_EQ(got.windowed, c.windowed) << label;
        EXPECT_EQ(got.immortal, c.immortal) << label;
        EXPECT_EQ(got.colour, c.colour) << label;
        EXPECT_EQ(got.steady, c.steady) << label;
        EXPECT_EQ(got.warnings, "") << label;
        EXPECT_EQ(waits, c.waits) << label;
        EXPECT_GE(waited, 500 * c.waits) << label;  // the wait is half a second
    }
}

// Anything but six hexadecimal digits after -c warns once and leaves the stored colour, so a
// typo can neither erase the colour in the settings file nor turn the balloon black.
TEST(Options, ABadColourWarnsAndKeepsTheStoredColour) {
    const std::vector<std::string> bad = {"",       "green",   "12zz56", "FFFFFFFF",
                                          "FF000",  "FF00000", "-FFFFF", "$FF0000",
                                          "0xFF00", " FF000",  "FF000 ", "FF\x1b[0m"};
    for (const std::string& text : bad) {
        for (int stored : {-1, 0x3080C0}) {
            const Read got = read({"prog", "-c", text, "-i"}, stored);
            EXPECT_EQ(got.colour, stored) << '"' << text << '"';
            EXPECT_EQ(got.immortal, 1) << "the option after the colour is still read";
            EXPECT_EQ(lines(got.warnings), 1) << got.warnings;
            EXPECT_NE(got.warnings.find("-c"), std::string::npos) << got.warnings;
            EXPECT_EQ(got.warnings.find('\x1b'), std::string::npos) << "control bytes printed";
        }
    }
    // The colour text is consumed even when it looks like an option.
    const Read consumed = read({"prog", "-c", "-i"}, 0x3080C0);
    EXPECT_EQ(consumed.immortal, 0);
    EXPECT_EQ(consumed.colour, 0x3080C0);
    EXPECT_EQ(lines(consumed.warnings), 1);
    // As the last parameter there is no colour at all.
    const Read missing = read({"prog", "-i", "-c"}, 0x3080C0);
    EXPECT_EQ(missing.colour, 0x3080C0);
    EXPECT_EQ(missing.immortal, 1);
    EXPECT_EQ(lines(missing.warnings), 1) << missing.warnings;
}

TEST(Options, EachUnknownParameterWarnsOnceAndIsSkipped) {
    const Read got = read({"prog", "--bogus", "f", "-x", "-i", "--fullscreen"});
    EXPECT_EQ(got.windowed, 1);
    EXPECT_EQ(got.immortal, 1);
    EXPECT_EQ(lines(got.warnings), 4) << got.warnings;
    for (const char* name : {"\"--bogus\"", "\"f\"", "\"-x\"", "\"--fullscreen\""})
        EXPECT_NE(got.warnings.find(name), std::string::npos) << name << " in " << got.warnings;
}

TEST(Options, ParseColourTakesExactlySixHexDigits) {
    EXPECT_EQ(parse_colour_option("ABCDEF"), 0xABCDEF);
    EXPECT_EQ(parse_colour_option("abcdef"), 0xABCDEF);
    EXPECT_EQ(parse_colour_option("FFFFFF"), 0xFFFFFF);
    EXPECT_EQ(parse_colour_option("000001"), 1);
    for (const char* text : {"", "ABCDE", "ABCDEFA", "ABCDEG", "FFFFFFFF", "+12345", "12 456"})
        EXPECT_EQ(parse_colour_option(text), -1) << text;
    EXPECT_EQ(parse_colour_option(std::string_view("12\0"
                                                   "456",
                                                   6)),
              -1);
}

TEST(Options, TheFirstInformationOptionIsFound) {
    struct Case {
        std::vector<std::string> args;
        InformationRequest request;
    };
    const Case cases[] = {
        {{"prog"}, NO_INFORMATION},
        {{"prog", "-f", "-i"}, NO_INFORMATION},
        {{"prog", "--help"}, USAGE_INFORMATION},
        {{"prog", "-H"}, USAGE_INFORMATION},
        {{"prog", "--VERSION", "--help"}, VERSION_INFORMATION},
        {{"prog", "-i", "--help", "--version"}, USAGE_INFORMATION},
        {{"prog", "-c", "--help"}, NO_INFORMATION},  // the colour text of -c
        {{"prog", "-help"}, NO_INFORMATION},
        {{"prog", "--versions"}, NO_INFORMATION},
    };
    for (const Case& c : cases) {
        set_program_arguments(c.args);
        EXPECT_EQ(information_request(), c.request) << c.args.back();
    }
}

// The real binary answers --help and --version on standard output and ends with 0, without a
// display and without touching its folder.
struct Answer {
    int status;
    std::string out, err;
};

Answer run_binary(harness::GameRun& game, const std::vector<std::string>& args) {
    if (!game.start(args)) return {-1, "", ""};
    const int status = game.wait_exit();
    return {status, game.output(), game.error_output()};
}

TEST(InformationOptions, TheBinaryAnswersAndEndsWithoutADisplay) {
    harness::GameRun game(harness::Desktop(""), "sf-options");
    ASSERT_TRUE(game.ready());

    const Answer version = run_binary(game, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("Skyfloater ") + SF_PROJECT_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    const Answer help = run_binary(game, {"-i", "--HELP"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage_text());
    EXPECT_EQ(help.err, "");
    for (const char* part :
         {"Usage: skyfloater", "-c BBGGRR", "--version", "Shift+F", "Escape", "  P ", "balloon.sav",
          "screens/", "XDG_DATA_HOME", ".local/share/skyfloater"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;

    // Neither started the game: nothing was written beside it.
    EXPECT_FALSE(std::filesystem::exists(game.settings()));
    // Without them, no display is a failed start-up.
    const Answer failed = run_binary(game, {"--bogus"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("unknown option \"--bogus\""), std::string::npos) << failed.err;
}

}  // namespace

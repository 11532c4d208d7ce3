// The command line: the information options that answer and end the program before anything
// starts, and the play options read at start-up. Every parameter is compared after
// lower-casing, so "-F" equals "-f" and "--HELP" equals "--help".
//
//   --help, -h   print the usage (options, keys, where files live) on standard output
//   --version    print the name and the version on standard output
//   -f           full screen
//   -w           a window; the mode stays a window
//   (either, given any number of times, makes the start wait 500 ms once, which lets a
//   relaunching instance finish)
//   -i           immortality
//   -c BBGGRR    the balloon colour: exactly six hexadecimal digits, blue first
//   --steady     the steady pace: STEPS_PER_SECOND world steps a second on any display and
//                machine, drawn at the display's rate (the classic pace is one step a frame)
//   --replay FILE  watch a recorded run instead of playing
//   --verify FILE  replay a recorded run without a window or sound and say whether the world
//                  ended as recorded
//
// Anything else, and a "-c" without six hexadecimal digits after it, gets a one-line warning
// on standard error and is otherwise skipped; a skipped "-c" leaves the stored or default
// colour. "-c" always consumes the parameter after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What an information option asks for.
enum InformationRequest { NO_INFORMATION = 0, USAGE_INFORMATION, VERSION_INFORMATION };

// The first information option among the program parameters, or NO_INFORMATION.
InformationRequest information_request();

// What a --replay or --verify option asks for: the first of them wins; the file is the
// parameter after it, taken as it is (not lower-cased). missingFile when it was the last one.
struct ReplayRequest {
    enum Kind { NONE = 0, WATCH, VERIFY } kind = NONE;
    std::string file;
    bool missingFile = false;
};
ReplayRequest replay_request();

// The usage text printed for --help and the "Skyfloater <version>" line printed for --version,
// each ending with a line feed.
std::string usage_text();
std::string version_text();

// Prints what information_request asks for on standard output; returns 1 when it printed
// something (the program then ends with exit code 0 without starting), 0 otherwise.
int answer_information_request();

// Reads the play options into the game state, in order; warns on standard error about every
// parameter it skips. When any -f or -w was given it then waits 500 ms, once, and returns 1;
// otherwise it returns 0 at once.
int read_options();

// The colour value of a "-c" text: exactly six hexadecimal digits in either case, read as one
// number (so the digits stand for blue, green and red). -1 for anything else: empty, too short
// or too long, a sign, a "$" or "0x" prefix, or any other character.
int32_t parse_colour_option(std::string_view text);

// A parameter made safe to print in a one-line message: control bytes become "?".
std::string printable_parameter(std::string_view text);

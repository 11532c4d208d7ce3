/*
 * Reads the command line in three separate walks over the same parameters: information_request
 * looks for help or version, replay_request for a run to replay, and read_options writes the play
 * options into the shared game state. The first two change nothing, so they can be asked before
 * any option takes effect. All three must agree on which options take the parameter after them
 * (-c, --replay and --verify); a new option with a value has to be skipped in each walk, or its
 * value is taken for an option.
 */
#include "shell/options.h"

#include <cstdio>

#include "system/clock.h"
#include "system/program.h"
#include "system/text.h"
#include "world/game_state.h"

namespace {

constexpr const char* PROGRAM_NAME = "skyfloater";

// Lets an instance that started this one give the display back first.
constexpr int MODE_SWITCH_WAIT_MS = 500;

// Compares against the plain ASCII ranges, so the locale has no say in what counts as a digit.
bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text goes in as an argument and not as the format, so a percent sign typed by the player is
// printed as it is.
void warn(const std::string& text) {
    std::fprintf(stderr, "Skyfloater: %s\n", text.c_str());
}

}  // namespace

// Six digits give at most 0xFFFFFF, so -1 can't be mistaken for a colour. "FF0000" gives 0xFF0000,
// full blue, and "0000ff" gives 255, full red.
int32_t parse_colour_option(std::string_view text) {
    if (text.size() != 6) return -1;
    // Each character is tested before parse_hex sees the text, so a six-character text such as
    // "+FF000" or "0xFF00" is refused here.
    for (char c : text)
        if (!is_hex_digit(c)) return -1;
    return parse_hex(text);
}

// Works byte by byte and keeps the length: a line feed between "a" and "b" comes out as "a?b", so
// a warning stays on one line.
std::string printable_parameter(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed; without the cast the bytes of a UTF-8 letter would be
        // negative, fall below 0x20 and turn into "?".
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
    return out;
}

// The first match wins, wherever it stands among the play options. In "--replay --help" the second
// word is the file name, so the answer is NO_INFORMATION.
InformationRequest information_request() {
    const int count = count_program_parameters();
    for (int i = 0; i < count; ++i) {
        const std::string option = lower_case(program_parameter(i));
        if (option == "--help" || option == "-h") return USAGE_INFORMATION;
        if (option == "--version") return VERSION_INFORMATION;
        // A colour text or a replay's file name is no option of its own.
        if (option == "-c" || option == "--replay" || option == "--verify") ++i;
    }
    return NO_INFORMATION;
}

// In "-c --replay x" the word "--replay" is the colour text and is stepped over, so nothing is
// requested.
ReplayRequest replay_request() {
    ReplayRequest request;
    const int count = count_program_parameters();
    for (int i = 0; i < count; ++i) {
        const std::string option = lower_case(program_parameter(i));
        if (option == "-c") {
            ++i;
            continue;
        }
        if (option != "--replay" && option != "--verify") continue;
        // The kind is set before the file is looked for, so a request without a file still tells
        // which option was given.
        request.kind = option == "--replay" ? ReplayRequest::WATCH : ReplayRequest::VERIFY;
        if (i + 1 < count)
            request.file = program_parameter(i + 1);
        else
            request.missingFile = true;
        // Later requests are ignored: "--replay a --verify b" watches a.
        return request;
    }
    return request;
}

std::string version_text() {
    return std::string("Skyfloater ") + SF_PROJECT_VERSION + "\n";
}

std::string usage_text() {
    // The text is written by hand, so an option added to the walks in this file must be added here
    // too.
    return std::string("Usage: ") + PROGRAM_NAME +
           " [-f | -w] [-i] [-c BBGGRR] [--steady] [--replay FILE | --verify FILE]\n"
           "Steer a balloon over an endless landscape and shoot what is in your way.\n"
           "\n"
           "Options:\n"
           "  -f            play full screen\n"
           "  -w            play in a window (the default)\n"
           "  -i            immortal: touching things costs no health\n"
           "  -c BBGGRR     balloon colour as six hexadecimal digits, blue first\n"
           "  --steady      the same pace on every display and machine: 75 steps a second,\n"
           "                drawn at the display's rate (without it, one step a frame)\n"
           "  --replay FILE watch a recorded run (Escape or R ends it); the record and the\n"
           "                settings stay as they are\n"
           "  --verify FILE replay a recorded run as fast as it goes, without a window or\n"
           "                sound, and print its distance and whether the world ended as\n"
           "                recorded (exit 0), differently (1), or the file is unreadable,\n"
           "                damaged or from another version (2)\n"
           "  -h, --help    show this text and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Keys:\n"
           "  Arrow keys    steer; tap twice quickly for a boost\n"
           "  Control       fire the weapon you hold\n"
           "  R             start a new run (while playing or after game over)\n"
           "  P             pause or go on (losing the focus pauses too)\n"
           "  S / M         sound effects / music on or off\n"
           "  Space         a new random balloon colour\n"
           "  C             choose the balloon colour (in a window)\n"
           "  Shift+F       switch between window and full screen\n"
           "  Shift+I       immortality on or off\n"
           "  F12           screenshot into screens/\n"
           "  W             after a game over: watch the run just ended\n"
           "  Escape        quit\n"
           "\n"
           "Files:\n"
           "  The pictures (see/) and sounds (hearm/) are read from the game's own folder.\n"
           "  The record and balloon colour (balloon.sav) and screenshots (screens/) are kept\n"
           "  in that folder when it is writable, otherwise in $XDG_DATA_HOME/skyfloater/\n"
           "  (~/.local/share/skyfloater/ when XDG_DATA_HOME is unset or not absolute).\n"
           "  Every run is recorded there: last.replay holds the last run played,\n"
           "  record.replay the run that set the record.\n";
}

int answer_information_request() {
    std::string text;
    switch (information_request()) {
        case USAGE_INFORMATION:
            text = usage_text();
            break;
        case VERSION_INFORMATION:
            text = version_text();
            break;
        // The only way out that prints nothing and returns 0.
        case NO_INFORMATION:
            return 0;
    }
    std::fputs(text.c_str(), stdout);
    // Pushes the text out of the buffer now, so it doesn't depend on how the program ends later.
    std::fflush(stdout);
    return 1;
}

int read_options() {
    const int count = count_program_parameters();
    bool modeGiven = false;
    for (int i = 0; i < count; ++i) {
        // The parameter is kept as typed for the warning, while the lower-cased copy is only for
        // comparing.
        const std::string given = program_parameter(i);
        const std::string option = lower_case(given);
        if (option == "-f") {
            modeGiven = true;
            game.windowed = 0;
        } else if (option == "-w") {
            // Leaves game.windowed as it is; the option counts only for the wait at the end.
            modeGiven = true;
        } else if (option == "-i") {
            game.immortal = 1;
        } else if (option == "--steady") {
            game.steadyPace = 1;
        } else if (option == "--replay" || option == "--verify") {
            ++i;  // the replay's file, read before start-up
        } else if (option == "-c") {
            if (i + 1 >= count) {
                warn("-c needs a colour of six hexadecimal digits (BBGGRR); none was given");
                continue;
            }
            // The index moves on before the text is judged, so a bad colour is used up as well:
            // "-c -f" warns about "-f" and does not switch to full screen.
            const std::string text = program_parameter(++i);
            const int32_t colour = parse_colour_option(text);
            if (colour < 0)
                warn("-c needs a colour of six hexadecimal digits (BBGGRR), not \"" +
                     printable_parameter(text) + "\"; the colour stays as it was");
            else
                game.balloonColour = colour;
        } else {
            warn("unknown option \"" + printable_parameter(given) + "\" skipped (see --help)");
        }
    }
    // One wait for the instance that may have started this one, however many modes were given.
    if (!modeGiven) return 0;
    delay_ms(MODE_SWITCH_WAIT_MS);
    return 1;
}

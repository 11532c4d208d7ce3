// The one way the game ends. quit_game closes the screen and the window, writes the settings
// file, optionally starts the program again in the other screen mode, ends the multimedia
// modules and exits with code 0. fatal_error first shows the failure in a message box and then
// takes the same path, ending with exit code 1.
#pragma once

#include <string>
#include <string_view>

// The window title of the failure box.
inline constexpr const char* FATAL_TITLE = "Skyfloater";

// relaunch 1 starts the program's own file with "-f" from a window or "-w" from full screen
// (and "--steady" at the steady pace), after the settings are written, so the new instance
// reads them complete.
[[noreturn]] void quit_game(int relaunch);

// The same quit path without relaunch, ending with the given exit code: for a game that started
// but could not do what it was asked (a replay that cannot be played).
[[noreturn]] void quit_game_with_status(int exitCode);

// Shows the text in a box titled "Skyfloater" with an OK button, waits for the player, then
// quits without relaunch with exit code 1.
[[noreturn]] void fatal_error(std::string_view text);

// The part of the quit path that still makes sense when the connection to the display was
// lost under the running game: the settings write. The process ends after it.
void keep_settings_of_lost_display();

// The parameters a relaunch passes: "-f" from a window, "-w" from full screen, followed by
// " --steady" at the steady pace.
std::string relaunch_parameters();

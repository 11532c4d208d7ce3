// Start-up of the game: clearing the game state, starting the multimedia modules in their
// order, moving to the data folder, reading the command-line options and opening the screen in
// a window or full screen. A failure to start the sprites, the keyboard, the window or the
// screen is fatal: its text is reported and the game ends with exit code 1.
#pragma once

#include <string>

inline constexpr const char* WINDOW_TITLE = "Skyfloater: Shift-F for Fullscreen";
// The windows' icon in the data folder: the same picture as the desktop's 64 px icon.
inline constexpr const char* WINDOW_ICON_FILE = "see/skyfloater.png";

// Runs every start-up step; returns when the frame loop may begin.
void start_game(int argc, const char* const* argv);

// Makes the game's data folder (the one holding "see/") the current folder, found from the
// program's own file name: its own folder when that holds "see", otherwise three levels up
// from it, and one more level up when "see" is not there either. When none of these holds
// "see", the program's own folder.
void move_to_data_folder(const std::string& programFile);

// Registers the game's image codecs: the BMP decoder, then the PNG decoder (sprite files may
// be either), and the PNG encoder for screenshots. Needs init_image_decoding.
void register_image_codecs();

// Loads "Arial" as font number 0 at rint(screenHeight x 0.03) pixels (14 for 480 lines) into
// game.hudFont, the font of every text. Needs init_fonts.
void load_hud_font();

// Closes the screen and window 0 when they are open, ends the multimedia modules and ends the
// process with exit code 0.
[[noreturn]] void end_game();

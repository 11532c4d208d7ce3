// Where the game keeps what it writes for the player: the settings file and the screenshots.
// That is the data folder (the current folder at start-up) while the game may write there, as
// in the build tree or an unpacked folder. An installed game's folder is not writable for its
// players; then their files go to the game's folder in the user's data folder:
// $XDG_DATA_HOME/skyfloater/, or ~/.local/share/skyfloater/ when XDG_DATA_HOME is unset, empty
// or not an absolute path (the XDG base directory rules ignore relative ones).
#pragma once

#include <string>
#include <string_view>

// The game's folder below the user's data folder, ending with "/"; empty when neither
// XDG_DATA_HOME nor a home folder (HOME, else the password database) gives an absolute path.
std::string user_save_folder();

// Chooses the save folder for this run: "./" when the current folder may be written, else
// user_save_folder() (empty when there is none). Call it once the data folder is current.
void choose_save_folder();

// The chosen folder ("./" before choose_save_folder has run).
const std::string& save_folder();

// Whether the save folder is the data folder itself.
bool saves_in_data_folder();

// The path of a name inside the save folder.
std::string save_path(std::string_view name);

// Makes the save folder and any missing parents, new ones with owner-only access. 1 when it is
// a folder afterwards, 0 when it could not be made or there is no save folder.
int make_save_folder();

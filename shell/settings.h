// The settings file "balloon.sav" in the data folder: the record, a check line that makes a
// record edited by hand worthless, and the balloon colour. Read once at start-up, written once
// at quit. Writing goes to a new file beside the old one that is renamed over it only when it is
// complete, so a crash or a full disk while saving keeps the previous file.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* SETTINGS_FILE = "balloon.sav";
inline constexpr const char* SETTINGS_NEW_FILE = "balloon.sav.new";

// The 30 lower-case hex characters that guard a record's number text. Reseeds the random
// generator from the clock afterwards.
std::string check_line(std::string_view numberText);

// Reads the record and colour into the game state (record 0 and colour -1 stay when the file is
// missing or does not check out). Needs init_files.
void read_settings();

// Writes the record and colour. Does nothing unless read_settings has run first and found the
// file readable or absent, so a stored record is never replaced by one that was never loaded.
// Returns 1 when the file was written, 0 otherwise.
int write_settings();

// Whether write_settings may write (read_settings has run).
bool settings_were_read();

// Forgets that the settings were read, for a fresh start in the same process.
void reset_settings_state();

// The settings file "balloon.sav": the record, a check line that makes a record edited by hand
// worthless, and the balloon colour. It lives in the save folder (system/save_folder.h): the
// data folder while that is writable, else the user's folder for the game, which on its first
// use takes over the data folder's file. Read once at start-up; written when a run that set a
// new record ends (game over, or R during the run) and at quit. Writing goes to a new file of
// this process's own beside the old one that is renamed over it only when it is complete, so a
// crash or a full disk while saving keeps the previous file. Games sharing one folder keep the
// best record: each write reads the file again, under a lock on the folder, and keeps the larger
// of the stored record and this game's; the colour written is this game's.
//
// Reading takes a regular file only (a FIFO or a device is left alone and never waited for)
// and at most 4096 bytes of each of its three lines: a longer line marks a damaged file, read
// as record 0 and no colour and replaced at quit, like any other garbage. A record that is not
// a finite number of zero or more reads as 0.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* SETTINGS_FILE = "balloon.sav";

// The 30 lower-case hex characters that guard a record's number text. The game's random
// sequence is left where it was (seeding it from the clock first when it was never used).
std::string check_line(std::string_view numberText);

// Reads the record and colour into the game state (record 0 and colour -1 stay when the file is
// missing or does not check out). Needs init_files and the save folder chosen. First, under the
// folder's lock, removes what a game killed in the middle of a save left there: the temporary
// files of balloon.sav and the replays whose writer is no longer running.
void read_settings();

// Writes the record (the larger of this game's and the one stored now) and this game's colour
// into the save folder, making it when needed. Does nothing unless read_settings has run first
// and found the file readable or absent, so a stored record is never replaced by one that was
// never loaded; a file that has since become unreadable is kept too. The game's own record is
// left as it is. Returns 1 when the file was written, 0 otherwise.
int write_settings();

// Whether the settings file holds, as it stands on disk now, a record above the distance as the
// file would store it (to a tenth of an ABU, as write_settings writes it). A file that is absent,
// damaged or cannot be read holds none. For a caller that holds the save folder's lock
// (FolderLock) while it acts on the answer, as the replay of the record's run is kept.
bool stored_record_above(float distance);

// Where write_settings writes.
std::string settings_path();

// The settings file that read_settings found present but could not read (and so keeps), or
// an empty text.
const std::string& unreadable_settings_file();

// Whether write_settings may write (read_settings has run).
bool settings_were_read();

// Forgets that the settings were read, for a fresh start in the same process.
void reset_settings_state();

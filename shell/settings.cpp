#include "shell/settings.h"

#include <cmath>
#include <string>

#include "shell/replay_recorder.h"
#include "system/checksum.h"
#include "system/files.h"
#include "system/random.h"
#include "system/save_folder.h"
#include "system/text.h"
#include "world/game_state.h"

namespace {

// The check's seed and draw range are fixed for this game; changing either makes every stored
// record fail its check.
constexpr int32_t CHECK_SEED = 0x5EED1003;
constexpr int32_t CHECK_RANGE = 999999;

// The internal colour (red in the low byte) and the file's RRGGBB value are each other's
// mirror: the outer bytes change places.
int32_t swap_outer_bytes(int32_t v) {
    return ((v >> 16) & 255) + ((v >> 8) & 255) * 256 + (v & 255) * 65536;
}

std::string colour_text(int32_t colour) {
    std::string hex = format_hex(swap_outer_bytes(colour));
    if (hex.size() < 6) hex.insert(0, 6 - hex.size(), '0');
    return hex;
}

}  // namespace

std::string check_line(std::string_view numberText) {
    // The check draws from a sequence of its own; the game's sequence goes on afterwards as if
    // the check had never run (itself seeded from the clock on its first use), so saving the
    // settings in the middle of a run leaves that run as a replay records it.
    const RandomState game = random_state();
    random_seed(CHECK_SEED);
    std::string text(numberText);
    text += std::to_string(random_int(CHECK_RANGE));
    const std::string digest = md5_hex(text);
    set_random_state(game);
    return digest.substr(1, 30);
}

namespace {

// A line of the settings file is a few dozen bytes; one this long means a damaged file.
constexpr size_t LINE_LIMIT = 4096;

bool settingsRead = false;
std::string unreadableFile;

// A stored record is a distance: anything else, infinity among it, counts as none.
float record_value(std::string_view number) {
    const float value = parse_decimal(number);
    return std::isfinite(value) && value >= 0.0f ? value : 0.0f;
}

enum ReadResult { FILE_ABSENT, FILE_UNREADABLE, FILE_READ };

// What a settings file holds: its record (0 when the check fails) and colour (-1 for none).
struct Stored {
    float record = 0;
    int32_t colour = -1;
};

ReadResult read_settings_file(const std::string& path, Stored* stored) {
    if (file_size(path) == -1) return FILE_ABSENT;
    const ObjectId file = read_regular_file(NEW_OBJECT, path);
    if (!file) return FILE_UNREADABLE;
    std::string first, check, colour;
    const bool whole = read_line_within(file, LINE_LIMIT, &first) &&
                       read_line_within(file, LINE_LIMIT, &check) &&
                       read_line_within(file, LINE_LIMIT, &colour);
    close_file(file);
    // A line without an end within the bound: garbage, to be replaced at quit.
    if (!whole) return FILE_READ;

    const std::string number = text_field(first, ' ', 1);
    if (check_line(number) == check) stored->record = record_value(number);
    if (colour.size() == 6) stored->colour = swap_outer_bytes(parse_hex(colour));
    return FILE_READ;
}

ReadResult read_settings_file(const std::string& path) {
    Stored stored;
    const ReadResult result = read_settings_file(path, &stored);
    if (result != FILE_READ) return result;
    if (stored.record > 0) game.recordAbu = stored.record;
    if (stored.colour >= 0) game.balloonColour = stored.colour;
    return result;
}

// What a game killed in the middle of a save left in the save folder: the temporary files of
// the files the game replaces, whose writer is gone. Under the folder's lock, so that no other
// game is replacing one of them meanwhile.
void remove_stale_save_files() {
    if (save_folder().empty() || file_size(save_folder()) != -2) return;
    FolderLock lock(settings_path());
    remove_stale_temporary_files(save_folder(),
                                 {SETTINGS_FILE, LAST_REPLAY_FILE, RECORD_REPLAY_FILE});
}

}  // namespace

void read_settings() {
    settingsRead = false;
    unreadableFile.clear();
    remove_stale_save_files();
    std::string path = save_path(SETTINGS_FILE);
    ReadResult result = save_folder().empty() ? FILE_ABSENT : read_settings_file(path);
    // A first start in the user's folder takes over what the game's own folder kept.
    if (result == FILE_ABSENT && !saves_in_data_folder()) {
        path = SETTINGS_FILE;
        result = read_settings_file(path);
    }
    // Absent: a fresh start, to be written at quit. Present but unreadable: kept as it is.
    if (result == FILE_UNREADABLE)
        unreadableFile = path;
    else
        settingsRead = true;
}

int write_settings() {
    if (!settingsRead) return 0;
    if (!make_save_folder()) return 0;
    const std::string path = save_path(SETTINGS_FILE);

    // Another game sharing this folder may have saved a better record since this one started:
    // the file is read again, under a lock that keeps the others out until this one has
    // replaced it, and the larger record is kept. The colour is this game's.
    FolderLock lock(path);
    Stored stored;
    const ReadResult now = read_settings_file(path, &stored);
    // A file that can no longer be read is kept as it is, as at start-up.
    if (now == FILE_UNREADABLE) return 0;
    const float record = stored.record > game.recordAbu ? stored.record : game.recordAbu;

    const std::string number = format_real1(record);
    std::string text = number + " ABU\n" + check_line(number) + "\n";
    if (game.balloonColour >= 0) text += colour_text(game.balloonColour) + "\n";
    return replace_file(path, text);
}

bool stored_record_above(float distance) {
    Stored stored;
    if (read_settings_file(settings_path(), &stored) != FILE_READ) return false;
    return stored.record > parse_decimal(format_real1(distance));
}

std::string settings_path() {
    return save_path(SETTINGS_FILE);
}

const std::string& unreadable_settings_file() {
    return unreadableFile;
}

bool settings_were_read() {
    return settingsRead;
}

void reset_settings_state() {
    settingsRead = false;
    unreadableFile.clear();
}

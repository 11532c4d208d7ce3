#include "shell/settings.h"

#include <string>

#include "system/checksum.h"
#include "system/clock.h"
#include "system/files.h"
#include "system/random.h"
#include "system/text.h"
#include "world/game_state.h"

namespace {

// The check's seed and draw range are fixed for this game; changing either makes every stored
// record fail its check.
constexpr int32_t CHECK_SEED = 0x5EED1003;
constexpr int32_t CHECK_RANGE = 999999;

bool settingsRead = false;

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
    random_seed(CHECK_SEED);
    std::string text(numberText);
    text += std::to_string(random_int(CHECK_RANGE));
    const std::string digest = md5_hex(text);
    random_seed(elapsed_ms());
    return digest.substr(1, 30);
}

void read_settings() {
    const int64_t size = file_size(SETTINGS_FILE);
    const ObjectId file = read_file(NEW_OBJECT, SETTINGS_FILE);
    if (!file) {
        // Absent: a fresh install, to be written at quit. Present but unreadable: keep it.
        settingsRead = size == -1;
        return;
    }
    settingsRead = true;

    const std::string number = text_field(read_line(file), ' ', 1);
    const std::string check = read_line(file);
    if (check_line(number) == check) game.recordAbu = parse_decimal(number);

    const std::string colour = read_line(file);
    if (colour.size() == 6) game.balloonColour = swap_outer_bytes(parse_hex(colour));
    close_file(file);
}

int write_settings() {
    if (!settingsRead) return 0;
    const std::string number = format_real1(game.recordAbu);
    std::string text = number + " ABU\n" + check_line(number) + "\n";
    if (game.balloonColour >= 0) text += colour_text(game.balloonColour) + "\n";

    return replace_file(SETTINGS_FILE, SETTINGS_NEW_FILE, text);
}

bool settings_were_read() {
    return settingsRead;
}

void reset_settings_state() {
    settingsRead = false;
}

// The settings reader on any balloon.sav, and its round trip: what the writer makes from the
// state read is read back to the same state and written again to the same bytes. Each input is
// tried twice: as it is, and with its second line replaced by the right check line for its
// first, so that the record itself (and not only the check) is read.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/settings.h"
#include "system/files.h"
#include "system/text.h"
#include "world/game_state.h"

namespace {

std::string folder;

void remove_folder() {
    std::remove((folder + "/" + SETTINGS_FILE).c_str());
    std::remove(temporary_name(folder + "/" + SETTINGS_FILE).c_str());
    rmdir(folder.c_str());
}

void put_file(const std::string& bytes) {
    std::ofstream out(SETTINGS_FILE, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string get_file() {
    std::ifstream in(SETTINGS_FILE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Stored {
    float record;
    int colour;
};

Stored read_back() {
    game.recordAbu = 0;
    game.balloonColour = -1;
    reset_settings_state();
    read_settings();
    if (!settings_were_read()) std::abort();  // a regular file of ours is always read
    return {game.recordAbu, game.balloonColour};
}

bool same(const Stored& a, const Stored& b) {
    // Bitwise for the record, so that a NaN read back twice compares equal.
    return std::memcmp(&a.record, &b.record, sizeof a.record) == 0 && a.colour == b.colour;
}

void round_trip(const std::string& bytes) {
    put_file(bytes);
    read_back();
    if (write_settings() != 1) std::abort();
    const std::string written = get_file();
    const Stored first = read_back();
    if (write_settings() != 1) std::abort();
    if (get_file() != written) std::abort();  // the written file is read back as it was meant
    if (!same(read_back(), first)) std::abort();
}

// The input with its second line made the check line of the number on its first.
std::string with_right_check(const std::string& bytes) {
    const size_t end = bytes.find_first_of("\r\n");
    if (end == std::string::npos) return bytes;
    const std::string number = text_field(bytes.substr(0, end), ' ', 1);
    size_t next = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    const size_t after = bytes.find_first_of("\r\n", next);
    const std::string rest = after == std::string::npos ? "" : bytes.substr(after);
    return bytes.substr(0, next) + check_line(number) + rest;
}

// A private folder that becomes the current folder, inside SF_FUZZ_SCRATCH when that is set
// (fuzz/run gives a folder in memory, since every write of the settings is synced to its disk,
// and removes it afterwards: libFuzzer may end a run without running exit handlers), else in
// /tmp. Made at the first input, not at start: libFuzzer's job runner starts its jobs from its
// own current folder, where their logs go.
void enter_private_folder() {
    if (!folder.empty()) return;
    const char* scratch = std::getenv("SF_FUZZ_SCRATCH");
    std::string pattern = std::string(scratch != nullptr ? scratch : "/tmp") + "/settings-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
    folder = pattern;
    std::atexit(remove_folder);
    init_files();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    round_trip(bytes);
    round_trip(with_right_check(bytes));
    return 0;
}

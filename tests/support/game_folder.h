// A game folder of a test's own under /tmp: a copy of the built program beside links to the
// build's pictures and sounds. The game finds its data beside itself and writes balloon.sav
// and screens/ there, so what a test's game writes stays out of the build tree and a record
// left in the build folder cannot leak into a test.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace game_folder {

// Makes the folder; returns its path, or "" when it could not be made.
inline std::string make(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    const fs::path built = SF_GAME_DIR, folder = pattern;
    std::error_code error;
    fs::copy_file(built / "skyfloater", folder / "skyfloater", error);
    if (!error) fs::create_directory_symlink(built / "see", folder / "see", error);
    if (!error) fs::create_directory_symlink(built / "hearm", folder / "hearm", error);
    if (error) {
        fs::remove_all(folder, error);
        return {};
    }
    return pattern;
}

// Removes the folder and everything the game wrote into it; the links' targets stay.
inline void remove(const std::string& folder) {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace game_folder

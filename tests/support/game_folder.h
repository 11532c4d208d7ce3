// A game folder of a test's own under /tmp: a copy of the built program beside links to the
// build's pictures and sounds. The game finds its data beside itself and writes balloon.sav
// and screens/ there, so what a test's game writes stays out of the build tree and a record
// left in the build folder cannot leak into a test.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace harness {

// Makes the folder; returns its path, or "" when it could not be made.
inline std::string make_game_folder(const std::string& prefix) {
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

// Opens the folder to every user for reading and running, as an installed game's folder is,
// while it stays the test's own to write. The links become copies of what they point at: the
// build tree may lie where another user cannot reach it (a clone inside a home folder of mode
// 700). Modes are set, not copied, so the build's umask does not matter. False when a copy or
// a mode could not be made; the folder may then be half shared.
inline bool share_game_folder(const std::string& folder) {
    namespace fs = std::filesystem;
    using fs::perms;
    const perms folderMode = perms::owner_all | perms::group_read | perms::group_exec |
                             perms::others_read | perms::others_exec;
    const perms fileMode =
        perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    std::error_code error;
    for (const char* name : {"see", "hearm"}) {
        const fs::path link = fs::path(folder) / name;
        if (!fs::is_symlink(link, error)) continue;
        const fs::path target = fs::read_symlink(link, error);
        if (error || !fs::remove(link, error)) return false;
        fs::copy(target, link, fs::copy_options::recursive, error);
        if (error) return false;
        for (fs::recursive_directory_iterator entry(link, error), end; !error && entry != end;
             entry.increment(error))
            fs::permissions(entry->path(), entry->is_directory() ? folderMode : fileMode, error);
        if (!error) fs::permissions(link, folderMode, error);
        if (error) return false;
    }
    fs::permissions(fs::path(folder) / "skyfloater", folderMode, error);
    if (!error) fs::permissions(folder, folderMode, error);
    return !error;
}

// Removes the folder and everything the game wrote into it; the links' targets stay.
inline void remove_game_folder(const std::string& folder) {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace harness

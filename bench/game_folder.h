// The build tree's game folder (the binary beside see/ and hearm/), found from the benchmark
// program's own place; "." when there is none above it.
#pragma once

#include <filesystem>
#include <system_error>

inline std::filesystem::path game_folder() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    for (auto dir = self.parent_path(); !error && !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "game" / "see")) return dir / "game";
        if (dir == dir.root_path()) break;
    }
    return ".";
}

/*
 * Picks the folder for saved files and builds paths in it. choose_save_folder keeps the current
 * folder when it may be changed and otherwise takes a per-user one; until it runs, the current
 * folder is the choice. make_save_folder works on whatever is chosen at that moment.
 */
#include "system/save_folder.h"

#include <cstdlib>

#include "platform/file_system.h"
#include "platform/user_folder.h"

namespace {

constexpr const char* DATA_FOLDER = "./";
constexpr const char* GAME_FOLDER_NAME = "skyfloater/";

std::string chosen = DATA_FOLDER;

bool is_absolute(const char* path) {
    return path && path[0] == '/';
}

std::string with_slash(std::string path) {
    // The path must not be empty, since back() needs a last character; the callers pass absolute
    // paths.
    if (path.back() != '/') path.push_back('/');
    return path;
}

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (is_absolute(home)) return home;
    std::string listed = user_database_home();
    if (is_absolute(listed.c_str())) return listed;
    return {};
}

bool is_folder(const std::string& path) {
    const PathInfo info = path_info(path);
    return info.exists && info.folder;
}

}  // namespace

std::string user_save_folder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored and the home folder used instead.
    if (is_absolute(dataHome)) return with_slash(dataHome) + GAME_FOLDER_NAME;
    const std::string home = home_folder();
    if (home.empty()) return {};
    return with_slash(home) + ".local/share/" + GAME_FOLDER_NAME;
}

void choose_save_folder() {
    chosen = may_change_folder(".") ? DATA_FOLDER : user_save_folder();
}

const std::string& save_folder() {
    return chosen;
}

bool saves_in_data_folder() {
    return chosen == DATA_FOLDER;
}

std::string save_path(std::string_view name) {
    return chosen + std::string(name);
}

int make_save_folder() {
    if (chosen.empty()) return 0;
    // Each missing folder on the way, from the top down.
    for (size_t slash = chosen.find('/', 1); slash != std::string::npos;
         slash = chosen.find('/', slash + 1)) {
        // For /home/u/.local/ the parts are /home, /home/u and /home/u/.local; searching from
        // index 1 avoids an empty part for the root.
        const std::string part = chosen.substr(0, slash);
        if (make_folder(part) == FOLDER_FAILED) return 0;
    }
    return is_folder(chosen) ? 1 : 0;
}

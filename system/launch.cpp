/*
 * Turns a program name into a checked file path and a parameter text into an argument list, then
 * hands both to the platform layer's detached start. run_program looks the name up first and gives
 * up before splitting the parameters when no file is found. Nothing is kept between calls.
 */
#include "system/launch.h"

#include <cstdlib>

#include "platform/file_system.h"
#include "platform/process.h"

namespace {

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// An existing, non-empty file that is no folder and that we may execute.
bool is_executable_file(const std::string& path) {
    const PathInfo info = path_info(path);
    if (!info.exists || info.folder || info.size <= 0) return false;
    return may_execute(path);
}

}  // namespace

std::vector<std::string> split_program_parameters(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size() && static_cast<int>(words.size()) < MAX_PROGRAM_WORDS) {
        if (is_separator(text[i])) {
            ++i;
            continue;
        }
        size_t end;
        if (text[i] == '"') {
            const size_t start = i + 1;
            end = text.find('"', start);
            // Without a closing quote the word takes the rest of the text, and i then stops at the
            // end instead of one past it. A closing quote ends the word even with no separator
            // after it: "a b"c gives a b and c.
            if (end == std::string_view::npos) end = text.size();
            words.emplace_back(text.substr(start, end - start));
            i = end < text.size() ? end + 1 : end;
        } else {
            // A quote inside an unquoted word is an ordinary character, so x"a b" gives x"a and
            // b".
            end = i;
            while (end < text.size() && !is_separator(text[end])) ++end;
            words.emplace_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

std::string find_program(std::string_view name) {
    const std::string asGiven(name);
    if (name.empty()) return {};
    if (asGiven.find('/') != std::string::npos && is_executable_file(asGiven)) return asGiven;
    // A relative name such as tools/run that is not executable here goes on to PATH, where it is
    // appended to each entry.
    if (name.starts_with("/") || name.starts_with("./")) return {};

    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string_view entries(path);
    while (!entries.empty()) {
        const size_t colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        entries = colon == std::string_view::npos ? std::string_view() : entries.substr(colon + 1);
        // An empty entry is skipped, so "::" in PATH does not stand for the current folder as it
        // does in a shell.
        if (entry.empty()) continue;
        std::string candidate(entry);
        if (candidate.back() != '/') candidate += '/';
        candidate += asGiven;
        if (is_executable_file(candidate)) return candidate;
    }
    return {};
}

int run_program(std::string_view name, std::string_view parameters, std::string_view directory) {
    const std::string file = find_program(name);
    if (file.empty()) return 0;

    std::vector<std::string> words = split_program_parameters(parameters);
    words.insert(words.begin(), std::string(name));
    // The file found above, so that the program started is the one that was checked;
    // argument 0 stays the name as the caller gave it.
    return start_detached(file, words, std::string(directory)) ? 1 : 0;
}

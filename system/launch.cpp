#include "system/launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// An existing, non-empty regular file that we may execute.
bool is_executable_file(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode) || info.st_size <= 0) return false;
    return access(path.c_str(), X_OK) == 0;
}

// Writes all of the bytes, retrying after interruptions.
bool write_all(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly size bytes unless the other end closes first.
bool read_all(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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
            if (end == std::string_view::npos) end = text.size();
            words.emplace_back(text.substr(start, end - start));
            i = end < text.size() ? end + 1 : end;
        } else {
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
    if (name.starts_with("/") || name.starts_with("./")) return {};

    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string_view entries(path);
    while (!entries.empty()) {
        const size_t colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        entries = colon == std::string_view::npos ? std::string_view() : entries.substr(colon + 1);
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

    // Everything the new process needs is prepared here: after a fork in a program with other
    // threads (the audio thread) only async-signal-safe calls are allowed.
    std::vector<std::string> words = split_program_parameters(parameters);
    words.insert(words.begin(), std::string(name));
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string folder(directory);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return 0;

    const pid_t middle = fork();
    if (middle < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return 0;
    }
    if (middle == 0) {
        // The intermediate process: start the final one, report its id and vanish, so that the
        // final process is adopted by init and never becomes a zombie of ours.
        close(pipeFds[0]);
        const pid_t final = fork();
        if (final < 0) _exit(1);
        if (final == 0) {
            close(pipeFds[1]);
            setsid();
            if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(1);
            // The file found above, so that the program started is the one that was checked;
            // argument 0 stays the name as the caller gave it.
            execv(file.c_str(), argv.data());
            _exit(1);
        }
        const int32_t id = final;
        _exit(write_all(pipeFds[1], &id, sizeof id) ? 0 : 1);
    }

    close(pipeFds[1]);
    int32_t id = -1;
    if (!read_all(pipeFds[0], &id, sizeof id)) id = -1;
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return id > 0 ? 1 : 0;
}

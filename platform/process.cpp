// The desktop's processes, through POSIX.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/file_system.h"

int current_process_id() {
    return int(getpid());
}

bool process_running(int pid) {
    // Signal 0 only asks whether the process exists; ESRCH is the one answer meaning it does
    // not (EPERM: it exists and belongs to someone else).
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

std::string running_program_file() {
    // Grow the buffer while the link fills it, since the name may have been cut.
    std::string buffer(255, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (size_t(n) < buffer.size()) {
            buffer.resize(size_t(n));
            return buffer;
        }
        buffer.resize(size_t(n) + 256);
    }
}

bool start_detached(const std::string& file, const std::vector<std::string>& arguments,
                    const std::string& folder) {
    // Everything the new process needs is prepared here: after a fork in a program with other
    // threads (the audio thread) only async-signal-safe calls are allowed.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;

    const pid_t middle = fork();
    if (middle < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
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
            execv(file.c_str(), argv.data());
            _exit(1);
        }
        const int32_t id = final;
        _exit(write_descriptor_fully(pipeFds[1], &id, sizeof id) ? 0 : 1);
    }

    close(pipeFds[1]);
    int32_t id = -1;
    if (read_descriptor_fully(pipeFds[0], &id, sizeof id) != sizeof id) id = -1;
    close(pipeFds[0]);
    // The intermediate process is our child: it is waited for here, so it leaves no zombie.
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return id > 0;
}

/*
 * Starts child processes with fork and exec, waits for them against a deadline, and reads and
 * writes small files. The run helper chains the pieces: temp files take the output, spawn starts
 * the program, wait_child reaps it, and the files are read back and removed. Both kinds of wait
 * share one loop, which sleeps on a process descriptor where the kernel gives one and polls in
 * short steps otherwise. Failed system calls come back as -1, false or an empty string, so callers
 * must look at the result.
 */
#include "tests/support/command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// A negative time becomes a deadline of now, so the wait looks once and gives up.
Clock::time_point deadline_after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(std::max(0.0, seconds)));
}

// Rounds down, so less than a millisecond left counts as 0 and ends the wait. The upper clamp
// keeps the value inside the int that poll takes.
int milliseconds_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

// A descriptor that becomes readable when the process ends, or -1 (no such process, or a
// kernel without process descriptors).
int open_process(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    // Must not be ESRCH, which wait_until_ended takes to mean that the process has already gone.
    errno = ENOSYS;
    return -1;
#endif
}

// Waits until the process ends or the deadline passes; false on the deadline. `ended` is asked
// after every wake-up, so it also decides for processes we cannot get a descriptor for.
template <class Ended>
bool wait_until_ended(pid_t pid, Clock::time_point deadline, Ended ended) {
    const int fd = open_process(pid);
    // Returns without asking `ended`, so a wait_child on such a pid reaps nothing and reports -1.
    if (fd < 0 && errno == ESRCH) return true;
    // Asked before the first wait, so even a time of 0 notices a process that has already ended.
    bool done = ended();
    while (!done) {
        const int wait = milliseconds_left(deadline);
        if (wait == 0) break;
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            // A signal only causes another round, and since the deadline is a fixed point in time,
            // interruptions cannot stretch the wait.
            if (poll(&p, 1, wait) < 0 && errno != EINTR) break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, 10)));
        }
        done = ended();
    }
    if (fd >= 0) close(fd);
    return done;
}

}  // namespace

Environment& Environment::set(const std::string& name, const std::string& value) {
    changes.emplace_back(name, value);
    return *this;
}

Environment& Environment::unset(const std::string& name) {
    changes.emplace_back(name, std::nullopt);
    return *this;
}

std::vector<std::string> Environment::apply() const {
    std::vector<std::string> all;
    for (char** e = environ; e && *e; ++e) all.emplace_back(*e);
    for (const auto& change : changes) {
        // Named copies: clang 14 cannot capture structured bindings in a lambda.
        const std::string& name = change.first;
        const std::optional<std::string>& value = change.second;
        // The '=' must follow the name directly, so a change to PATH leaves an entry like PATHS=x
        // alone. Removing the old entry before adding the new one keeps one entry per changed name
        // and lets the last change win.
        std::erase_if(all, [&](const std::string& entry) {
            return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                   entry[name.size()] == '=';
        });
        if (value) all.push_back(name + "=" + *value);
    }
    return all;
}

pid_t spawn(const Spawn& how) {
    if (how.argv.empty()) return -1;
    // Everything the child needs is made here: after fork it only redirects and executes.
    std::vector<std::string> argStore = how.argv, envStore = how.env.apply();
    // These hold pointers into argStore and envStore, which must stay unchanged until the exec.
    std::vector<char*> argv, envp;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* out = how.stdoutFile.empty() ? "/dev/null" : how.stdoutFile.c_str();
    const char* err = how.stderrFile.empty() ? "/dev/null" : how.stderrFile.c_str();
    const char* dir = how.workDir.empty() ? nullptr : how.workDir.c_str();

    const pid_t pid = fork();
    // The parent leaves here, with the child's id or with fork's -1.
    if (pid != 0) return pid;
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    // Comes after the opens: relative output paths refer to the test's directory, but a relative
    // argv[0] with a '/' is looked up from workDir.
    if (dir && chdir(dir) != 0) _exit(127);
    execvpe(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers that the child copied from the test, which
    // would otherwise run or be written twice.
    _exit(127);
}

int decode_wait_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // SIGKILL is 9, so a killed process gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int wait_child(pid_t child, double seconds) {
    if (child <= 0) return -1;
    int status = 0;
    bool reaped = false, lost = false;
    wait_until_ended(child, deadline_after(seconds), [&] {
        const pid_t r = waitpid(child, &status, WNOHANG);
        reaped = r == child;
        // ECHILD means there is nothing to reap, now or later, so the wait stops instead of
        // running to its deadline.
        lost = r < 0 && errno == ECHILD;
        return reaped || lost;
    });
    return reaped ? decode_wait_status(status) : -1;
}

bool process_alive(pid_t pid) {
    if (pid <= 0) return false;
    const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
    // The state follows the command name, which is in parentheses and may hold spaces.
    const size_t close = text.rfind(')');
    // For "12 (a) b) S 1" the last ')' is at 8 and the state at 10. A process that is gone gives
    // empty text, hence false.
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
           text[close + 2] != 'X';
}

bool wait_gone(pid_t pid, double seconds) {
    return wait_until_ended(pid, deadline_after(seconds), [&] { return !process_alive(pid); });
}

Result run(const std::vector<std::string>& argv, const Environment& env, double seconds) {
    Result result;
    Spawn how{argv, env, "", make_temp_file("sf-run-out"), make_temp_file("sf-run-err")};
    if (how.stdoutFile.empty() || how.stderrFile.empty()) return result;
    const pid_t pid = spawn(how);
    if (pid > 0) {
        result.status = wait_child(pid, seconds);
        if (result.status == -1) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, so no zombie stays behind.
            waitpid(pid, nullptr, 0);
        }
    }
    // Read after a timeout too, so the result holds what was written before the kill.
    result.out = read_file(how.stdoutFile);
    result.err = read_file(how.stderrFile);
    unlink(how.stdoutFile.c_str());
    unlink(how.stderrFile.c_str());
    return result;
}

void pause_for(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, seconds)));
}

std::string make_temp_folder(const std::string& prefix) {
    // mkdtemp replaces the X's in place, so the pattern itself becomes the folder's name.
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string make_temp_file(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    return pattern;
}

std::string read_file(const std::string& path) {
    // Plain reads: a stream would throw when a read fails, as it does for the /proc entry of
    // a process that ends meanwhile; what was read up to then is the answer.
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the returned
    // state.
    out.close();
    return bool(out);
}

}  // namespace harness

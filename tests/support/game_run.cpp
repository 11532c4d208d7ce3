#include "tests/support/game_run.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/game_folder.h"
#include "tests/support/x_server.h"

namespace harness {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The variable that marks every process a GameRun started, and whatever those started in turn:
// the environment is inherited, so the mark finds them however they were started, and never
// finds a process of anyone else.
constexpr const char* MARK = "SF_GAME_RUN";

bool has_mark(pid_t pid, const std::string& mark) {
    const std::string all = read_file("/proc/" + std::to_string(pid) + "/environ");
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find('\0', at), all.size());
        if (all.compare(at, end - at, mark) == 0) return true;
        at = end + 1;
    }
    return false;
}

std::vector<std::string> arguments_of(pid_t pid) {
    const std::string all = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    size_t at = all.find('\0');  // argument 0 is left out
    while (at != std::string::npos && at + 1 < all.size()) {
        const size_t end = all.find('\0', at + 1);
        args.push_back(all.substr(at + 1, end == std::string::npos ? end : end - at - 1));
        at = end;
    }
    return args;
}

// A sanitizer build reads the leak suppressions that LSAN_OPTIONS names when the program ends,
// and fails when it cannot. Another user may not reach that file in the source tree, so the
// shared game folder gets a copy everyone can read, and the options name the copy. False when
// the copy could not be made; true when there is nothing to copy.
bool share_leak_suppressions(const fs::path& folder, Environment& env) {
    const char* set = std::getenv("LSAN_OPTIONS");
    std::string options = set ? set : "";
    const std::string key = "suppressions=";
    size_t at = 0;
    while ((at = options.find(key, at)) != std::string::npos && at > 0 && options[at - 1] != ':')
        at += key.size();
    if (at == std::string::npos) return true;
    const size_t from = at + key.size(), end = options.find(':', from);
    const size_t length = end == std::string::npos ? options.size() - from : end - from;
    const fs::path copy = folder / "lsan-suppressions.txt";
    std::error_code error;
    fs::copy_file(options.substr(from, length), copy, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::permissions(copy,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read,
                        error);
    if (error) return false;
    env.set("LSAN_OPTIONS", options.replace(from, length, copy.string()));
    return true;
}

}  // namespace

GameRun::GameRun(Desktop desktop, const std::string& prefix)
    : desktop_(std::move(desktop)), folder_(harness::make_game_folder(prefix)) {
    env_.set("LIBGL_ALWAYS_SOFTWARE", "1").set("SDL_AUDIODRIVER", "dummy").unset("SDL_VIDEODRIVER");
    if (desktop_.display().empty())
        env_.unset("DISPLAY");
    else
        env_.set("DISPLAY", desktop_.display());
}

GameRun::~GameRun() {
    kill_all();
    for (const std::string& file : {stdout_, stderr_})
        if (!file.empty()) unlink(file.c_str());
    harness::remove_game_folder(folder_.string());
}

bool GameRun::run_as(int uid, int gid) {
    user_ = {uid, gid};
    if (ready() &&
        !(harness::share_game_folder(folder_.string()) && share_leak_suppressions(folder_, env_))) {
        harness::remove_game_folder(folder_.string());
        folder_.clear();
    }
    return ready();
}

bool GameRun::start(const std::vector<std::string>& args) {
    return start_program(program(), args);
}

bool GameRun::start_program(const std::string& program, const std::vector<std::string>& args) {
    if (!ready()) return false;
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    if (stdout_.empty()) stdout_ = make_temp_file("sf-game-out");
    if (stderr_.empty()) stderr_ = make_temp_file("sf-game-err");
    Spawn how;
    if (user_.first >= 0)
        how.argv = {"setpriv", "--reuid=" + std::to_string(user_.first),
                    "--regid=" + std::to_string(user_.second), "--clear-groups"};
    how.argv.push_back(program);
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.env = env_;
    how.env.set(MARK, folder_.string());
    how.workDir = folder_.string();
    how.stdoutFile = stdout_;
    how.stderrFile = stderr_;
    exitStatus_ = -1;
    child_ = spawn(how);
    return child_ > 0;
}

bool GameRun::running() {
    if (child_ <= 0) return false;
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return true;
    exitStatus_ = decode_wait_status(status);
    child_ = -1;
    return false;
}

// clang 14's LeakSanitizer now and then crashes in its own tracer as it checks a GL process at
// exit, which gives the game's exit code 1 for no fault of the game. That is no outcome a test
// can judge: the test process ends at once, as that crash ends a process, with its message and
// without a failed assertion, so that scripts/sanitize runs the test again
// (scripts/tracer-crashes). A failure the test had found before was reported already and
// stands. What the test started goes first: the game's instances, its folder, the X servers.
void GameRun::end_on_tracer_crash() {
    const std::string errors = error_output();
    if (errors.find("Tracer caught signal") == std::string::npos ||
        errors.find("LeakSanitizer has encountered a fatal error") == std::string::npos)
        return;
    std::fprintf(stderr, "The game ended in LeakSanitizer's tracer crash:\n%s", errors.c_str());
    std::fflush(stderr);
    kill_all();
    for (const std::string& file : {stdout_, stderr_})
        if (!file.empty()) unlink(file.c_str());
    remove_game_folder(folder_.string());
    stop_all_x_servers();
    std::_Exit(1);
}

int GameRun::wait_exit(double seconds) {
    if (child_ <= 0) return exitStatus_;
    const int status = wait_child(child_, seconds);
    if (status != -1) {
        exitStatus_ = status;
        child_ = -1;
        if (status != 0) end_on_tracer_crash();
    }
    return status;
}

void GameRun::signal(int number) {
    if (child_ > 0) kill(child_, number);
}

std::vector<GameRun::Instance> GameRun::instances() const {
    std::vector<Instance> found;
    const std::string mark = std::string(MARK) + "=" + folder_.string();
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        if (!has_mark(pid_t(pid), mark) || !process_alive(pid_t(pid))) continue;
        found.push_back({pid_t(pid), arguments_of(pid_t(pid))});
    }
    closedir(proc);
    std::sort(found.begin(), found.end(),
              [](const Instance& a, const Instance& b) { return a.pid < b.pid; });
    return found;
}

pid_t GameRun::wait_instance(const std::vector<std::string>& args, double seconds) {
    const auto end = after(seconds);
    for (;;) {
        running();  // reaps our child once it has ended
        const auto now = instances();
        if (now.size() == 1 && now[0].args == args) return now[0].pid;
        if (Clock::now() >= end) return 0;
        pause_for(0.05);
    }
}

bool GameRun::wait_all_gone(double seconds) {
    const auto end = after(seconds);
    for (;;) {
        running();
        const auto now = instances();
        if (now.empty()) return true;
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        if (left <= 0) return false;
        for (const Instance& i : now)
            if (i.pid == child_)
                wait_exit(left);
            else
                wait_gone(i.pid, left);
    }
}

unsigned long GameRun::wait_window(double seconds) {
    return child_ > 0 ? wait_window_of(child_, seconds) : 0;
}

unsigned long GameRun::wait_window_of(pid_t pid, double seconds) {
    const auto end = after(seconds);
    for (;;) {
        const auto ids = desktop_.of_process(pid);
        if (!ids.empty()) return ids.front();
        if (pid == child_ ? !running() : !process_alive(pid)) return 0;
        if (Clock::now() >= end) return 0;
        pause_for(0.1);
    }
}

bool GameRun::wait_frames(unsigned long window, double seconds, double interval) {
    const Image shown = capture_until(
        window,
        [](const Image& i) {
            return i.width > 600 && !i.is(600, 20, {0, 0, 0});
        },
        seconds, interval);
    return !shown.empty() && shown.width > 600 && !shown.is(600, 20, {0, 0, 0});
}

unsigned long GameRun::start_playing(const std::vector<std::string>& args, double seconds) {
    if (!start(args)) return 0;
    const unsigned long window = wait_window(seconds);
    return window != 0 && wait_frames(window, seconds) ? window : 0;
}

bool GameRun::press_until_instances_change(unsigned long window, const std::string& chord) {
    auto pids = [this] {
        std::vector<pid_t> list;
        for (const Instance& i : instances()) list.push_back(i.pid);
        return list;
    };
    const auto before = pids();
    for (int attempt = 0; attempt < 3; ++attempt) {
        desktop_.press(window, chord);
        const auto end = after(5);
        while (Clock::now() < end) {
            running();
            if (pids() != before) return true;
            pause_for(0.05);
        }
    }
    return false;
}

void GameRun::kill_all() {
    for (const Instance& i : instances()) kill(i.pid, SIGKILL);
    if (child_ > 0) {
        kill(child_, SIGKILL);
        int status = 0;
        if (waitpid(child_, &status, 0) == child_) exitStatus_ = decode_wait_status(status);
        child_ = -1;
    }
    for (const Instance& i : instances()) wait_gone(i.pid, 5);
}

bool GameRun::any_alive() {
    return running() || !instances().empty();
}

}  // namespace harness

// Runs an installed game as a separate process on a test's X server: start it with its own
// environment, find its window, send it keys and wait for it to end. Every wait ends at once
// when the game has ended.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace game_run {

class Game {
public:
    ~Game() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Starts argv[0] (a path, or a name looked up in the environment's PATH) from the folder
    // "/" with exactly the given environment entries.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            std::vector<char*> args, vars;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            for (const std::string& e : env) vars.push_back(const_cast<char*>(e.c_str()));
            args.push_back(nullptr);
            vars.push_back(nullptr);
            // execvpe looks the name up in this process's PATH, so that is the given one.
            for (const std::string& e : env)
                if (e.compare(0, 5, "PATH=") == 0) setenv("PATH", e.c_str() + 5, 1);
            if (chdir("/") != 0) _exit(126);
            execvpe(args[0], args.data(), vars.data());
            _exit(127);
        }
        return true;
    }

    // The game's visible window, or "" when it ended or showed none within twenty seconds.
    std::string window(const xtest::XServer& server) {
        for (int i = 0; i < 400 && !ended(); ++i) {
            const std::string found =
                xtest::run(server.env() + "xdotool search --onlyvisible --pid " +
                           std::to_string(pid_) + " 2>/dev/null");
            if (!found.empty()) return found.substr(0, found.find('\n'));
            usleep(50000);
        }
        return "";
    }

    // The colour of one pixel of the window, as r * 65536 + g * 256 + b, or -1.
    static int pixel(const xtest::XServer& server, const std::string& window, int x, int y) {
        const std::string text = xtest::run(
            "env LC_ALL=C.UTF-8 " + server.env() + "import -window " + window + " -crop 1x1+" +
            std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- | tail -1");
        int r, g, b;
        const size_t open = text.find('(');
        if (open == std::string::npos ||
            std::sscanf(text.c_str() + open, "(%d,%d,%d", &r, &g, &b) != 3)
            return -1;
        return r * 65536 + g * 256 + b;
    }

    // Waits until the window's pixel at (x, y) satisfies wanted; false when the game ended or
    // it did not within sixty seconds.
    template <typename Wanted>
    bool wait_for_pixel(const xtest::XServer& server, const std::string& window, int x, int y,
                        Wanted wanted) {
        for (int i = 0; i < 600 && !ended(); ++i) {
            if (wanted(pixel(server, window, x, y))) return true;
            usleep(100000);
        }
        return false;
    }

    // Holds key down for the given seconds (xdotool's own wait), with the window focused.
    static bool hold(const xtest::XServer& server, const std::string& window,
                     const std::string& key, const std::string& seconds) {
        return xtest::status(server.env() + "xdotool windowfocus --sync " + window + " keydown " +
                             key + " sleep " + seconds + " keyup " + key) == 0;
    }

    // The exit code, 128 + the signal for a killed game, or -1 when it had not ended within
    // twenty seconds (it is then killed).
    int wait_for_exit() {
        for (int i = 0; i < 400 && !ended(); ++i) usleep(50000);
        if (!ended()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

private:
    bool ended() {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    pid_t pid_ = -1;
    int status_ = 0;
};

}  // namespace game_run

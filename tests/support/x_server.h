// A private X server (Xvfb with GLX, Mesa's software GL) for tests that need one to
// themselves: tests that move the keyboard focus or switch display modes must not share a
// server with other tests running at the same time.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/desktop.h"

namespace harness {

// The servers started and not yet stopped, so that a test process that must end at once can
// still stop them (end_on_tracer_crash in game_run.cpp).
inline std::vector<pid_t>& running_x_servers() {
    static std::vector<pid_t> running;
    return running;
}

// Stops every server still running; their XServer objects are not used afterwards.
inline void stop_all_x_servers() {
    for (const pid_t pid : running_x_servers()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    running_x_servers().clear();
}

class XServer {
public:
    // screen: width x height x depth, e.g. "640x480x24".
    explicit XServer(std::string screen) : screen_(std::move(screen)) {}
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb, which picks a free display number itself and reports it when it is ready
    // for clients (-displayfd); false when it did not come up within 30 seconds (a machine busy
    // with other builds and tests can take well over ten).
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            close(fds[0]);
            int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(),
                   "-nolisten", "tcp", "+extension", "GLX", "+render", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0) break;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return false;
        }
        pid_ = pid;
        running_x_servers().push_back(pid);
        display_ = ":" + number;
        return true;
    }

    void stop() {
        if (pid_ <= 0) return;
        std::erase(running_x_servers(), pid_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& display() const { return display_; }
    // The server as the harness sees and drives it.
    harness::Desktop desktop() const { return harness::Desktop(display_); }
    // A shell command prefix that points the desktop's tools at this server.
    std::string env() const { return "DISPLAY=" + display_ + " "; }

private:
    std::string screen_;
    std::string display_;
    pid_t pid_ = -1;
};

// Runs the whole test program against a private server of its own. A server that cannot start
// fails the program and every test that needs it: an assertion here would make GoogleTest skip
// the tests instead, which CTest counts as skipped, not failed. The tests then see no display at
// all, never the shared one in their place.
class PrivateDisplayEnvironment : public ::testing::Environment {
public:
    explicit PrivateDisplayEnvironment(const char* screen) : server_(screen) {}
    void SetUp() override {
        if (!server_.start()) {
            ADD_FAILURE() << "Xvfb could not be started";
            unsetenv("DISPLAY");
            return;
        }
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    void TearDown() override { server_.stop(); }

private:
    XServer server_;
};

}  // namespace harness

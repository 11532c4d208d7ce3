// A private X server (Xvfb with GLX, Mesa's software GL) for tests that need one to
// themselves: tests that move the keyboard focus or switch display modes must not share a
// server with other tests running at the same time.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace xtest {

class XServer {
public:
    // screen: width x height x depth, e.g. "640x480x24".
    explicit XServer(std::string screen) : screen_(std::move(screen)) {}
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb on a free display number; false when it did not come up.
    bool start() {
        for (int n = 200 + int(getpid() % 400); n < 1200; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0) continue;
            std::string display = ":" + std::to_string(n);
            pid_t pid = fork();
            if (pid < 0) return false;
            if (pid == 0) {
                freopen("/dev/null", "w", stderr);
                freopen("/dev/null", "w", stdout);
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen_.c_str(),
                       "-nolisten", "tcp", "+extension", "GLX", "+render", "-noreset",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            // Up once the socket exists; gone when the number was taken after all.
            for (int i = 0; i < 100; ++i) {
                if (access(socket.c_str(), F_OK) == 0) {
                    pid_ = pid;
                    display_ = display;
                    return true;
                }
                int status;
                if (waitpid(pid, &status, WNOHANG) == pid) break;
                usleep(50000);
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return false;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& display() const { return display_; }
    // A shell command prefix that points the desktop's tools at this server.
    std::string env() const { return "DISPLAY=" + display_ + " "; }

private:
    std::string screen_;
    std::string display_;
    pid_t pid_ = -1;
};

// Runs the whole test program against a private server of its own.
class PrivateDisplayEnvironment : public ::testing::Environment {
public:
    explicit PrivateDisplayEnvironment(const char* screen) : server_(screen) {}
    void SetUp() override {
        ASSERT_TRUE(server_.start()) << "Xvfb could not be started";
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    void TearDown() override { server_.stop(); }

private:
    XServer server_;
};

}  // namespace xtest

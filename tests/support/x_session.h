// Helpers for tests that run against the real X server named by DISPLAY: the desktop's own
// tools (xdotool, xprop, xwininfo) send real input and look at windows from outside.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace xtest {

inline bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Fails the test at once when no X server is available (scripts/test starts one).
#define REQUIRE_X_DISPLAY() \
    ASSERT_TRUE(xtest::have_display()) << "needs an X server in DISPLAY; run ./scripts/test"

// Runs a shell command and returns its standard output. The output goes through a file, not a
// pipe: a message box process that SDL forks meanwhile would inherit a pipe's write end and keep
// the reader waiting until the box is closed.
inline std::string run(const std::string& command) {
    static int serial = 0;
    const std::string file = "/tmp/xtest_run_" + std::to_string(getpid()) + "_" +
                             std::to_string(__atomic_add_fetch(&serial, 1, __ATOMIC_RELAXED));
    std::string out;
    if (std::system(("( " + command + " ) > " + file).c_str()) != -1) {
        std::ifstream in(file, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::remove(file.c_str());
    return out;
}

inline int status(const std::string& command) {
    return std::system(command.c_str());
}

// Repeats step until done() holds or about five seconds have passed; true when it held.
inline bool pump_until(const std::function<void()>& step, const std::function<bool()>& done,
                       int rounds = 250) {
    for (int i = 0; i < rounds; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

}  // namespace xtest

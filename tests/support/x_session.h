// Helpers for tests that run against the real X server named by DISPLAY: the desktop's own
// tools (xdotool, xprop, xwininfo) send real input and look at windows from outside.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace xtest {

inline bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Fails the test at once when no X server is available (scripts/test starts one).
#define REQUIRE_X_DISPLAY() \
    ASSERT_TRUE(xtest::have_display()) << "needs an X server in DISPLAY; run ./scripts/test"

// Runs a shell command and returns its standard output.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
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

// Helpers for tests that run against the real X server named by DISPLAY with the desktop's own
// command-line tools. Windows are better looked at through harness::Desktop
// (tests/support/desktop.h), which reads them through the X protocol, not a tool's printout.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/command.h"

namespace harness {

inline bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Fails the test at once when no X server is available (scripts/test starts one).
#define REQUIRE_X_DISPLAY() \
    ASSERT_TRUE(harness::have_display()) << "needs an X server in DISPLAY; run ./scripts/test"

// Runs a shell command line through the harness's runner (output through files, a bounded
// wait) and returns its standard output.
inline std::string shell_output(const std::string& command) {
    return harness::run({"/bin/sh", "-c", command}).out;
}

// The shell command line's exit code (0 for success), or -1 when it could not run or ran for
// more than a minute.
inline int shell_status(const std::string& command) {
    return harness::run({"/bin/sh", "-c", command}).status;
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

}  // namespace harness

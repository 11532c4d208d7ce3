#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Only a process that no longer exists is not running: this one and init (another user's)
// are, a child that ended and was waited for is not, and no id below 1 ever is.
TEST(Process, RunningMeansTheProcessStillExists) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    struct Case {
        int pid;
        bool running;
    } const cases[] = {
        {current_process_id(), true}, {1, true}, {child, false}, {0, false}, {-1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(process_running(c.pid), c.running) << c.pid;
}

}  // namespace

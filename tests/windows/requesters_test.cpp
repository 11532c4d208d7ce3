#include "windows/requesters.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/colour_picker.h"
#include "platform/video.h"
#include "tests/support/desktop.h"

namespace {

// The server these tests run on (a private one, see windows_test.cpp).
harness::Desktop desktop() {
    return harness::Desktop::from_environment();
}

const char* const kPickerTitle = "Choose a colour";
// The message box's button face colour.
constexpr harness::Rgb kFace{250, 250, 246};

// How the requester shows itself: SDL shows each message box in a child process it forks,
// the colour picker is a window of this process.
enum class Shown { InChildProcess, InThisProcess };

// True from the moment the requester of the running with_person has returned.
std::atomic<bool> requesterReturned{false};

// The child processes of this thread, at most `room` of them, into `pids`; their count. Reads
// /proc with buffers on the stack: nothing here touches the allocator.
int child_processes(pid_t* pids, int room) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", getpid(), getpid());
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[512];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    text[n > 0 ? n : 0] = '\0';
    int count = 0;
    for (char* at = text; count < room;) {
        char* end = nullptr;
        const long pid = std::strtol(at, &end, 10);
        if (end == at) break;
        pids[count++] = static_cast<pid_t>(pid);
        at = end;
    }
    return count;
}

// A child process of this thread that is not among the `count` in `before`, or 0.
pid_t new_child_process(const pid_t* before, int count) {
    pid_t now[32];
    const int found = child_processes(now, 32);
    for (int i = 0; i < found; ++i)
        if (std::find(before, before + count, now[i]) == before + count) return now[i];
    return 0;
}

// The viewable window titled `title`, looked for while the requester still runs (at most 20
// seconds); 0 when it did not show.
unsigned long wait_shown(const std::string& title) {
    for (int i = 0; i < 80 && !requesterReturned; ++i) {
        const unsigned long id = desktop().wait_named(title, 0.25);
        if (id != 0) return id;
    }
    return 0;
}

// Runs the requester on this thread and the person's part on a helper thread, and neither
// waits for the other once it has failed: a requester that returns early ends the person's
// waits, and a person who could not answer ends the requester (the box's process is killed,
// the picker is closed through its close box), so the test fails on its answer at once.
//
// For a box in a child process the person touches nothing until that process exists: a fork
// made while another thread is inside the allocator can leave the child waiting for ever on a
// lock that no thread of its own holds (so SDL's box child hangs under the address sanitizer).
int with_person(Shown shown, const std::function<int()>& requester,
                const std::function<void()>& person) {
    requesterReturned = false;
    // Children that exist already (the test's X server) are not the box.
    pid_t before[32];
    const int known = child_processes(before, 32);
    std::atomic<bool> watching{false};
    std::thread helper([&] {
        int box = -1;  // a pidfd, so that the signal can only reach that very process
        if (shown == Shown::InChildProcess) {
            pid_t child = 0;
            watching = true;
            while (!requesterReturned && (child = new_child_process(before, known)) == 0) {
                const timespec pause{0, 5'000'000};
                nanosleep(&pause, nullptr);
            }
            if (child == 0) return;
            box = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        }
        person();
        if (::testing::Test::HasFailure() && !requesterReturned) {
            if (box >= 0) {
                syscall(SYS_pidfd_send_signal, box, SIGKILL, nullptr, 0);
            } else {
                for (const unsigned long w : desktop().named(kPickerTitle)) desktop().close_box(w);
            }
        }
        if (box >= 0) close(box);
    });
    // The box is forked only once the helper has started (starting a thread is work inside the
    // sanitizer's runtime too) and watches without allocating.
    while (shown == Shown::InChildProcess && !watching) std::this_thread::yield();
    const int result = requester();
    requesterReturned = true;
    helper.join();
    return result;
}

// The buttons of a message box: their x ranges and a y inside them.
struct Buttons {
    std::vector<std::pair<int, int>> spans;
    int y = 0;
};

Buttons find_buttons(const harness::Image& box) {
    // Near the top of the button row, above the labels, each run of face colour is one whole
    // button; the default button is framed a little differently, so look at a few rows.
    Buttons found;
    int firstRow = -1;
    for (int y = 0; y < box.height; ++y) {
        auto runs = box.runs(y, kFace);
        std::erase_if(runs, [](const auto& r) { return r.second - r.first < 10; });
        if (runs.empty()) continue;
        if (firstRow < 0) firstRow = y;
        if (y > firstRow + 6) break;
        if (runs.size() > found.spans.size()) {
            found.spans = runs;
            found.y = y + 4;
        }
    }
    return found;
}

std::string unique(const std::string& title) {
    return title + " " + std::to_string(getpid());
}

class MessageRequester : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server"; }

    // Shows the box with flags, checks the button count, then presses as `act` says.
    int answer(int flags, size_t buttonCount,
               const std::function<void(unsigned long, const Buttons&)>& act) {
        const std::string title = unique("Question " + std::to_string(flags));
        return with_person(
            Shown::InChildProcess, [&] { return message_requester(title, "Are you sure?", flags); },
            [&] {
                const unsigned long box = wait_shown(title);
                ASSERT_NE(box, 0u);
                // The box may still be drawing: look again for a while.
                Buttons b;
                for (int i = 0; i < 30 && b.spans.size() != buttonCount; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    b = find_buttons(desktop().capture(box));
                }
                EXPECT_EQ(b.spans.size(), buttonCount);
                act(box, b);
            });
    }
    static void press(unsigned long box, const Buttons& b, size_t index) {
        if (index >= b.spans.size()) {
            desktop().type_until_closed(box, "Return");  // keeps the test from hanging
            return;
        }
        EXPECT_TRUE(desktop().click_until_closed(
            box, (b.spans[index].first + b.spans[index].second) / 2, b.y));
    }
};

TEST_F(MessageRequester, OkBox) {
    EXPECT_EQ(answer(0, 1,
                     [](unsigned long box, const Buttons&) {
                         EXPECT_TRUE(desktop().type_until_closed(box, "Return"));
                     }),
              ANSWER_OK);
    EXPECT_EQ(answer(0, 1,
                     [](unsigned long box, const Buttons&) {
                         EXPECT_TRUE(desktop().type_until_closed(box, "Escape"));
                     }),
              ANSWER_OK);
    EXPECT_EQ(answer(0, 1, [](unsigned long box, const Buttons& b) { press(box, b, 0); }),
              ANSWER_OK);
}

TEST_F(MessageRequester, YesNoBox) {
    EXPECT_EQ(answer(1, 2, [](unsigned long box, const Buttons& b) { press(box, b, 1); }),
              ANSWER_NO);
    EXPECT_EQ(answer(1, 2,
                     [](unsigned long box, const Buttons&) {
                         EXPECT_TRUE(desktop().type_until_closed(box, "Return"));
                     }),
              ANSWER_OK);
    // Both bits: the Yes/No box.
    EXPECT_EQ(answer(3, 2, [](unsigned long box, const Buttons& b) { press(box, b, 1); }),
              ANSWER_NO);
}

TEST_F(MessageRequester, YesNoCancelBox) {
    EXPECT_EQ(answer(2, 3, [](unsigned long box, const Buttons& b) { press(box, b, 2); }),
              ANSWER_CANCEL);
    EXPECT_EQ(answer(2, 3,
                     [](unsigned long box, const Buttons&) {
                         EXPECT_TRUE(desktop().type_until_closed(box, "Escape"));
                     }),
              ANSWER_NO);
    EXPECT_EQ(answer(2, 3, [](unsigned long box, const Buttons& b) { press(box, b, 0); }),
              ANSWER_OK);
}

class ColourRequester : public ::testing::Test {
protected:
    // As in the game, the video system runs before the picker opens and after it closes.
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server";
        ASSERT_TRUE(video_start());
    }

    // Opens the picker on `start`, checks the two swatches, then lets `act` answer.
    int pick(int start, const std::function<void(unsigned long)>& act) {
        return with_person(
            Shown::InThisProcess, [&] { return colour_requester(start); },
            [&] {
                const unsigned long w = wait_shown(kPickerTitle);
                ASSERT_NE(w, 0u);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                shown_ = desktop().capture(w);
                act(w);
            });
    }
    // The colour of a swatch in the last capture, as a colour value.
    int swatch(int y) const {
        using namespace picker_layout;
        if (shown_.empty()) return -2;
        const harness::Rgb p = shown_.at(SIDE_X + SIDE_WIDTH / 2, y);
        return p.r + p.g * 256 + p.b * 65536;
    }
    harness::Image shown_;
};

TEST_F(ColourRequester, StartsFromTheColourAndReturnsItUnchanged) {
    using namespace picker_layout;
    struct Case {
        int start, shown, result;
    };
    const Case cases[] = {
        {0x0000FF, 0x0000FF, 0x0000FF}, {-1, 0xFFFFFF, 0xFFFFFF}, {0x123456, 0x123456, 0x123456}};
    for (const Case& c : cases) {
        EXPECT_EQ(
            pick(c.start,
                 [](unsigned long w) { EXPECT_TRUE(desktop().type_until_closed(w, "Return")); }),
            c.result)
            << std::hex << c.start;
        EXPECT_EQ(swatch(NEW_Y + 5), c.shown) << std::hex << c.start;
        EXPECT_EQ(swatch(OLD_Y + 5), c.shown) << std::hex << c.start;
    }
}

TEST_F(ColourRequester, CancelEscapeAndCloseGiveMinusOne) {
    using namespace picker_layout;
    EXPECT_EQ(pick(0x00FF00,
                   [](unsigned long w) {
                       EXPECT_TRUE(desktop().type_until_closed(w, "Right Down Escape"));
                   }),
              -1);
    EXPECT_EQ(pick(0x00FF00,
                   [](unsigned long w) {
                       EXPECT_TRUE(desktop().click_until_closed(w, SIDE_X + SIDE_WIDTH / 2,
                                                                CANCEL_Y + BUTTON_HEIGHT / 2));
                   }),
              -1);
    // The close box, as a window manager reports it.
    EXPECT_EQ(pick(-1,
                   [](unsigned long w) {
                       for (int i = 0; i < 10 && desktop().viewable(w); ++i) {
                           desktop().close_box(w);
                           std::this_thread::sleep_for(std::chrono::milliseconds(500));
                       }
                   }),
              -1);
}

TEST_F(ColourRequester, MouseAndKeysPickAColour) {
    using namespace picker_layout;
    // Red, then the hue bar at 120 degrees (row 60) and OK: pure green.
    EXPECT_EQ(pick(0x0000FF,
                   [](unsigned long w) {
                       desktop().click(w, HUE_X + HUE_WIDTH / 2, HUE_Y + 60);
                       EXPECT_TRUE(desktop().click_until_closed(w, SIDE_X + SIDE_WIDTH / 2,
                                                                OK_Y + BUTTON_HEIGHT / 2));
                   }),
              0x00FF00);
    // Red, then the square's bottom-left corner: black.
    EXPECT_EQ(pick(0x0000FF,
                   [](unsigned long w) {
                       desktop().click(w, SQUARE_X, SQUARE_Y + SQUARE_SIZE - 1);
                       EXPECT_TRUE(desktop().type_until_closed(w, "KP_Enter"));
                   }),
              0x000000);
    // Red, hue moved by 240 degrees with Page Down (Shift: 20 degrees a press): blue.
    EXPECT_EQ(pick(0x0000FF,
                   [](unsigned long w) {
                       desktop().type_until_closed(
                           w,
                           "shift+Next shift+Next shift+Next shift+Next shift+Next "
                           "shift+Next shift+Next shift+Next shift+Next shift+Next "
                           "shift+Next shift+Next Return");
                   }),
              0xFF0000);
    // Red, then ten steps down in the square: a slightly darker red.
    EXPECT_EQ(pick(0x0000FF,
                   [](unsigned long w) {
                       desktop().type_until_closed(
                           w, "Down Down Down Down Down Down Down Down Down Down Return");
                   }),
              int(std::lround(255 * (1 - 10.0 / 180))));
}

}  // namespace

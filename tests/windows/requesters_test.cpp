#include "windows/requesters.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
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

// Runs the person's part in a thread while the requester blocks this one.
int with_person(const std::function<int()>& requester, const std::function<void()>& person) {
    std::thread helper(person);
    const int result = requester();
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
        return with_person([&] { return message_requester(title, "Are you sure?", flags); },
                           [&] {
                               const unsigned long box = desktop().wait_named(title);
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
        return with_person([&] { return colour_requester(start); },
                           [&] {
                               const unsigned long w = desktop().wait_named(kPickerTitle);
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

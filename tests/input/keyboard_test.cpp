#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"
#include "windows/windows.h"

namespace {

// These tests move the keyboard focus, so they get an X server of their own.
[[maybe_unused]] ::testing::Environment* const privateDisplay =
    ::testing::AddGlobalTestEnvironment(new xtest::PrivateDisplayEnvironment("1024x768x24"));

// A focused window receiving real X key events sent with xdotool.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_DISPLAY();
        init_event_queue();
        init_windows();
        ASSERT_EQ(init_keyboard(), 1);
        ASSERT_EQ(examine_keyboard(), 1);
        ASSERT_NE(open_window(0, 0, 0, 200, 100, "keys", 0), 0);
        std::string id = std::to_string(host_window_system_id(window_handle(0)));
        ASSERT_EQ(xtest::status("xdotool windowfocus --sync " + id), 0);
        pump();
    }
    void TearDown() override {
        xtest::status("xdotool keyup shift ctrl s f Left 2>/dev/null");
        pump();
        end_windows();
    }
    // One frame's pump: every pending event.
    static void pump() {
        while (poll_window_event() != EVENT_NONE) {
        }
    }
    // Sends the xdotool command and pumps until the condition holds.
    static bool send(const std::string& xdotoolArgs, const std::function<bool()>& until) {
        if (xtest::status("xdotool " + xdotoolArgs) != 0) return false;
        return xtest::pump_until([] { window_event(20); }, until);
    }
    static std::vector<int> held_keys() {
        std::vector<int> held;
        for (int k = 0; k < 256; ++k)
            if (key_down(k)) held.push_back(k);
        return held;
    }
};

TEST_F(Keyboard, KeysAreNumberedByTheirPlaceOnAUsBoard) {
    struct Case {
        const char* xKey;
        int code;
    };
    const Case cases[] = {{"s", 1},    {"f", 3},      {"Escape", 53}, {"Left", 123},
                          {"Up", 126}, {"space", 49}, {"F12", 111},   {"Return", 36}};
    for (const Case& c : cases) {
        ASSERT_TRUE(send(std::string("keydown ") + c.xKey, [&] { return key_down(c.code) == 1; }))
            << c.xKey;
        EXPECT_EQ(held_keys(), std::vector<int>{c.code}) << c.xKey;
        ASSERT_TRUE(send(std::string("keyup ") + c.xKey, [&] { return key_down(c.code) == 0; }))
            << c.xKey;
    }
}

TEST_F(Keyboard, ModifiersSetOnlyTheirPseudoKeys) {
    ASSERT_TRUE(send("keydown shift", [] { return key_down(KEY_SHIFT) == 1; }));
    EXPECT_EQ(held_keys(), std::vector<int>{KEY_SHIFT});
    EXPECT_EQ(key_down(ANY_KEY), 1);  // a modifier alone counts as a key
    ASSERT_TRUE(send("keydown f", [] { return key_down(KEY_F) == 1; }));
    EXPECT_EQ(held_keys(), (std::vector<int>{KEY_F, KEY_SHIFT}));
    ASSERT_TRUE(send("keyup f keyup shift", [] { return key_down(ANY_KEY) == 0; }));

    ASSERT_TRUE(send("keydown ctrl", [] { return key_down(KEY_CONTROL) == 1; }));
    EXPECT_EQ(held_keys(), std::vector<int>{KEY_CONTROL});
    ASSERT_TRUE(send("keyup ctrl", [] { return key_down(KEY_CONTROL) == 0; }));
}

TEST_F(Keyboard, AReleaseIsReportedOnceAfterTheKeyWasSeenHeld) {
    ASSERT_TRUE(send("keydown s", [] { return key_down(KEY_S) == 1; }));
    for (int frame = 0; frame < 3; ++frame) {
        pump();
        EXPECT_EQ(key_released(KEY_S), 0);
    }
    ASSERT_TRUE(send("keyup s", [] { return key_down(KEY_S) == 0; }));
    EXPECT_EQ(key_released(KEY_S), 1);
    EXPECT_EQ(key_released(KEY_S), 0);  // a second caller in the same frame gets nothing
    pump();
    EXPECT_EQ(key_released(KEY_S), 0);
}

TEST_F(Keyboard, AKeyPressedAndReleasedBetweenTwoPumpsLeavesNoTrace) {
    // Both events are sent before the game pumps again.
    ASSERT_EQ(xtest::status("xdotool key s"), 0);
    // Wait for the release to arrive, checking only between complete pumps.
    bool sawHeld = false;
    for (int i = 0; i < 50; ++i) {
        window_event(20);
        pump();
        sawHeld |= key_down(KEY_S) == 1;
    }
    if (sawHeld) GTEST_SKIP() << "the press was pumped before its release arrived";
    EXPECT_EQ(key_down(KEY_S), 0);
    EXPECT_EQ(key_released(KEY_S), 0);
    EXPECT_EQ(key_released(ANY_KEY), 0);
}

TEST_F(Keyboard, AnyKeyUpdatesEveryFlagAndReinitialisingKeepsThem) {
    ASSERT_TRUE(send("keydown s keydown Left",
                     [] { return key_down(KEY_S) == 1 && key_down(KEY_LEFT) == 1; }));
    EXPECT_EQ(key_released(ANY_KEY), 0);  // marks both as seen held
    ASSERT_TRUE(send("keyup s keyup Left", [] { return key_down(ANY_KEY) == 0; }));
    EXPECT_EQ(key_released(ANY_KEY), 1);
    // The walk consumed every flag, not only the first hit.
    EXPECT_EQ(key_released(KEY_S), 0);
    EXPECT_EQ(key_released(KEY_LEFT), 0);

    ASSERT_TRUE(send("keydown s", [] { return key_down(KEY_S) == 1; }));
    EXPECT_EQ(key_released(KEY_S), 0);
    // Re-initialising forgets the held key but not that it was seen held.
    init_keyboard();
    EXPECT_EQ(key_down(KEY_S), 0);
    EXPECT_EQ(key_released(KEY_S), 1);
    ASSERT_TRUE(send("keyup s", [] { return true; }));
}

TEST_F(Keyboard, LosingTheFocusReleasesHeldKeys) {
    // A key held while the focus moves elsewhere must not stay held for good (it would keep
    // steering the balloon): it reads as released, and the release is reported once.
    ASSERT_TRUE(send("keydown Left", [] { return key_down(KEY_LEFT) == 1; }));
    EXPECT_EQ(key_released(KEY_LEFT), 0);
    ASSERT_NE(open_window(1, 300, 0, 200, 100, "elsewhere", 0), 0);
    std::string other = std::to_string(host_window_system_id(window_handle(1)));
    ASSERT_TRUE(send("windowfocus --sync " + other, [] { return key_down(KEY_LEFT) == 0; }));
    EXPECT_EQ(key_released(KEY_LEFT), 1);
    EXPECT_EQ(key_released(KEY_LEFT), 0);
}

TEST_F(Keyboard, NumbersOutsideTheTableAreNeverHeld) {
    ASSERT_TRUE(send("keydown s", [] { return key_down(KEY_S) == 1; }));
    for (int key : {-2, 256, 1000, -100}) {
        EXPECT_EQ(key_down(key), 0) << key;
        EXPECT_EQ(key_released(key), 0) << key;
    }
}

}  // namespace

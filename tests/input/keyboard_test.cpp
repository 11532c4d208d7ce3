#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video.h"
#include "tests/support/key_taps.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"
#include "windows/windows.h"

namespace {

// These tests move the keyboard focus, so they get an X server of their own.
[[maybe_unused]] ::testing::Environment* const privateDisplay =
    ::testing::AddGlobalTestEnvironment(new harness::PrivateDisplayEnvironment("1024x768x24"));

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
        window_ = host_window_system_id(window_handle(0));
        ASSERT_EQ(harness::shell_status("xdotool windowfocus --sync " + std::to_string(window_)),
                  0);
        pump();
    }
    void TearDown() override {
        harness::shell_status("xdotool keyup shift ctrl s f Left 2>/dev/null");
        pump();
        end_windows();
    }
    // One frame's input: every pending event, then the keyboard's view for the frame.
    static void pump() {
        while (poll_window_event() != EVENT_NONE) {
        }
        examine_keyboard();
    }
    // Sends the xdotool command and runs frames until the condition holds.
    static bool send(const std::string& xdotoolArgs, const std::function<bool()>& until) {
        if (harness::shell_status("xdotool " + xdotoolArgs) != 0) return false;
        return harness::pump_until(
            [] {
                window_event(20);
                pump();
            },
            until);
    }
    // Sends the xdotool command so that all its key events fall between two frames, then
    // takes the next frame's view.
    void tap_between_frames(const std::string& xdotoolArgs) {
        ASSERT_TRUE(harness::keys_between_frames(harness::Desktop::from_environment(), window_,
                                                 xdotoolArgs))
            << xdotoolArgs;
        examine_keyboard();
    }
    static std::vector<int> held_keys() {
        std::vector<int> held;
        for (int k = 0; k < 256; ++k)
            if (key_down(k)) held.push_back(k);
        return held;
    }
    unsigned long window_ = 0;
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

TEST_F(Keyboard, ATapBetweenTwoFramesIsHeldForOneFrameAndReleasedAfter) {
    struct Case {
        const char* key;
        int code;
    };
    for (const auto& [key, code] :
         {Case{"s", KEY_S}, Case{"Escape", KEY_ESCAPE}, Case{"Left", KEY_LEFT}}) {
        tap_between_frames(std::string("key ") + key);
        EXPECT_EQ(held_keys(), std::vector<int>{code}) << key;
        EXPECT_EQ(key_released(code), 0) << key;
        pump();
        EXPECT_EQ(key_down(code), 0) << key;
        EXPECT_EQ(key_released(code), 1) << key;
        pump();
        EXPECT_EQ(key_released(ANY_KEY), 0) << key;
    }
    // Two taps of the same key between frames still read as one frame held.
    tap_between_frames("key s key s");
    EXPECT_EQ(key_down(KEY_S), 1);
    EXPECT_EQ(key_released(KEY_S), 0);
    pump();
    EXPECT_EQ(key_down(KEY_S), 0);
    EXPECT_EQ(key_released(KEY_S), 1);
    // A modifier tapped alone is seen too.
    tap_between_frames("key shift");
    EXPECT_EQ(held_keys(), std::vector<int>{KEY_SHIFT});
    pump();
    EXPECT_EQ(key_down(ANY_KEY), 0);
}

TEST_F(Keyboard, TheStateStaysStillWithinAFrame) {
    ASSERT_TRUE(send("keydown s", [] { return key_down(KEY_S) == 1; }));
    // The release is pumped, but this frame's view was taken before it.
    ASSERT_TRUE(
        harness::keys_between_frames(harness::Desktop::from_environment(), window_, "keyup s"));
    EXPECT_EQ(key_down(KEY_S), 1);
    EXPECT_EQ(key_released(KEY_S), 0);
    examine_keyboard();
    EXPECT_EQ(key_down(KEY_S), 0);
    EXPECT_EQ(key_released(KEY_S), 1);
}

// A key let go while a modifier is held, and the same key let go after the modifier.
TEST_F(Keyboard, AReleaseWithAModifierCountsOnlyWhenTheModifierWasHeldAtThatMoment) {
    struct Case {
        const char* sequence;  // all between two frames
        int modifier;
        int released;  // what key_released_with(F, modifier) says in the frame after
    };
    const Case cases[] = {
        {"keydown shift keydown f keyup f keyup shift", KEY_SHIFT, 1},
        {"keydown shift keydown f keyup shift keyup f", KEY_SHIFT, 0},
        {"keydown f keyup f", KEY_SHIFT, 0},
        {"keydown ctrl keydown f keyup f keyup ctrl", KEY_SHIFT, 0},
        {"keydown ctrl keydown f keyup f keyup ctrl", KEY_CONTROL, 1},
        {"keydown shift keydown f keyup f keyup shift", KEY_F, 0},  // F is no modifier
    };
    for (const Case& c : cases) {
        tap_between_frames(c.sequence);
        EXPECT_EQ(key_released_with(KEY_F, c.modifier), 0) << c.sequence << ": F still held";
        pump();
        EXPECT_EQ(key_released_with(KEY_F, c.modifier), c.released) << c.sequence;
        // Used up either way: nothing is left for a later query, nor for a later Shift press.
        EXPECT_EQ(key_released(KEY_F), 0) << c.sequence;
        ASSERT_TRUE(send("keydown shift", [] { return key_down(KEY_SHIFT) == 1; }));
        EXPECT_EQ(key_released_with(KEY_F, KEY_SHIFT), 0) << c.sequence;
        ASSERT_TRUE(send("keyup shift", [] { return key_down(KEY_SHIFT) == 0; }));
    }
    EXPECT_EQ(key_released_with(ANY_KEY, KEY_SHIFT), 0);
    EXPECT_EQ(key_released_with(300, KEY_SHIFT), 0);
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

// The X server's own layout switched (this test's server is private), keys pressed by the
// symbol they carry: the command letters follow the labels, the rest keeps its place.
TEST_F(Keyboard, CommandLettersFollowTheLayout) {
    struct Press {
        const char* keysym;
        int code;  // -1: the key gives no code in this layout
    };
    struct Layout {
        const char* setxkbmap;
        std::vector<Press> presses;
    };
    const std::vector<Press> letters = {{"m", KEY_M}, {"s", KEY_S}, {"r", KEY_R}, {"c", KEY_C},
                                        {"f", KEY_F}, {"i", KEY_I}, {"p", 35}};
    const Layout layouts[] = {
        {"fr", {{"comma", -1}, {"a", 12}, {"q", 0}, {"Left", KEY_LEFT}, {"space", KEY_SPACE}}},
        {"de", {{"z", 16}, {"y", 6}, {"Escape", KEY_ESCAPE}, {"Up", KEY_UP}}},
        {"us -variant dvorak",
         {{"o", -1}, {"u", -1}, {"y", 17}, {"semicolon", 6}, {"Down", KEY_DOWN}}},
    };
    for (const Layout& layout : layouts) {
        ASSERT_EQ(harness::shell_status(std::string("setxkbmap ") + layout.setxkbmap), 0)
            << layout.setxkbmap;
        std::vector<Press> presses = letters;
        presses.insert(presses.end(), layout.presses.begin(), layout.presses.end());
        for (const Press& p : presses) {
            tap_between_frames(std::string("key ") + p.keysym);
            const std::vector<int> expected =
                p.code < 0 ? std::vector<int>{} : std::vector<int>{p.code};
            EXPECT_EQ(held_keys(), expected) << layout.setxkbmap << ": " << p.keysym;
            pump();
        }
    }
    ASSERT_EQ(harness::shell_status("setxkbmap us"), 0);
}

TEST_F(Keyboard, NumbersOutsideTheTableAreNeverHeld) {
    ASSERT_TRUE(send("keydown s", [] { return key_down(KEY_S) == 1; }));
    for (int key : {-2, 256, 1000, -100}) {
        EXPECT_EQ(key_down(key), 0) << key;
        EXPECT_EQ(key_released(key), 0) << key;
    }
}

}  // namespace

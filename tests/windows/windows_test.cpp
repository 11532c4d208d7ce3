#include "windows/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/video.h"
#include "tests/support/desktop.h"
#include "tests/support/gl_driver.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"

namespace {

// These tests move the keyboard focus, so they get an X server of their own.
[[maybe_unused]] ::testing::Environment* const privateDisplay =
    ::testing::AddGlobalTestEnvironment(new harness::PrivateDisplayEnvironment("1024x768x24"));

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_DISPLAY();
        init_event_queue();
        init_windows();
    }
    void TearDown() override {
        end_windows();
        drain();
    }
    // Pumps until nothing is pending and returns the codes seen.
    static std::vector<int> drain() {
        std::vector<int> codes;
        for (int code; (code = poll_window_event()) != EVENT_NONE;) codes.push_back(code);
        return codes;
    }
    static std::string xid(ObjectId number) {
        return std::to_string(host_window_system_id(window_handle(number)));
    }
    // The window of that number as the X server knows it.
    static std::optional<harness::WindowInfo> shown(ObjectId number) {
        return harness::Desktop::from_environment().window(
            host_window_system_id(window_handle(number)));
    }
};

TEST_F(Windows, OpenShowsATitledWindowOfTheContentSize) {
    ObjectId host = open_window(0, 0, 0, 320, 200, "Caf\xe9 window", 0x1060);
    ASSERT_NE(host, 0);
    EXPECT_EQ(uint32_t(host), window_handle(0));
    drain();
    const auto info = shown(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 200);
    EXPECT_TRUE(info->viewable);
    // The Latin-1 title reaches the desktop as the same characters.
    EXPECT_EQ(info->title, "Caf\xc3\xa9 window");
}

TEST_F(Windows, FlagsChooseKindSizingAndPlacement) {
    struct Case {
        int flags;
        bool utility, resizable;
        int x, y;  // where the desktop puts the 200 x 100 content (no window manager here)
    };
    const Case cases[] = {
        {0, false, false, 30, 40},
        {WINDOW_RESIZABLE, false, true, 30, 40},
        {WINDOW_CENTRED, false, false, 412, 334},
        {WINDOW_CENTRED_TOO, false, false, 412, 334},
        {WINDOW_TOOL, true, false, 30, 40},
        {WINDOW_TOOL | WINDOW_RESIZABLE | WINDOW_ZOOM_BOX, true, true, 30, 40},
        {WINDOW_BORDERLESS | WINDOW_RESIZABLE | WINDOW_TOOL, false, false, 30, 40},
    };
    for (const Case& c : cases) {
        ASSERT_NE(open_window(0, 30, 40, 200, 100, "flags", c.flags), 0) << c.flags;
        drain();
        const harness::Desktop desktop = harness::Desktop::from_environment();
        const unsigned long id = host_window_system_id(window_handle(0));
        auto has = [&](const char* property, const char* value) {
            const auto atoms = desktop.atoms(id, property);
            return std::find(atoms.begin(), atoms.end(), value) != atoms.end();
        };
        EXPECT_EQ(has("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"), c.utility) << c.flags;
        EXPECT_EQ(has("_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"), c.utility) << c.flags;
        const harness::SizeHints hints = desktop.size_hints(id);
        EXPECT_EQ(hints.maxWidth == 200 && hints.maxHeight == 100, !c.resizable) << c.flags;
        const auto info = desktop.window(id);
        ASSERT_TRUE(info) << c.flags;
        EXPECT_EQ(info->x, c.x) << c.flags;
        EXPECT_EQ(info->y, c.y) << c.flags;
    }
    // The default position.
    ASSERT_NE(open_window(0, WINDOW_DEFAULT_POSITION, 0, 200, 100, "default", 0), 0);
    drain();
    const auto info = shown(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->x, 50);
    EXPECT_EQ(info->y, 50);
}

TEST_F(Windows, SizesBelowOneBecomeOneAndHiddenWindowsStayUnmapped) {
    ASSERT_NE(open_window(1, 10, 10, 0, -5, "tiny", WINDOW_HIDDEN), 0);
    int w = 0, h = 0;
    ASSERT_TRUE(host_window_content_size(window_handle(1), &w, &h));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    const auto info = shown(1);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->viewable);
}

TEST_F(Windows, ReopeningANumberReplacesItsWindowAndHandlesAreNotNumbers) {
    ASSERT_NE(open_window(0, 0, 0, 100, 100, "first", 0), 0);
    std::string firstId = xid(0);
    ASSERT_NE(open_window(0, 0, 0, 100, 100, "second", 0), 0);
    drain();
    EXPECT_NE(harness::shell_status("xwininfo -id " + firstId + " >/dev/null 2>&1"), 0);
    const auto second = shown(0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->wmName, "second");

    ObjectId a = open_window(-1, 0, 0, 50, 50, "a", WINDOW_HIDDEN);
    ObjectId b = open_window(-1, 0, 0, 50, 50, "b", WINDOW_HIDDEN);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a >= 0 && a < 16);
    EXPECT_NE(window_handle(a), 0u);
    close_window(a);
    EXPECT_EQ(window_handle(a), 0u);
    EXPECT_NE(window_handle(b), 0u);
    close_window(7);  // nothing there: harmless
    EXPECT_EQ(window_handle(7), 0u);
}

TEST_F(Windows, QueueDropsOnlyARepeatOfTheNewestEvent) {
    EXPECT_EQ(poll_window_event(), EVENT_NONE);
    queue_window_event(EVENT_FOCUS, 0, 0, 0);
    queue_window_event(EVENT_FOCUS, 0, 0, 0);  // equal to the newest: dropped
    queue_window_event(EVENT_RESIZED, 0, 0, 0);
    queue_window_event(EVENT_FOCUS, 0, 0, 0);  // equal to an older one only: kept
    queue_window_event(EVENT_FOCUS, 1, 0, 0);  // differs in data: kept
    EXPECT_EQ(queued_window_events(), 4);
    const int expected[] = {EVENT_FOCUS, EVENT_RESIZED, EVENT_FOCUS, EVENT_FOCUS};
    for (int code : expected) EXPECT_EQ(window_event(0), code);
    EXPECT_EQ(current_event_data(), 1);
    EXPECT_EQ(current_event_window(), 0);
}

TEST_F(Windows, ClosingAWindowDropsOnlyItsQueuedEvents) {
    ASSERT_NE(open_window(0, 0, 0, 50, 50, "zero", WINDOW_HIDDEN), 0);
    ASSERT_NE(open_window(1, 0, 0, 50, 50, "one", WINDOW_HIDDEN), 0);
    drain();
    queue_window_event(EVENT_FOCUS, 0, 0, 0);
    queue_window_event(EVENT_FOCUS, 0, 1, 0);
    queue_window_event(EVENT_RESIZED, 0, 0, 0);
    close_window(0);
    EXPECT_EQ(queued_window_events(), 1);
    EXPECT_EQ(poll_window_event(), EVENT_FOCUS);
    EXPECT_EQ(current_event_window(), 1);
}

TEST_F(Windows, TheCloseBoxIsReportedAndTheWindowStays) {
    ASSERT_NE(open_window(0, 0, 0, 200, 100, "closable", 0x1060), 0);
    drain();
    ASSERT_TRUE(
        harness::Desktop::from_environment().close_box(host_window_system_id(window_handle(0))));
    int code = EVENT_NONE;
    ASSERT_TRUE(harness::pump_until([&] { code = window_event(20); },
                                    [&] { return code == EVENT_CLOSE_BOX; }));
    EXPECT_EQ(current_event_window(), 0);
    EXPECT_NE(window_handle(0), 0u);
    EXPECT_EQ(harness::shell_status("xwininfo -id " + xid(0) + " >/dev/null 2>&1"), 0);
}

TEST_F(Windows, FocusIsQueuedForTheNextCallAndAKeyIsOneOtherEvent) {
    ASSERT_NE(open_window(0, 0, 0, 200, 100, "focus", 0), 0);
    ASSERT_NE(open_window(1, 300, 0, 200, 100, "takes the focus first", 0), 0);
    drain();
    ASSERT_EQ(harness::shell_status("xdotool windowfocus --sync " + xid(0)), 0);
    // The focus change itself means nothing; the queued focus event follows on the next call.
    int code = EVENT_NONE;
    ASSERT_TRUE(
        harness::pump_until([&] { code = window_event(20); }, [&] { return code == EVENT_FOCUS; }));
    EXPECT_EQ(current_event_window(), 0);
    drain();

    ASSERT_EQ(harness::shell_status("xdotool key --clearmodifiers space"), 0);
    std::vector<int> codes;
    ASSERT_TRUE(harness::pump_until(
        [&] {
            int c = window_event(20);
            if (c != EVENT_NONE) codes.push_back(c);
        },
        [&] { return codes.size() >= 2; }));
    // Press and release: each one pump call of code -1, then nothing.
    EXPECT_EQ(codes, (std::vector<int>{EVENT_OTHER, EVENT_OTHER}));
    EXPECT_EQ(poll_window_event(), EVENT_NONE);
}

// Start-up connects to the display with the compose table switched off for the moment; the
// player's own setting, or its absence, must be what the game and the programs it starts see
// afterwards. Each time from a stopped video system, so that the connection is really made.
TEST_F(Windows, ConnectingToTheDesktopLeavesTheComposeSettingAsItWas) {
    const char* before = std::getenv("XCOMPOSEFILE");
    const std::optional<std::string> original =
        before ? std::optional<std::string>(before) : std::nullopt;
    for (const char* own : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
        harness::stop_video();
        if (own)
            setenv("XCOMPOSEFILE", own, 1);
        else
            unsetenv("XCOMPOSEFILE");
        connect_to_desktop();
        const char* after = std::getenv("XCOMPOSEFILE");
        if (own)
            EXPECT_STREQ(after, own);
        else
            EXPECT_EQ(after, nullptr) << after;
        // Connected: a window opens and is shown.
        ASSERT_NE(open_window(0, 0, 0, 200, 100, "compose", 0x1060), 0);
        drain();
        EXPECT_TRUE(shown(0));
        end_windows();
    }
    if (original)
        setenv("XCOMPOSEFILE", original->c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
}

// The compose table is switched off only for X11: Wayland's keyboard library reads the same
// setting and reports the empty table on standard error. With both displays at hand and no
// driver named, SDL 2 takes X11.
TEST_F(Windows, TheComposeSwitchIsMadeOnlyWhereTheVideoGoesToX11) {
    auto kept = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    const auto driver = kept("SDL_VIDEODRIVER"), display = kept("DISPLAY");
    struct Case {
        const char* driver;   // SDL_VIDEODRIVER; null: unset
        const char* display;  // DISPLAY; null: unset
        bool x11;
    } cases[] = {
        {nullptr, ":5", true},      {nullptr, nullptr, false},    {nullptr, "", false},
        {"", ":5", true},           {"x11", ":5", true},          {"X11", nullptr, true},
        {"wayland", ":5", false},   {"wayland,x11", ":5", false}, {"x11,wayland", nullptr, true},
        {"offscreen", ":5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver ? c.driver : "(unset)") + " on " +
                     (c.display ? c.display : "(unset)"));
        put("SDL_VIDEODRIVER", c.driver ? std::optional<std::string>(c.driver) : std::nullopt);
        put("DISPLAY", c.display ? std::optional<std::string>(c.display) : std::nullopt);
        EXPECT_EQ(video_goes_to_x11(), c.x11);
    }
    put("SDL_VIDEODRIVER", driver);
    put("DISPLAY", display);
}

TEST_F(Windows, TheDesktopsQuitRequestArrivesAsAMenuCommand) {
    ASSERT_TRUE(video_start());
    drain();
    post_host_quit_request();
    EXPECT_EQ(poll_window_event(), EVENT_OTHER);  // dispatched: it queues the command
    EXPECT_EQ(poll_window_event(), EVENT_MENU);
    EXPECT_EQ(current_event_data(), -1);
    EXPECT_EQ(poll_window_event(), EVENT_NONE);
}

}  // namespace

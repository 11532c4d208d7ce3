// The toggle and quit keys with real X key events: in this process on a window of our own
// (S, M, Shift+I, Space, C in full screen, Escape), and on the real game binary (C with the
// colour picker, F12 screenshots).
#include "shell/keys.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "input/keyboard.h"
#include "platform/colour_picker.h"
#include "platform/video.h"
#include "shell/frame_input.h"
#include "shell/game_loop.h"
#include "shell/game_over.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "shell/settings.h"
#include "system/save_folder.h"
#include "tests/support/game_fixture.h"
#include "tests/support/gl_driver.h"
#include "tests/support/key_taps.h"
#include "tests/support/world_fixture.h"
#include "windows/windows.h"

namespace {

namespace fs = std::filesystem;

class ToggleKeys : public RealWorld {
protected:
    void SetUp() override {
        RealWorld::SetUp();
        ASSERT_TRUE(server_.start());
        setenv("DISPLAY", server_.display().c_str(), 1);
        init_event_queue();
        init_windows();
        ASSERT_EQ(init_keyboard(), 1);
        ASSERT_EQ(examine_keyboard(), 1);
        ASSERT_NE(open_window(0, 0, 0, 320, 240, "toggle keys", 0), 0);
        window_ = host_window_system_id(window_handle(0));
        desktop_ = server_.desktop();
        desktop_.focus(window_);
        game.windowed = 1;
        frames(5);
    }
    void TearDown() override {
        desktop_.tool(
            {"xdotool", "keyup", "shift", "space", "s", "m", "i", "c", "r", "w", "Escape"});
        end_windows();
        harness::stop_video();
        server_.stop();
        RealWorld::TearDown();
    }

    // One frame's part that matters here: every pending event, the keyboard's view, the keys.
    static void frame() {
        while (poll_window_event() != EVENT_NONE) {
        }
        examine_keyboard();
        game.now += 16;
        handle_keys();
    }
    // Holds an X key down, or lets it go, on the focused window.
    void x_key_down(const std::string& key) const { ASSERT_TRUE(desktop_.key_down(key)) << key; }
    void x_key_up(const std::string& key) const { ASSERT_TRUE(desktop_.key_up(key)) << key; }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Runs frames until the condition holds (at most about five seconds).
    static bool frames_until(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // Presses and lets go of a key (with Shift held around it when asked), frames running.
    void tap(const std::string& xKey, int code, bool shift = false) {
        if (shift) {
            x_key_down("shift");
            ASSERT_TRUE(frames_until([] { return key_down(KEY_SHIFT) == 1; }));
        }
        x_key_down(xKey);
        ASSERT_TRUE(frames_until([&] { return key_down(code) == 1; })) << xKey;
        x_key_up(xKey);
        ASSERT_TRUE(frames_until([&] { return key_down(code) == 0; })) << xKey;
        if (shift) {
            x_key_up("shift");
            ASSERT_TRUE(frames_until([] { return key_down(KEY_SHIFT) == 0; }));
        }
    }

    // A run of `steps` world steps 13 ms apart (steering right, or with no key), recorded at the
    // classic pace, kept in the current folder as the save folder.
    static void record_run(int steps, bool right) {
        choose_save_folder();
        load_level();
        game.runStartTime = game.now;
        begin_run_recording(PACE_CLASSIC);
        FrameInput in{};
        in.steering.right = right;
        for (int i = 0; i < steps; ++i) {
            in.now = game.now + 13;
            run_world_step(in);
        }
    }

    harness::XServer server_{"1024x768x24"};
    harness::Desktop desktop_{""};
    unsigned long window_ = 0;
};

TEST_F(ToggleKeys, SoundIsConfirmedOnlyWhenItComesOn) {
    tap("s", KEY_S);
    EXPECT_EQ(game.soundOn, 0);
    EXPECT_EQ(game.messageText, "Sound OFF");
    EXPECT_FALSE(played("pop"));
    tap("s", KEY_S);
    EXPECT_EQ(game.soundOn, 1);
    EXPECT_EQ(game.messageText, "Sound ON");
    EXPECT_TRUE(played("pop"));
}

TEST_F(ToggleKeys, WithoutASoundDeviceSAndMSaySoAndSwitchNothing) {
    game.audioAvailable = 0;
    game.soundOn = game.musicOn = 0;
    for (const auto& [key, code] : {std::pair{"s", KEY_S}, std::pair{"m", KEY_M}}) {
        SCOPED_TRACE(key);
        game.messageText = "";
        tap(key, code);
        EXPECT_EQ(game.messageText, "No sound device");
        EXPECT_EQ(game.soundOn, 0);
        EXPECT_EQ(game.musicOn, 0);
    }
}

TEST_F(ToggleKeys, MusicIsMutedWithoutRestarting) {
    const std::vector<uint8_t> music = harness::silent_wav(20000);
    ASSERT_NE(load_sound_from_memory(0, music.data(), int(music.size())), 0);
    ASSERT_NE(play_sound(0), 0);
    auto music_voice = []() -> Voice* {
        Voice* voices = voice_table();
        for (int i = 0; i < VOICE_COUNT; ++i)
            if (voices[i].sound == 0 && voice_remaining(voices[i]) > 0) return &voices[i];
        return nullptr;
    };
    ASSERT_NE(music_voice(), nullptr);
    // The output plays on: wait until the music has moved on from its start.
    const uint8_t* start = voice_position(*music_voice());
    ASSERT_TRUE(frames_until([&] { return voice_position(*music_voice()) > start; }));

    tap("m", KEY_M);
    EXPECT_EQ(game.musicOn, 0);
    EXPECT_EQ(game.messageText, "Music OFF");
    ASSERT_NE(music_voice(), nullptr) << "the music must keep running";
    EXPECT_EQ(music_voice()->volume.load(), 0);
    const uint8_t* muted = voice_position(*music_voice());

    tap("m", KEY_M);
    EXPECT_EQ(game.musicOn, 1);
    EXPECT_EQ(game.messageText, "Music ON");
    ASSERT_NE(music_voice(), nullptr);
    EXPECT_EQ(music_voice()->volume.load(), 100);
    EXPECT_GE(voice_position(*music_voice()), muted) << "the music started again";
    stop_sound(0);
    free_sound(0);
}

TEST_F(ToggleKeys, ShiftIToggleImmortalityAndIAloneDoesNot) {
    tap("i", KEY_I);
    EXPECT_EQ(game.immortal, 0);
    EXPECT_EQ(game.messageText, "");
    tap("i", KEY_I, true);
    EXPECT_EQ(game.immortal, 1);
    EXPECT_EQ(game.messageText, "Immortality ON");
    tap("i", KEY_I, true);
    EXPECT_EQ(game.immortal, 0);
    EXPECT_EQ(game.messageText, "Immortality OFF");
}

TEST_F(ToggleKeys, ShiftLetGoBeforeILeavesImmortalityAndNothingForALaterShift) {
    x_key_down("shift");
    x_key_down("i");
    ASSERT_TRUE(frames_until([] { return key_down(KEY_I) == 1 && key_down(KEY_SHIFT) == 1; }));
    x_key_up("shift");
    ASSERT_TRUE(frames_until([] { return key_down(KEY_SHIFT) == 0; }));
    x_key_up("i");
    ASSERT_TRUE(frames_until([] { return key_down(KEY_I) == 0; }));
    frames(2);
    EXPECT_EQ(game.immortal, 0);
    // A bare Shift press later finds no I release kept for it.
    tap("shift", KEY_SHIFT);
    frames(2);
    EXPECT_EQ(game.immortal, 0);
    EXPECT_EQ(game.messageText, "");
}

// Keys delivered faster than frames, as remote desktops and on-screen keyboards do.
TEST_F(ToggleKeys, TapsBetweenTwoFramesAreNotLost) {
    ASSERT_TRUE(harness::keys_between_frames(desktop_, window_,
                                             "keydown shift keydown i keyup i keyup shift"));
    frames(2);
    EXPECT_EQ(game.immortal, 1);
    ASSERT_TRUE(harness::keys_between_frames(desktop_, window_, "key m"));
    frames(2);
    EXPECT_EQ(game.musicOn, 0);
    EXPECT_EQ(game.quitRequested, 0);
    ASSERT_TRUE(harness::keys_between_frames(desktop_, window_, "key Escape"));
    frame();
    EXPECT_EQ(game.quitRequested, 1);
}

// The picker on the default balloon: it starts at the balloon's red, gives back the keyboard
// and the release of an arrow held when it opened.
TEST_F(ToggleKeys, ThePickerStartsAtTheBalloonsRedAndHandsTheKeyboardBack) {
    game.balloonColour = -1;
    x_key_down("Left");
    ASSERT_TRUE(frames_until([] { return key_down(KEY_LEFT) == 1; }));
    EXPECT_EQ(key_released(KEY_LEFT), 0);

    harness::Image shown;
    std::thread person([&] {
        const unsigned long picker = desktop_.wait_named("Choose a colour");
        ASSERT_NE(picker, 0u);
        harness::pause_for(0.3);
        shown = desktop_.capture(picker);
        desktop_.key_up("Left");  // let go while the picker has the keyboard
        EXPECT_TRUE(desktop_.type_until_closed(picker, "Return"));
    });
    tap("c", KEY_C);  // the picker runs within the frame that sees C released
    person.join();

    using namespace picker_layout;
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.is(SIDE_X + SIDE_WIDTH / 2, OLD_Y + 5, {255, 0, 0})) << "start swatch";
    EXPECT_TRUE(shown.is(SIDE_X + SIDE_WIDTH / 2, NEW_Y + 5, {255, 0, 0})) << "picked swatch";
    EXPECT_EQ(game.balloonColour, -1) << "OK on the untouched picker keeps the default balloon";

    frames(2);
    EXPECT_EQ(key_down(KEY_LEFT), 0) << "the arrow stayed held after the picker";
    EXPECT_EQ(key_released(KEY_LEFT), 1);
    // No one focuses the window again (this server has no window manager): keys still arrive.
    x_key_down("Escape");
    EXPECT_TRUE(frames_until([] { return game.quitRequested == 1; }));
    x_key_up("Escape");
}

// Left held while the run ends and let go in the game-over state, then pressed again at once
// in the next run: that is one press, not a double tap.
TEST_F(ToggleKeys, AnArrowLetGoInGameOverIsNoFirstTapOfADoubleTap) {
    game.intro = 0;
    game.gameOver = 0;
    game.musicStartTime = game.now;
    game.musicLength = 96050;
    // Frames of input and steering; the clock stands still in the new run, so however long
    // the second press takes to arrive, it comes within a double tap's time.
    bool clockRuns = true;
    auto steering_frame = [&clockRuns] {
        while (poll_window_event() != EVENT_NONE) {
        }
        refresh_input_devices();
        if (clockRuns) game.now += 16;
        steer_and_move_balloon(read_frame_input().steering);
    };
    auto steering_frames_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            steering_frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    x_key_down("Left");
    ASSERT_TRUE(steering_frames_until([] { return game.balloonVX < 0; }));
    game.gameOver = 1;
    x_key_up("Left");
    ASSERT_TRUE(steering_frames_until([] { return key_down(KEY_LEFT) == 0; }));
    steering_frame();
    // The next run is on; a few frames pass before Left is pressed again.
    game.gameOver = 0;
    clockRuns = false;
    for (int i = 0; i < 3; ++i) steering_frame();
    x_key_down("Left");
    ASSERT_TRUE(steering_frames_until([] { return key_down(KEY_LEFT) == 1; }));
    EXPECT_EQ(game.horizontalBoost, 1) << "the release in game over counted as a first tap";
    x_key_up("Left");
}

TEST_F(ToggleKeys, SpaceGivesOneColourPerPressAndNoneInGameOver) {
    game.balloonColour = -1;
    std::vector<int> seen;
    auto hold_space = [&] {
        x_key_down("space");
        ASSERT_TRUE(frames_until([] { return key_down(KEY_SPACE) == 1; }));
        for (int i = 0; i < 20; ++i) {
            frame();
            if (seen.empty() || seen.back() != game.balloonColour)
                seen.push_back(game.balloonColour);
        }
        x_key_up("space");
        ASSERT_TRUE(frames_until([] { return key_down(KEY_SPACE) == 0; }));
        frame();
    };
    hold_space();
    ASSERT_EQ(seen.size(), 1u) << "one colour for a held Space";
    EXPECT_GE(seen[0], 0);
    EXPECT_LE(seen[0], 0xFFFFFF);
    EXPECT_TRUE(played("pop"));
    hold_space();
    ASSERT_EQ(seen.size(), 2u);

    game.gameOver = 1;
    hold_space();
    EXPECT_EQ(seen.size(), 2u) << "Space recoloured in the game-over state";
}

TEST_F(ToggleKeys, RStartsARunWhilePlayingAndAfterTheEndButNotInTheIntro) {
    load_level();
    ASSERT_EQ(game.intro, 1);
    const int first = game.runCount;

    // In the intro R is ignored, and its release is not kept for later.
    tap("r", KEY_R);
    EXPECT_EQ(game.runCount, first);
    game.intro = 0;
    frames(3);
    EXPECT_EQ(game.runCount, first) << "an R let go in the intro started a run later";

    // While playing: a new run at once, back in its intro.
    tap("r", KEY_R);
    EXPECT_EQ(game.runCount, first + 1);
    EXPECT_EQ(game.intro, 1);

    // After the end: a new run that clears the result and says "sad" (no record was set).
    game.intro = 0;
    game.gameOver = 1;
    game.newRecord = 0;
    game.messageText = "Survived 3.2 ABU!";
    played("sad");
    tap("r", KEY_R);
    EXPECT_EQ(game.runCount, first + 2);
    EXPECT_EQ(game.gameOver, 0);
    EXPECT_EQ(game.intro, 1);
    EXPECT_EQ(game.messageText, "");
    EXPECT_TRUE(played("sad"));
}

TEST_F(ToggleKeys, WAfterAGameOverWatchesTheRunKeepsItAndStartsANewOne) {
    // The run's replay is kept in the save folder: a folder of this test's own.
    const std::string folder = harness::make_temp_folder("sf-watch-key");
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    game.recordAbu = 99;
    record_run(120, true);
    const int runs = game.runCount;

    // W does nothing while the run goes on.
    tap("w", KEY_W);
    EXPECT_EQ(game.runCount, runs);
    EXPECT_FALSE(fs::exists("last.replay"));

    // After the end: the run is kept and played (about three seconds here), then a new run
    // starts, recorded in its turn, with the player's record back.
    game.intro = 0;
    enter_game_over();
    tap("w", KEY_W);
    EXPECT_EQ(game.runCount, runs + 1);
    EXPECT_EQ(game.gameOver, 0);
    EXPECT_EQ(game.intro, 1);
    EXPECT_EQ(game.recordAbu, 99.0f);
    EXPECT_TRUE(recording_run());
    ReplayFile kept;
    std::string error;
    ASSERT_EQ(load_replay_file("last.replay", &kept), "");
    EXPECT_EQ(kept.steps, 120u);
    stop_run_recording();
    fs::current_path(before);
    fs::remove_all(folder);
}

// S and M held when W starts the replay and let go while it plays: the replay uses the releases
// up, so neither switches anything once the game goes on.
TEST_F(ToggleKeys, KeysLetGoWhileWatchingDoNotActAfterwards) {
    const std::string folder = harness::make_temp_folder("sf-watch-release");
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    // Long enough (about eight seconds to watch) for the keys to come while it plays.
    record_run(600, false);
    game.intro = 0;
    enter_game_over();
    for (const auto& [key, code] : {std::pair{"s", KEY_S}, std::pair{"m", KEY_M}}) {
        x_key_down(key);
        ASSERT_TRUE(frames_until([code = code] { return key_down(code) == 1; })) << key;
    }
    x_key_down("w");
    ASSERT_TRUE(frames_until([] { return key_down(KEY_W) == 1; }));
    game.messageText = "";

    // The run's replay is written just before it plays: from then on the keys go up, and
    // Escape ends the replay.
    const fs::path kept = fs::path(folder) / "last.replay";
    std::thread player([&] {
        for (int i = 0; i < 3000 && !fs::exists(kept); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        desktop_.tool({"xdotool", "keyup", "s", "keyup", "m", "key", "Escape"});
    });
    x_key_up("w");
    const bool ended = frames_until([] { return game.intro == 1; });
    player.join();
    ASSERT_TRUE(ended) << "the replay ended and a new run began";
    frames(10);
    EXPECT_EQ(game.soundOn, 1);
    EXPECT_EQ(game.musicOn, 1);
    EXPECT_EQ(game.messageText, "");
    stop_run_recording();
    fs::current_path(before);
    fs::remove_all(folder);
}

TEST_F(ToggleKeys, CDoesNothingInFullScreenAndEscapeQuits) {
    game.windowed = 0;
    tap("c", KEY_C);
    EXPECT_TRUE(desktop_.named("Choose a colour").empty());
    EXPECT_EQ(game.quitRequested, 0);
    x_key_down("Escape");
    EXPECT_TRUE(frames_until([] { return game.quitRequested == 1; }));
    x_key_up("Escape");
}

// --- The game binary ---------------------------------------------------------------------------

class GameKeys : public harness::GameFixture {
protected:
    GameKeys() : GameFixture("1024x768x24") {}

    // The window shows the balloon in this colour (its lit part): pixels of exactly it.
    int balloon_pixels(unsigned long window, harness::Rgb lit) const {
        return desktop().capture(window).count(lit);
    }
};

constexpr harness::Rgb PINK{255, 0, 128}, BLUE{0, 0, 255};

TEST_F(GameKeys, ThePickerRecoloursTheBalloonAndTheColourIsStored) {
    // A pink balloon (FF0080 in the file), a colour nothing else in the view has.
    harness::write_file(game().settings(), "0.0 ABU\n" + check_line("0.0") + "\nFF0080\n");
    const unsigned long window = game().start_playing();
    ASSERT_NE(window, 0u) << game().error_output();
    EXPECT_GT(balloon_pixels(window, PINK), 100);
    EXPECT_EQ(balloon_pixels(window, BLUE), 0);

    // Escape in the picker changes nothing.
    ASSERT_TRUE(desktop().press(window, "c"));
    unsigned long picker = desktop().wait_named("Choose a colour");
    ASSERT_NE(picker, 0u);
    EXPECT_TRUE(desktop().type_until_closed(picker, "Escape"));
    harness::pause_for(0.3);
    EXPECT_GT(balloon_pixels(window, PINK), 100);

    // Hue 240 degrees from the pink start: blue.
    ASSERT_TRUE(desktop().press(window, "c"));
    picker = desktop().wait_named("Choose a colour");
    ASSERT_NE(picker, 0u);
    harness::pause_for(0.3);
    using namespace picker_layout;
    desktop().click(picker, HUE_X + HUE_WIDTH / 2, HUE_Y + 120);
    EXPECT_TRUE(
        desktop().click_until_closed(picker, SIDE_X + SIDE_WIDTH / 2, OK_Y + BUTTON_HEIGHT / 2));
    const harness::Image recoloured = game().capture_until(
        window, [](const harness::Image& s) { return s.count(BLUE) > 100; }, 3);
    EXPECT_GT(recoloured.count(BLUE), 100) << "the balloon was not recoloured";
    EXPECT_EQ(balloon_pixels(window, PINK), 0);

    ASSERT_TRUE(desktop().press(window, "Escape"));
    EXPECT_EQ(game().wait_exit(), 0);
    EXPECT_EQ(harness::read_file(game().settings()),
              "0.0 ABU\n" + check_line("0.0") + "\n0000FF\n");
}

TEST_F(GameKeys, ThePickerStartsAtTheDefaultRedAndTheGameHasTheKeyboardAfterIt) {
    const std::string stored = "0.0 ABU\n" + check_line("0.0") + "\n";
    harness::write_file(game().settings(), stored);
    const unsigned long window = game().start_playing();
    ASSERT_NE(window, 0u) << game().error_output();
    EXPECT_GT(balloon_pixels(window, {255, 0, 0}), 100) << "the default balloon is red";

    ASSERT_TRUE(desktop().press(window, "c"));
    const unsigned long picker = desktop().wait_named("Choose a colour");
    ASSERT_NE(picker, 0u);
    harness::pause_for(0.3);
    using namespace picker_layout;
    const harness::Image shown = desktop().capture(picker);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.is(SIDE_X + SIDE_WIDTH / 2, OLD_Y + 5, {255, 0, 0}))
        << "not the balloon's red";
    // Answered without focusing any window (the picker takes the keyboard itself), the pointer
    // away from the game window: nothing but the game can give its window the keyboard back.
    for (int i = 0; i < 10 && desktop().viewable(picker); ++i) {
        desktop().tool({"xdotool", "mousemove", "1020", "760", "key", "Return"});
        for (int j = 0; j < 10 && desktop().viewable(picker); ++j) harness::pause_for(0.1);
    }
    ASSERT_FALSE(desktop().viewable(picker));

    // There is no window manager either: a plain tap of Escape ends the game. Tried a few
    // times, for the moment between the picker's window going and the game taking the keyboard
    // back.
    int code = -1;
    for (int attempt = 0; attempt < 5 && code < 0; ++attempt) {
        desktop().tool({"xdotool", "key", "Escape"});
        code = game().wait_exit(2);
    }
    EXPECT_EQ(code, 0) << "the keys no longer reach the game after the picker";
    EXPECT_EQ(harness::read_file(game().settings()), stored)
        << "OK on the untouched picker kept the default";
}

TEST_F(GameKeys, F12SavesTheFrameAsAPng) {
    const unsigned long window = game().start_playing();
    ASSERT_NE(window, 0u) << game().error_output();
    const fs::path screens = game().folder() / "screens";
    EXPECT_FALSE(fs::exists(screens));

    ASSERT_TRUE(desktop().press(window, "F12"));
    const harness::Image shown = desktop().capture(window);
    // A second shot straight after keeps a file of its own, in the same second or the next.
    ASSERT_TRUE(desktop().press(window, "F12"));
    // The file, once another tool can read all of it.
    fs::path png;
    std::string format;
    for (int i = 0; i < 50 && format.empty(); ++i) {
        std::error_code ignored;
        if (fs::exists(screens))
            for (const auto& entry : fs::directory_iterator(screens, ignored)) png = entry.path();
        if (!png.empty()) {
            const harness::Result r = harness::run({"identify", "-format", "%m %w %h", png});
            if (r.status == 0) format = r.out;
        }
        if (format.empty()) harness::pause_for(0.1);
    }
    ASSERT_FALSE(png.empty()) << "no screenshot";
    int shots = 0;
    for (int i = 0; i < 50 && shots < 2; ++i) {
        shots = 0;
        for (const auto& entry : fs::directory_iterator(screens))
            shots += entry.path().extension() == ".png";
        if (shots < 2) harness::pause_for(0.1);
    }
    EXPECT_EQ(shots, 2) << "two presses of F12 gave one file";
    // The first of them by name: the shot the window showed.
    for (const auto& entry : fs::directory_iterator(screens))
        if (entry.path().filename() < png.filename()) png = entry.path();
    EXPECT_EQ(format, "PNG 640 480");
    // yyyymmddhhiiss.png
    format = harness::run({"identify", "-format", "%m %w %h", png}).out;
    EXPECT_EQ(format, "PNG 640 480");
    const std::string name = png.filename().string();
    EXPECT_EQ(name.size(), 18u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789"), 14u) << name;
    EXPECT_TRUE(name.ends_with(".png")) << name;

    // It shows the frame: the intro's still view, nearly every pixel as the window showed it.
    const harness::Image saved = harness::read_image_file(png);
    ASSERT_EQ(saved.width, 640);
    ASSERT_EQ(shown.width, 640);
    int same = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) same += saved.is(x, y, shown.at(x, y), 8);
    EXPECT_GT(same, 640 * 480 * 9 / 10);
    EXPECT_LT(saved.count({255, 255, 255}), 640 * 480) << "a blank image";

    ASSERT_TRUE(desktop().press(window, "Escape"));
    EXPECT_EQ(game().wait_exit(), 0);
}

// Names go by the second; a shot in a second that has one already gets the next free number,
// and the name sorts after the first shot's.
TEST(ScreenshotName, ASecondShotOfTheSameSecondGetsANameOfItsOwn) {
    const fs::path old = fs::current_path();
    char pattern[] = "/tmp/sf-shots-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::current_path(pattern);
    fs::create_directory("screens");
    const DateValue date = make_date(2026, 12, 19, 5, 30, 7);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back(screenshot_name(date));
        std::ofstream(names.back()) << "png";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"./screens/20261219053007.png",
                                               "./screens/20261219053007_2.png",
                                               "./screens/20261219053007_3.png"}));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(screenshot_name(date + 1), "./screens/20261219053008.png");
    fs::current_path(old);
    fs::remove_all(pattern);
}

}  // namespace

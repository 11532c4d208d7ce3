// Quitting, relaunching and fatal errors of the real game binary on private X servers.
#include "shell/quit.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "shell/settings.h"
#include "system/files.h"
#include "system/quit_signals.h"
#include "tests/support/game_fixture.h"
#include "windows/requesters.h"
#include "world/game_state.h"

namespace {

using harness::GameFixture;
using harness::Image;
using harness::read_file;
using harness::write_file;

// The record and colour that a settings file holds, read as the game reads it.
struct Stored {
    float record;
    int colour;
};

Stored read_back(const std::filesystem::path& folder) {
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    init_files();
    clear_game_state();
    game.recordAbu = 0;
    game.balloonColour = -1;
    reset_settings_state();
    read_settings();
    std::filesystem::current_path(old);
    return {game.recordAbu, game.balloonColour};
}

TEST(RelaunchParameters, KeepThePaceAndSwitchTheMode) {
    struct Case {
        int windowed, steady;
        const char* parameters;
    } cases[] = {{1, 0, "-f"}, {0, 0, "-w"}, {1, 1, "-f --steady"}, {0, 1, "-w --steady"}};
    for (const Case& c : cases) {
        clear_game_state();
        game.windowed = c.windowed;
        game.steadyPace = c.steady;
        EXPECT_EQ(relaunch_parameters(), c.parameters);
    }
}

// Whether a writer's temporary file (balloon.sav. and the writer's process id) is left.
bool temporary_left(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("balloon.sav.", 0) == 0) return true;
    return false;
}

std::string settings_text(const std::string& number, const std::string& colour) {
    return number + " ABU\n" + check_line(number) + "\n" + (colour.empty() ? "" : colour + "\n");
}

// After a run that began with a record of 12.5 stored and "-c FF8000" given: the settings file
// holds a record no lower and that colour, as the game's quit path writes them.
void expect_settings_kept(harness::GameRun& run) {
    const Stored after = read_back(run.folder());
    EXPECT_GE(after.record, 12.5f) << read_file(run.settings());
    EXPECT_EQ(after.colour, 0xFF8000) << read_file(run.settings());
}

// Shift+F on the window, then the instance the game started with the option in its place and
// that instance's window; 0, with the failure recorded, when any of them does not come.
unsigned long relaunched_window(harness::GameRun& run, unsigned long window,
                                const std::string& option) {
    if (!run.press_until_instances_change(window, "shift+f")) {
        ADD_FAILURE() << "Shift+F started no other instance";
        return 0;
    }
    const pid_t next = run.wait_instance({option});
    if (next == 0) {
        ADD_FAILURE() << "no " << option << " instance came back";
        return 0;
    }
    return run.wait_window_of(next);
}

// A display that offers 640 x 480, so that full screen can open.
class Relaunch : public GameFixture {
protected:
    Relaunch() : GameFixture("640x480x24") {}
};

TEST_F(Relaunch, ShiftFSwitchesToFullScreenAndBackKeepingRecordAndColour) {
    // A record far beyond what a run of a test reaches, however slowly the machine plays.
    write_file(game().settings(), settings_text("9999.5", "FF8000"));
    const unsigned long window = game().start_playing();
    ASSERT_NE(window, 0u) << game().error_output();

    const unsigned long full = relaunched_window(game(), window, "-f");
    ASSERT_NE(full, 0u);
    EXPECT_EQ(game().wait_exit(), 0);
    const auto info = desktop().window(full);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 640);
    EXPECT_EQ(info->x, 0);
    ASSERT_TRUE(game().wait_frames(full));

    const unsigned long again = relaunched_window(game(), full, "-w");
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(game().wait_frames(again));

    ASSERT_TRUE(desktop().press(again, "Escape"));
    ASSERT_TRUE(game().wait_all_gone());
    // Each instance read what the one before wrote: the record is kept (no run got near it)
    // and so is the colour.
    const Stored after = read_back(game().folder());
    EXPECT_FLOAT_EQ(after.record, 9999.5f) << read_file(game().settings());
    EXPECT_EQ(after.colour, 0x0080FF) << read_file(game().settings());
}

// A display without 640 x 480: full screen shows the picture scaled on the desktop's own mode.
class RelaunchScaled : public GameFixture {
protected:
    RelaunchScaled() : GameFixture("1280x720x24") {}
};

TEST_F(RelaunchScaled, ShiftFGivesAScaledFullScreenThatPlaysOnAndShiftFGoesBack) {
    const unsigned long window = game().start_playing();
    ASSERT_NE(window, 0u) << game().error_output();

    const unsigned long full = relaunched_window(game(), window, "-f");
    ASSERT_NE(full, 0u);
    EXPECT_EQ(game().wait_exit(), 0);
    const auto info = desktop().window(full);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->x, 0);
    EXPECT_EQ(info->y, 0);
    EXPECT_EQ(info->width, 1280);
    EXPECT_EQ(info->height, 720);
    EXPECT_EQ(desktop().size(), (harness::Desktop::Size{1280, 720}));
    // Scaled by 1.5 to 960 x 720 between black bars; frames keep coming.
    ASSERT_TRUE(game().wait_frames(full));
    const Image first = desktop().capture(full);
    harness::expect_bars(first, 960);
    const Image later = game().capture_until(full, [&](const Image& i) { return !(i == first); });
    EXPECT_FALSE(later == first) << "the picture stands still";

    const unsigned long again = relaunched_window(game(), full, "-w");
    ASSERT_NE(again, 0u);
    const auto back = desktop().window(again);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 640);
    EXPECT_EQ(back->height, 480);
    ASSERT_TRUE(game().wait_frames(again));
    ASSERT_TRUE(desktop().press(again, "Escape"));
    ASSERT_TRUE(game().wait_all_gone());
}

class Quit : public GameFixture {
protected:
    Quit() : GameFixture("1024x768x24") {}
};

TEST_F(Quit, EscapeAndTheCloseBoxBothWriteTheSettings) {
    // A fresh install; "-c" gives a colour, in the internal order blue, green, red.
    unsigned long window = game().start_playing({"-c", "00ff00"});
    ASSERT_NE(window, 0u) << game().error_output();
    ASSERT_TRUE(desktop().press(window, "Escape"));
    EXPECT_EQ(game().wait_exit(), 0);
    EXPECT_EQ(read_file(game().settings()), settings_text("0.0", "00FF00"));

    // "-c" wins over the stored colour, and the close box writes it too.
    window = game().start_playing({"-c", "0000ff"});
    ASSERT_NE(window, 0u) << game().error_output();
    ASSERT_TRUE(desktop().close_box(window));
    EXPECT_EQ(game().wait_exit(), 0);
    EXPECT_EQ(read_file(game().settings()), settings_text("0.0", "FF0000"));
    EXPECT_FALSE(temporary_left(game().folder()));
}

// A GL driver older than OpenGL ES 3.0 and GL 3.3: neither full screen nor the window can open a
// screen.
class FatalStart : public GameFixture {
protected:
    FatalStart() : GameFixture("800x600x24") {}

    void SetUp() override {
        GameFixture::SetUp();
        game().env().set("MESA_GL_VERSION_OVERRIDE", "2.1");
        game().env().set("MESA_GLES_VERSION_OVERRIDE", "2.0");
    }

    // Shows our own box with the title and text and returns what it looked like.
    // The box waits for its answer, so the person looks for it until it has one: a box that
    // takes longer to show than one look on a busy machine is answered all the same, instead
    // of waiting for ever.
    Image reference_box(const std::string& text) const {
        Image shown;
        std::atomic<bool> answered{false};
        std::thread person([&] {
            while (!answered) {
                const unsigned long box = desktop().wait_named(FATAL_TITLE, 5);
                if (box == 0) continue;
                harness::pause_for(0.5);
                if (shown.empty()) shown = desktop().capture(box);
                desktop().type_until_closed(box, "Return");
            }
        });
        EXPECT_EQ(message_requester(FATAL_TITLE, text), ANSWER_OK);
        answered = true;
        person.join();
        return shown;
    }
};

TEST_F(FatalStart, TheBoxShowsTheTextAndTheStoredSettingsStay) {
    const std::string stored = settings_text("12.5", "FF8000");
    write_file(game().settings(), stored);
    ASSERT_TRUE(game().start({"-f"}));
    const unsigned long box = desktop().wait_named(FATAL_TITLE);
    ASSERT_NE(box, 0u) << "no message box";
    harness::pause_for(0.5);
    const Image shown = desktop().capture(box);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(game().wait_exit(1), -1) << "the game must wait for the box to be closed";
    // Nothing but the box is left on the display.
    for (const harness::WindowInfo& w : desktop().windows())
        EXPECT_NE(w.instance, "skyfloater") << w.title;

    EXPECT_TRUE(desktop().type_until_closed(box, "Return"));
    EXPECT_EQ(game().wait_exit(), 1);
    EXPECT_EQ(read_file(game().settings()), stored);
    // Full screen was tried first; the window it fell back to failed too.
    EXPECT_NE(game().error_output().find("playing in a window"), std::string::npos)
        << game().error_output();

    // The box showed exactly this text: our own box with it looks the same, pixel for pixel,
    // and one with a text that differs by one character does not.
    const Image same = reference_box("A 640x480 windowed screen could not be opened!");
    ASSERT_FALSE(same.empty());
    EXPECT_EQ(same.width, shown.width);
    EXPECT_EQ(same.height, shown.height);
    EXPECT_TRUE(same == shown);
    const Image other = reference_box("A 640x480 windowed screen could not be opened.");
    ASSERT_FALSE(other.empty());
    EXPECT_FALSE(other == shown);
}

// Signals from outside (kill, logout, Ctrl+C, a closed terminal) end the game through its
// quit path: the window goes, the settings are written, the exit code is 0. The colour given
// with "-c" differs from the stored one, so the file shows that this run wrote it.
TEST_F(Quit, TerminationSignalsEndTheGameThroughTheQuitPath) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        write_file(game().settings(), settings_text("12.5", "FF8000"));
        const unsigned long window = game().start_playing({"-c", "FF8000"});
        ASSERT_NE(window, 0u) << game().error_output();
        ASSERT_EQ(kill(game().pid(), number), 0);
        EXPECT_EQ(game().wait_exit(), 0);
        EXPECT_FALSE(desktop().viewable(window));
        expect_settings_kept(game());
        EXPECT_FALSE(temporary_left(game().folder()));
    }
}

// The colour picker runs a loop of its own; a signal while it is open still ends the game
// through the quit path, with the colour the game had.
TEST_F(Quit, ATerminationSignalWhileThePickerIsOpenEndsTheGame) {
    write_file(game().settings(), settings_text("12.5", "FF8000"));
    const unsigned long window = game().start_playing({"-c", "FF8000"});
    ASSERT_NE(window, 0u) << game().error_output();
    ASSERT_TRUE(desktop().press(window, "c"));
    ASSERT_NE(desktop().wait_named("Choose a colour"), 0u);
    game().signal(SIGTERM);
    EXPECT_EQ(game().wait_exit(), 0);
    EXPECT_TRUE(desktop().named("Choose a colour").empty());
    expect_settings_kept(game());
}

// A hidden window holds the run: the game only waits for events then, and a signal still ends
// it through the quit path.
TEST_F(Quit, ATerminationSignalWhileTheRunIsHeldEndsTheGame) {
    write_file(game().settings(), settings_text("12.5", "FF8000"));
    const unsigned long window = game().start_playing({"-c", "FF8000"});
    ASSERT_NE(window, 0u) << game().error_output();
    ASSERT_EQ(desktop().tool({"xdotool", "windowunmap", "--sync", std::to_string(window)}).status,
              0);
    ASSERT_FALSE(desktop().viewable(window));
    game().signal(SIGTERM);
    EXPECT_EQ(game().wait_exit(), 0);
    expect_settings_kept(game());
}

// The X server going away under the running game: Xlib's report of the lost connection still
// writes the settings before the process ends, with exit code 1 (the game did not end as
// asked).
TEST_F(Quit, LosingTheDisplayStillWritesTheSettings) {
    write_file(game().settings(), settings_text("12.5", "FF8000"));
    const unsigned long window = game().start_playing({"-c", "FF8000"});
    ASSERT_NE(window, 0u) << game().error_output();
    stop_server();
    EXPECT_EQ(game().wait_exit(), 1);
    expect_settings_kept(game());
}

// The handler only notes the first signal; a second one ends the process at once with its
// default effect.
TEST(QuitSignals, TheFirstIsNotedAndASecondEndsTheProcess) {
    struct Case {
        int first, second;
    };
    for (const Case c : {Case{SIGTERM, SIGTERM}, Case{SIGINT, SIGHUP}, Case{SIGHUP, SIGTERM}}) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(report[0]);
            watch_quit_signals();
            const char before = char(quit_signal_arrived());
            raise(c.first);
            const char after = char(quit_signal_arrived());
            const char noted[2] = {before, after};
            if (write(report[1], noted, 2) != 2) _exit(2);
            raise(c.second);
            _exit(3);  // still running: the second signal was swallowed
        }
        close(report[1]);
        char noted[2] = {-1, -1};
        EXPECT_EQ(read(report[0], noted, 2), 2);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(noted[0], 0);
        EXPECT_EQ(noted[1], c.first);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.second);
    }
}

}  // namespace

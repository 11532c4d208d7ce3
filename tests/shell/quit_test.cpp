// Quitting, relaunching and fatal errors of the real game binary on private X servers.
#include "shell/quit.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/quit_signals.h"
#include "shell/settings.h"
#include "system/files.h"
#include "tests/shell/quit_keys_fixture.h"
#include "windows/requesters.h"
#include "world/game_state.h"

namespace {

using game_run::GameRun;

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

std::string settings_text(const std::string& number, const std::string& colour) {
    return number + " ABU\n" + check_line(number) + "\n" + (colour.empty() ? "" : colour + "\n");
}

// A display that offers 640 x 480, so that full screen can open.
class Relaunch : public GameRun {
protected:
    Relaunch() : GameRun("640x480x24") {}
};

TEST_F(Relaunch, ShiftFSwitchesToFullScreenAndBackKeepingRecordAndColour) {
    write_text(settings(), settings_text("12.5", "FF8000"));
    launch({});
    const unsigned long window = wait_game_window(true);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_frames(window));

    ASSERT_TRUE(press_until_instances_change(window, "shift+f"));
    EXPECT_EQ(wait_child_exit(), 0);
    ASSERT_TRUE(wait_instance(" -f")) << "no full-screen instance came back";
    const unsigned long full = wait_game_window(false);
    ASSERT_NE(full, 0u);
    const std::string info = xdo::run("xwininfo -id " + std::to_string(full));
    EXPECT_NE(info.find("Width: 640"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left X:  0"), std::string::npos) << info;
    ASSERT_TRUE(wait_frames(full));

    ASSERT_TRUE(press_until_instances_change(full, "shift+f"));
    ASSERT_TRUE(wait_instance(" -w")) << "no windowed instance came back";
    const unsigned long again = wait_game_window(true);
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(wait_frames(again));

    press(again, "Escape");
    ASSERT_TRUE(wait_all_gone());
    // Each instance read what the one before wrote: the record is kept (no run got near it
    // in these few seconds) and so is the colour.
    const Stored after = read_back(folder_);
    EXPECT_FLOAT_EQ(after.record, 12.5f) << read_text(settings());
    EXPECT_EQ(after.colour, 0x0080FF) << read_text(settings());
}

class Quit : public GameRun {
protected:
    Quit() : GameRun("1024x768x24") {}
};

TEST_F(Quit, EscapeAndTheCloseBoxBothWriteTheSettings) {
    // A fresh install; "-c" gives a colour, in the internal order blue, green, red.
    launch({"-c", "00ff00"});
    unsigned long window = wait_game_window(true);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_frames(window));
    press(window, "Escape");
    EXPECT_EQ(wait_child_exit(), 0);
    EXPECT_EQ(read_text(settings()), settings_text("0.0", "00FF00"));

    // "-c" wins over the stored colour, and the close box writes it too.
    launch({"-c", "0000ff"});
    window = wait_game_window(true);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_frames(window));
    ASSERT_EQ(
        xdo::run(std::string(SF_X_CLOSE_TOOL) + " " + std::to_string(window) + " && echo sent"),
        "sent");
    EXPECT_EQ(wait_child_exit(), 0);
    EXPECT_EQ(read_text(settings()), settings_text("0.0", "FF0000"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "balloon.sav.new"));
}

// A display without 640 x 480: full screen cannot open.
class FatalStart : public GameRun {
protected:
    FatalStart() : GameRun("800x600x24") {}

    // Shows our own box with the title and text and returns what it looked like.
    static xdo::Image reference_box(const std::string& text) {
        xdo::Image shown;
        std::thread person([&] {
            const unsigned long box = xdo::wait_window(FATAL_TITLE);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (box) shown = xdo::capture(box);
            EXPECT_TRUE(xdo::keys_until_closed(box, "Return"));
        });
        EXPECT_EQ(message_requester(FATAL_TITLE, text), ANSWER_OK);
        person.join();
        return shown;
    }
};

TEST_F(FatalStart, TheBoxShowsTheTextAndTheStoredSettingsStay) {
    const std::string stored = settings_text("12.5", "FF8000");
    write_text(settings(), stored);
    launch({"-f"});
    const unsigned long box = xdo::wait_window(FATAL_TITLE);
    ASSERT_NE(box, 0u) << "no message box";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const xdo::Image shown = xdo::capture(box);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(wait_child_exit(1), -1) << "the game must wait for the box to be closed";
    // Nothing but the box is left on the display.
    EXPECT_EQ(xdo::run("xwininfo -root -tree").find("(\"skyfloater\""), std::string::npos);

    EXPECT_TRUE(xdo::keys_until_closed(box, "Return"));
    EXPECT_EQ(wait_child_exit(), 1);
    EXPECT_EQ(read_text(settings()), stored);

    // The box showed exactly this text: our own box with it looks the same, pixel for pixel,
    // and one with a text that differs by one character does not.
    const xdo::Image same = reference_box("A 640x480x32 screen could not be opened!");
    ASSERT_FALSE(same.empty());
    EXPECT_EQ(same.width, shown.width);
    EXPECT_EQ(same.height, shown.height);
    EXPECT_TRUE(same.rgb == shown.rgb);
    const xdo::Image other = reference_box("A 640x480x32 screen could not be opened.");
    ASSERT_FALSE(other.empty());
    EXPECT_FALSE(other.rgb == shown.rgb);
}

// Signals from outside (kill, logout, Ctrl+C, a closed terminal) end the game through its
// quit path: the window goes, the settings are written, the exit code is 0. The colour given
// with "-c" differs from the stored one, so the file shows that this run wrote it.
TEST_F(Quit, TerminationSignalsEndTheGameThroughTheQuitPath) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        write_text(settings(), settings_text("12.5", "FF8000"));
        launch({"-c", "FF8000"});
        const unsigned long window = wait_game_window(true);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(wait_frames(window));
        ASSERT_EQ(kill(child_, number), 0);
        EXPECT_EQ(wait_child_exit(), 0);
        EXPECT_FALSE(xdo::viewable(window));
        const Stored after = read_back(folder_);
        EXPECT_GE(after.record, 12.5f) << read_text(settings());
        EXPECT_EQ(after.colour, 0xFF8000) << read_text(settings());
        EXPECT_FALSE(std::filesystem::exists(folder_ / "balloon.sav.new"));
    }
}

// The X server going away under the running game: Xlib's report of the lost connection still
// writes the settings before the process ends, with exit code 1 (the game did not end as
// asked).
TEST_F(Quit, LosingTheDisplayStillWritesTheSettings) {
    write_text(settings(), settings_text("12.5", "FF8000"));
    launch({"-c", "FF8000"});
    const unsigned long window = wait_game_window(true);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_frames(window));
    server_.stop();
    EXPECT_EQ(wait_child_exit(), 1);
    const Stored after = read_back(folder_);
    EXPECT_GE(after.record, 12.5f) << read_text(settings());
    EXPECT_EQ(after.colour, 0xFF8000) << read_text(settings());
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
            install_quit_signals();
            const char before = char(quit_signal_received());
            raise(c.first);
            const char after = char(quit_signal_received());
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

// The real game binary in a game folder of its own (a copy of the program beside links to the
// shipped see/ and hearm/), on a private X server, driven with real X input. Instances that the
// game starts itself (Shift+F) are found by their program path, since they are not our
// children; whatever is still running at the end is stopped by its process id.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"
#include "tests/windows/requesters_xdo.h"

namespace game_run {

namespace fs = std::filesystem;

inline const std::string WINDOW_TITLE = "Skyfloater: Shift-F for Fullscreen";

class GameRun : public ::testing::Test {
protected:
    explicit GameRun(const char* screen) : server_(screen) {}

    void SetUp() override {
        const std::string made = game_folder::make("sf-game-run");
        ASSERT_FALSE(made.empty());
        folder_ = made;
        ASSERT_TRUE(server_.start()) << "Xvfb could not be started";
        // The test's own windows (reference message boxes) go to the same server.
        setenv("DISPLAY", server_.display().c_str(), 1);
    }

    void TearDown() override {
        for (int pid : game_pids()) kill(pid, SIGKILL);
        if (child_ > 0) waitpid(child_, nullptr, 0);
        server_.stop();
        game_folder::remove(folder_);
    }

    std::string program() const { return (folder_ / "skyfloater").string(); }
    fs::path settings() const { return folder_ / "balloon.sav"; }

    void launch(const std::vector<std::string>& args) {
        childStatus_ = -1;
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::string path = program();
            std::vector<char*> argv{path.data()};
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
    }

    // The process ids running our copy of the game, with their command lines.
    std::vector<std::pair<int, std::string>> games() const {
        std::vector<std::pair<int, std::string>> found;
        std::istringstream lines(xdo::run("pgrep -a -f '^" + program() + "( |$)'"));
        for (std::string line; std::getline(lines, line);) {
            const size_t space = line.find(' ');
            if (space == std::string::npos) continue;
            const int pid = std::stoi(line.substr(0, space));
            // A zombie child that ended but was not waited for yet is no running game.
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string statText((std::istreambuf_iterator<char>(stat)), {});
            const size_t close = statText.rfind(')');
            if (close != std::string::npos && close + 2 < statText.size() &&
                statText[close + 2] == 'Z')
                continue;
            found.emplace_back(pid, line.substr(space + 1));
        }
        return found;
    }
    std::vector<int> game_pids() const {
        std::vector<int> pids;
        for (const auto& [pid, line] : games()) pids.push_back(pid);
        return pids;
    }

    // The exit code of the instance we started, or -1 when it did not end in time.
    int wait_child_exit(int seconds = 20) {
        if (child_ < 0 && childStatus_ != -1)
            return WIFEXITED(childStatus_) ? WEXITSTATUS(childStatus_)
                                           : 128 + WTERMSIG(childStatus_);
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    // True once no instance of our copy runs any more (bounded wait).
    bool wait_all_gone() {
        for (int i = 0; i < 400; ++i) {
            if (child_ > 0) {
                int status = 0;
                if (waitpid(child_, &status, WNOHANG) == child_) child_ = -1;
            }
            if (games().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The one running instance whose command line ends with `tail`, waiting up to 20 s.
    bool wait_instance(const std::string& tail) {
        for (int i = 0; i < 400; ++i) {
            const auto running = games();
            if (running.size() == 1 && running[0].second.ends_with(tail)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The game's window: both the window and the full-screen one carry the title; a full
    // screen also covers the whole display (so does the window on a display of its size).
    unsigned long wait_game_window(bool windowed) {
        const std::string root = xdo::run("xwininfo -root | grep -E '^  (Width|Height):'");
        for (int i = 0; i < 200; ++i) {
            const std::string tree = xdo::run("xwininfo -root -tree");
            std::istringstream lines(tree);
            for (std::string line; std::getline(lines, line);) {
                if (line.find("(\"skyfloater\" \"skyfloater\")") == std::string::npos) continue;
                if (line.find("\"" + WINDOW_TITLE + "\"") == std::string::npos) continue;
                std::istringstream fields(line);
                std::string id;
                fields >> id;
                const unsigned long window = std::stoul(id, nullptr, 16);
                const std::string info = xdo::run("xwininfo -id " + id);
                if (info.find("IsViewable") == std::string::npos) continue;
                if (windowed || (info.find("Absolute upper-left X:  0\n") != std::string::npos &&
                                 info.find("Absolute upper-left Y:  0\n") != std::string::npos &&
                                 info.find(root) != std::string::npos))
                    return window;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // The game shows frames: the black loading frame has gone.
    bool wait_frames(unsigned long window) {
        for (int i = 0; i < 100; ++i) {
            const xdo::Image shown = xdo::capture(window);
            if (!shown.empty() && !shown.is(600, 20, 0, 0, 0)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Holds the keys (xdotool names, "+" between keys held together) long enough for a frame
    // to see them.
    static void press(unsigned long window, const std::string& chord) {
        xdo::focus(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<std::string> keys;
        std::istringstream parts(chord);
        for (std::string k; std::getline(parts, k, '+');) keys.push_back(k);
        std::string command = "xdotool";
        for (const std::string& k : keys) command += " keydown " + k;
        command += " sleep 0.3";
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) command += " keyup " + *k;
        xdo::run(command);
    }

    // Presses the chord until the running instances change (a busy machine can be slow enough
    // for a frame to miss a short press); false when nothing changed after three presses.
    bool press_until_instances_change(unsigned long window, const std::string& chord) {
        const auto before = game_pids();
        for (int attempt = 0; attempt < 3; ++attempt) {
            press(window, chord);
            for (int i = 0; i < 100; ++i) {
                if (child_ > 0) {
                    int status = 0;
                    if (waitpid(child_, &status, WNOHANG) == child_) {
                        child_ = -1;
                        childStatus_ = status;
                    }
                }
                if (game_pids() != before) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    }

    static std::string read_text(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write_text(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    // Pixels of exactly this colour in the image.
    static int count_colour(const xdo::Image& image, int r, int g, int b) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) n += image.is(x, y, r, g, b);
        return n;
    }

    xtest::XServer server_;
    fs::path folder_;
    pid_t child_ = -1;
    int childStatus_ = -1;  // wait status of our child once it was reaped elsewhere
};

}  // namespace game_run

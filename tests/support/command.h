// Running other programs from a test: the desktop's tools (xdotool, ImageMagick, cmake) and the
// game itself. No shell is involved, so arguments reach the program exactly as given. Output
// goes through files, not pipes: a process that a test's process forks meanwhile (SDL forks one
// for each message box) would inherit a pipe's write end and keep the reader waiting until it
// ends. Every wait is bounded and returns at once when the process ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// Changes to the environment a program starts with: each name is set to a value, or removed
// (no value). Later changes of the same name win. Everything else is inherited from the test.
struct Environment {
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;

    Environment& set(const std::string& name, const std::string& value);
    Environment& unset(const std::string& name);
    // The whole environment the program sees: the test's own with the changes applied.
    std::vector<std::string> apply() const;
};

// How to start a program.
struct Spawn {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH unless it holds a '/'
    Environment env;
    std::string workDir;                 // "" keeps the test's working directory
    std::string stdoutFile, stderrFile;  // "" sends the stream to /dev/null
};

// Starts the program and returns its process id, or -1 when it could not be forked. A program
// that cannot be executed ends at once with status 127.
pid_t spawn(const Spawn& how);

// How a process ended, in a shell's numbering: its exit code, or 128 + the signal that killed
// it. -1 means it was still running when the wait ran out (or there was no such child).
int decode_wait_status(int status);

// Waits up to `seconds` for our child to end, returning as soon as it does, and reaps it.
// Returns decode_wait_status of its end, or -1 when it is still running (it is left running).
int wait_child(pid_t child, double seconds);

// Waits up to `seconds` for any process (not only our child) to end; true once it has gone.
// A zombie that nobody has reaped counts as gone.
bool wait_gone(pid_t pid, double seconds);

// True while the process exists and is not a zombie.
bool process_alive(pid_t pid);

struct Result {
    int status = -1;  // as decode_wait_status; -1 also when it did not start or ran too long
    std::string out, err;
};

// Runs the program to its end and returns what it wrote. One that is still running after
// `seconds` is killed (SIGKILL) and reported with status -1.
Result run(const std::vector<std::string>& argv, const Environment& env = {}, double seconds = 60);

// Sleeps for the time: the pause between two looks at something that is expected to change.
void pause_for(double seconds);

// A fresh folder under /tmp named after the prefix; "" when it could not be made.
std::string make_temp_folder(const std::string& prefix);
// A fresh empty file under /tmp named after the prefix; "" when it could not be made.
std::string make_temp_file(const std::string& prefix);

// The whole contents of a file ("" when it cannot be read; what could be read when reading
// fails midway, as for the /proc entry of a process that has just ended).
std::string read_file(const std::string& path);
// Replaces the file's contents with the text; false when it could not be written.
bool write_file(const std::string& path, const std::string& text);

}  // namespace harness

/*
 * Holds the command line in one file-wide vector and answers queries on it, leaving out the first
 * "-psn_" argument, which is searched for once and remembered until the arguments are set again.
 * The loop, frame and thread calls go straight to the host layer.
 */
#include "system/program.h"

#include "platform/host.h"
#include "platform/process.h"

namespace {

std::vector<std::string> arguments;
// Position of the "-psn_" argument among arguments 1..n-1: -1 not searched yet, 0 none.
int serialArgument = -1;

void find_serial_argument() {
    if (serialArgument >= 0) return;
    serialArgument = 0;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].compare(0, 5, "-psn_") == 0) {
            serialArgument = int(i);
            return;
        }
    }
}

}  // namespace

void set_program_arguments(std::vector<std::string> args) {
    arguments = std::move(args);
    serialArgument = -1;
}

void set_program_arguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
    set_program_arguments(std::move(args));
}

std::string program_filename() {
    std::string file = running_program_file();
    if (!file.empty()) return file;
    return arguments.empty() ? std::string() : arguments[0];
}

int count_program_parameters() {
    find_serial_argument();
    // An empty list has no program name to subtract and would otherwise count as -1.
    if (arguments.empty()) return 0;
    return int(arguments.size()) - 1 - (serialArgument > 0 ? 1 : 0);
}

std::string program_parameter(int index) {
    if (index < 0 || index >= count_program_parameters()) return {};
    int position = index + 1;
    // With prog, a, -psn_1, b the serial argument is at 2: index 0 gives position 1, a, while
    // index 1 gives 2 and moves on to 3, b.
    if (serialArgument > 0 && position >= serialArgument) position++;
    return arguments[size_t(position)];
}

bool frames_paced_by_host() {
    return host_paces_frames();
}

bool threads_available() {
    return host_has_threads();
}

void run_main_loop(bool (*pass)(), void (*end)()) {
    host_run_loop(pass, end);
}

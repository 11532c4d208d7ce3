// The running program's own file and its parameters. The command line is kept once at start-up;
// the parameters are the arguments after the program name, without the process serial number
// argument ("-psn_...") that a desktop launcher may add.
#pragma once

#include <string>
#include <vector>

// Keeps the command line for the queries below.
void set_program_arguments(int argc, const char* const* argv);
void set_program_arguments(std::vector<std::string> args);

// The absolute file name of the running program (from /proc/self/exe), else argument 0 as the
// program was invoked.
std::string program_filename();

int count_program_parameters();

// True where the host runs the main loop once per display frame (the browser): the game then
// always keeps the steady pace, and presenting a frame is the wait.
bool frames_paced_by_host();

// False where the program cannot start threads (the browser): work meant for a thread of its
// own must then be done on the main thread.
bool threads_available();

// The main loop: runs pass until it returns false, then end. On the desktop this returns after
// end; in the browser one pass runs per display frame and this never returns to its caller.
void run_main_loop(bool (*pass)(), void (*end)());
// Parameter index (from 0); empty for a negative index or one at or beyond the count.
std::string program_parameter(int index);

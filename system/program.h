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
// Parameter index (from 0); empty for a negative index or one at or beyond the count.
std::string program_parameter(int index);

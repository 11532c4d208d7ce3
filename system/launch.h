// Starting another program that outlives this one. run_program checks that the program can be
// found, then starts it fully detached (a double fork: the new process is not our child and
// leaves nothing to wait for), optionally in another working folder. The parameter text is split
// into arguments here and handed to the program directly; no shell ever sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The most words of a parameter text that are passed on; later words are dropped.
inline constexpr int MAX_PROGRAM_WORDS = 510;

// Starts the program. A name containing "/" is used as it stands when it names an executable
// file; other names are looked up on PATH (names beginning with "/" or "./" never are).
// Returns 1 when the program was started, 0 when it was not found or could not be started.
// A program that is found but fails to execute still gives 1: that happens in the new process.
int run_program(std::string_view name, std::string_view parameters, std::string_view directory);

// The words of a parameter text: spaces, tabs and line feeds separate words; a word that begins
// with a double quote runs to the next double quote (or the end) without the quotes. There are
// no escape characters. At most MAX_PROGRAM_WORDS words.
std::vector<std::string> split_program_parameters(std::string_view parameters);

// The file run_program would start for this name, or an empty text when there is none.
std::string find_program(std::string_view name);

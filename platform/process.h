// Processes: this one's id and file, whether another is running, and starting a program that
// outlives this one. Each is a thin call; which program to start, with which words, and what
// counts as started is the caller's.
//
// The desktop has processes (process.cpp); a browser page is the only program there is
// (web_process.cpp): it has an id of its own, starts nothing and sees no other process.
#pragma once

#include <string>
#include <vector>

// This process's id (a browser page has one too, the same on every visit).
int current_process_id();

// Whether the process with this id may still be running, for telling a file a running writer
// is still making from one a killed writer left behind. The desktop asks the system with
// signal 0: a process of another user counts as running, and only one that no longer exists
// does not; ids of 0 and below never run. In a browser nothing else runs beside the page: false.
bool process_running(int pid);

// The absolute file name of the running program (the link /proc/self/exe, read whole however
// long it is); empty where the system does not say (the browser, a system without /proc).
std::string running_program_file();

// Starts the program file with these arguments (arguments[0] is what the program sees as its
// name; the file is used as given, never looked up on PATH, and no shell sees the words) in a
// new session, in folder unless that is empty, fully detached: a double fork, so the new
// process is adopted by init, is no child of ours and leaves nothing to wait for. Returns true
// once the new process exists; a file that then fails to execute, or a folder it cannot enter,
// ends that process with status 1 and still gives true. False when no process could be made
// (and always in a browser). Safe in a program with other threads: between fork and exec only
// async-signal-safe calls are made, everything else is prepared before.
bool start_detached(const std::string& file, const std::vector<std::string>& arguments,
                    const std::string& folder);

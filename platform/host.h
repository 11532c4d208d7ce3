// What the game's host offers beyond SDL's windows: the desktop, where the game is a program
// with threads of its own, files on disk and a display it switches by starting again; or a
// browser page (the web backend), which calls the game once per display frame, has no threads,
// keeps files in the browser's storage and switches the page to full screen in place.
#pragma once

using HostLoopPass = bool (*)();
using HostLoopEnd = void (*)();

// Runs pass until it returns false, then end. The desktop runs them on this thread and returns
// after end; the browser calls pass once per display frame from then on and returns at once,
// without coming back to the caller (emscripten unwinds it).
void host_run_loop(HostLoopPass pass, HostLoopEnd end);

// True where the host calls the loop's pass once per display frame (the browser's animation
// frames), so the loop neither sleeps nor decides its own rate.
bool host_paces_frames();

// False where the host cannot start threads (the browser without shared memory): work that
// would run on a thread of its own must be done on the main thread instead.
bool host_has_threads();

// Asks for full screen, or back to the page, without ending the program. False where the host
// does that some other way (the desktop game starts again in the other mode).
bool host_toggle_full_screen();

// Makes what the program wrote into its files outlast the program: nothing on the desktop,
// where the file system keeps it; the browser copies the changed files into its storage (in the
// background: done soon after this returns).
void host_keep_written_files();

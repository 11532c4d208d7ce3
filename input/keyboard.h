// Keyboard state by key code: one byte per key, fed by the host's key events while the window
// pump dispatches them, so the state changes between frames and stays still within one.
//
// Key codes 0..127 are the Macintosh virtual key codes of a US board (S 1, F 3, C 8, R 15,
// I 34, M 46, Space 49, Escape 53, arrows 123..126); 251 Control, 252 Option (Alt), 253 Shift
// and 254 Command (Super) are set from the modifier state only, left and right keys alike.
#pragma once

inline constexpr int KEY_S = 1;
inline constexpr int KEY_F = 3;
inline constexpr int KEY_C = 8;
inline constexpr int KEY_R = 15;
inline constexpr int KEY_I = 34;
inline constexpr int KEY_M = 46;
inline constexpr int KEY_SPACE = 49;
inline constexpr int KEY_ESCAPE = 53;
inline constexpr int KEY_F12 = 111;
inline constexpr int KEY_LEFT = 123;
inline constexpr int KEY_RIGHT = 124;
inline constexpr int KEY_DOWN = 125;
inline constexpr int KEY_UP = 126;
inline constexpr int KEY_CONTROL = 251;
inline constexpr int KEY_OPTION = 252;
inline constexpr int KEY_SHIFT = 253;
inline constexpr int KEY_COMMAND = 254;
// As a key number: any key.
inline constexpr int ANY_KEY = -1;

// Clears every held key (release flags stay). Returns 1.
int init_keyboard();
// Starts listening to key events on its first call; later calls do nothing. Returns 1.
int examine_keyboard();
// 1 while the key is held; for ANY_KEY, 1 while any key (modifiers included) is held.
int key_down(int key);
// 1 once after a key that an earlier query saw held has gone up; the flag is shared by every
// caller, so the first query after the release consumes it. ANY_KEY applies the rule to every
// key and answers whether any was released.
int key_released(int key);
// Stops listening to key events (program end).
void end_keyboard();

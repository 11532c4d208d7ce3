// Keyboard state by key code, fed by the host's key events while the window pump dispatches
// them. The game reads a view of it that examine_keyboard takes once per frame, so the state
// stays still within a frame, and a key that went down since the last view reads as held in the
// new one even when it is already up again: a tap between two frames reads as held for one
// frame and released after it, so no key is lost to a slow frame.
//
// Key codes 0..127 are the Macintosh virtual key codes of a US board (S 1, F 3, C 8, R 15,
// W 13, I 34, M 46, Space 49, Escape 53, arrows 123..126); 251 Control, 252 Option (Alt), 253 Shift
// and 254 Command (Super) are set from the modifier state only, left and right keys alike.
#pragma once

inline constexpr int KEY_S = 1;
inline constexpr int KEY_F = 3;
inline constexpr int KEY_C = 8;
inline constexpr int KEY_W = 13;
inline constexpr int KEY_R = 15;
inline constexpr int KEY_I = 34;
inline constexpr int KEY_P = 35;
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
// Starts listening to key events on its first call. Every call takes the view for the frame
// that follows: the keys held now and those pressed since the last call. Returns 1.
int examine_keyboard();
// 1 while the key is held in this frame's view; for ANY_KEY, 1 while any key (modifiers
// included) is.
int key_down(int key);
// 1 once after a key that an earlier query saw held has gone up; the flag is shared by every
// caller, so the first query after the release consumes it. ANY_KEY applies the rule to every
// key and answers whether any was released.
int key_released(int key);
// The same release rule for one key (ANY_KEY is not accepted), but 1 only when the pseudo-key
// `modifier` (KEY_CONTROL, KEY_OPTION, KEY_SHIFT or KEY_COMMAND) was held at the moment the key
// went up. A release without that modifier is used up all the same.
int key_released_with(int key, int modifier);
// Stops listening to key events (program end).
void end_keyboard();

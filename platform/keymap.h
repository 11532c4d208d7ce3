// Maps the host's keys to the game's key codes 0..127, the Macintosh virtual key codes of a US
// ANSI board (A 0, S 1, D 2, F 3, ... Left 123, Right 124, Down 125, Up 126), and the host's
// modifier state to the mask bits the keyboard reads.
//
// Keys are mapped by position (SDL scancode), except the letters the game uses as commands
// (C, F, I, M, P, R, S): those are found by the symbol on the key (SDL keycode) in the user's
// layout, so on AZERTY, QWERTZ or Dvorak the key labelled M gives the code of M. The key that
// sits at a command letter's US place but carries another symbol gives no code then, so no key
// stands for two letters. A layout without Latin letters (Cyrillic, Greek) keeps the positions.
#pragma once

#include <cstdint>

// The key code of a scancode by position alone, or -1 for modifier keys and keys without a code.
int key_code_for_scancode(int scancode);

// The key code of a key with this scancode and this symbol (SDL keycode) in the current layout,
// by the rule above; -1 for modifier keys and keys without a code.
int key_code_for_key(int scancode, int32_t keycode);

// True for the scancodes of the modifier keys (Control, Shift, Alt, Super and Caps Lock): they
// are reported as modifier changes, never as key presses.
bool scancode_is_modifier(int scancode);

// Bits of the modifier mask, left and right keys alike.
inline constexpr uint32_t MODIFIER_COMMAND = 1u << 8;
inline constexpr uint32_t MODIFIER_SHIFT = 1u << 9;
inline constexpr uint32_t MODIFIER_CAPS_LOCK = 1u << 10;
inline constexpr uint32_t MODIFIER_OPTION = 1u << 11;
inline constexpr uint32_t MODIFIER_CONTROL = 1u << 12;

// The mask for an SDL modifier state (SDL_Keymod bits).
uint32_t modifier_mask_for_sdl(uint32_t sdlModifiers);

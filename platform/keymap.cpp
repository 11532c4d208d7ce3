/*
 * Turns a key's SDL scancode and keycode into one game key code, and SDL's modifier bits into the
 * game's mask. A pair list is unfolded at compile time into a table indexed by scancode, so a
 * lookup by position is a bounds check and one read. The lookup with a symbol tries a short list
 * of letters first, falls back to that table, and then withholds the result where a letter's usual
 * place shows another character. Nothing here changes at run time, so the functions can be called
 * in any order.
 */
#include "platform/keymap.h"

#include <SDL2/SDL.h>

#include <array>

namespace {

// The code is narrowed to 16 bits when the table is built, so it must fit int16_t; -1 is taken as
// the mark for no code.
struct KeyPair {
    SDL_Scancode scancode;
    int code;
};

// Every key of a US board with its virtual key code. Keys that a Macintosh board lacks take the
// code of the key in their place (Insert is Help, Print Screen F13, Scroll Lock F14, Pause F15,
// Num Lock the keypad's Clear).
constexpr KeyPair KEY_PAIRS[] = {
    {SDL_SCANCODE_A, 0},
    {SDL_SCANCODE_S, 1},
    {SDL_SCANCODE_D, 2},
    {SDL_SCANCODE_F, 3},
    {SDL_SCANCODE_H, 4},
    {SDL_SCANCODE_G, 5},
    {SDL_SCANCODE_Z, 6},
    {SDL_SCANCODE_X, 7},
    {SDL_SCANCODE_C, 8},
    {SDL_SCANCODE_V, 9},
    {SDL_SCANCODE_NONUSBACKSLASH, 10},
    {SDL_SCANCODE_B, 11},
    {SDL_SCANCODE_Q, 12},
    {SDL_SCANCODE_W, 13},
    {SDL_SCANCODE_E, 14},
    {SDL_SCANCODE_R, 15},
    {SDL_SCANCODE_Y, 16},
    {SDL_SCANCODE_T, 17},
    {SDL_SCANCODE_1, 18},
    {SDL_SCANCODE_2, 19},
    {SDL_SCANCODE_3, 20},
    {SDL_SCANCODE_4, 21},
    {SDL_SCANCODE_6, 22},
    {SDL_SCANCODE_5, 23},
    {SDL_SCANCODE_EQUALS, 24},
    {SDL_SCANCODE_9, 25},
    {SDL_SCANCODE_7, 26},
    {SDL_SCANCODE_MINUS, 27},
    {SDL_SCANCODE_8, 28},
    {SDL_SCANCODE_0, 29},
    {SDL_SCANCODE_RIGHTBRACKET, 30},
    {SDL_SCANCODE_O, 31},
    {SDL_SCANCODE_U, 32},
    {SDL_SCANCODE_LEFTBRACKET, 33},
    {SDL_SCANCODE_I, 34},
    {SDL_SCANCODE_P, 35},
    {SDL_SCANCODE_RETURN, 36},
    {SDL_SCANCODE_L, 37},
    {SDL_SCANCODE_J, 38},
    {SDL_SCANCODE_APOSTROPHE, 39},
    {SDL_SCANCODE_K, 40},
    {SDL_SCANCODE_SEMICOLON, 41},
    {SDL_SCANCODE_BACKSLASH, 42},
    {SDL_SCANCODE_COMMA, 43},
    {SDL_SCANCODE_SLASH, 44},
    {SDL_SCANCODE_N, 45},
    {SDL_SCANCODE_M, 46},
    {SDL_SCANCODE_PERIOD, 47},
    {SDL_SCANCODE_TAB, 48},
    {SDL_SCANCODE_SPACE, 49},
    {SDL_SCANCODE_GRAVE, 50},
    {SDL_SCANCODE_BACKSPACE, 51},
    {SDL_SCANCODE_ESCAPE, 53},
    {SDL_SCANCODE_F17, 64},
    {SDL_SCANCODE_KP_PERIOD, 65},
    {SDL_SCANCODE_KP_MULTIPLY, 67},
    {SDL_SCANCODE_KP_PLUS, 69},
    {SDL_SCANCODE_NUMLOCKCLEAR, 71},
    {SDL_SCANCODE_VOLUMEUP, 72},
    {SDL_SCANCODE_VOLUMEDOWN, 73},
    {SDL_SCANCODE_MUTE, 74},
    {SDL_SCANCODE_KP_DIVIDE, 75},
    {SDL_SCANCODE_KP_ENTER, 76},
    {SDL_SCANCODE_KP_MINUS, 78},
    {SDL_SCANCODE_F18, 79},
    {SDL_SCANCODE_F19, 80},
    {SDL_SCANCODE_KP_EQUALS, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_1, 83},
    {SDL_SCANCODE_KP_2, 84},
    {SDL_SCANCODE_KP_3, 85},
    {SDL_SCANCODE_KP_4, 86},
    {SDL_SCANCODE_KP_5, 87},
    {SDL_SCANCODE_KP_6, 88},
    {SDL_SCANCODE_KP_7, 89},
    {SDL_SCANCODE_F20, 90},
    {SDL_SCANCODE_KP_8, 91},
    {SDL_SCANCODE_KP_9, 92},
    {SDL_SCANCODE_KP_COMMA, 95},
    {SDL_SCANCODE_F5, 96},
    {SDL_SCANCODE_F6, 97},
    {SDL_SCANCODE_F7, 98},
    {SDL_SCANCODE_F3, 99},
    {SDL_SCANCODE_F8, 100},
    {SDL_SCANCODE_F9, 101},
    {SDL_SCANCODE_F11, 103},
    {SDL_SCANCODE_PRINTSCREEN, 105},
    {SDL_SCANCODE_F13, 105},
    {SDL_SCANCODE_F16, 106},
    {SDL_SCANCODE_SCROLLLOCK, 107},
    {SDL_SCANCODE_F14, 107},
    {SDL_SCANCODE_F10, 109},
    {SDL_SCANCODE_APPLICATION, 110},
    {SDL_SCANCODE_F12, 111},
    {SDL_SCANCODE_PAUSE, 113},
    {SDL_SCANCODE_F15, 113},
    {SDL_SCANCODE_INSERT, 114},
    {SDL_SCANCODE_HELP, 114},
    {SDL_SCANCODE_HOME, 115},
    {SDL_SCANCODE_PAGEUP, 116},
    {SDL_SCANCODE_DELETE, 117},
    {SDL_SCANCODE_F4, 118},
    {SDL_SCANCODE_END, 119},
    {SDL_SCANCODE_F2, 120},
    {SDL_SCANCODE_PAGEDOWN, 121},
    {SDL_SCANCODE_F1, 122},
    {SDL_SCANCODE_LEFT, 123},
    {SDL_SCANCODE_RIGHT, 124},
    {SDL_SCANCODE_DOWN, 125},
    {SDL_SCANCODE_UP, 126},
};

// Two scancodes may share a code, as Print Screen and F13 both give 105, but a scancode listed
// twice would keep its last code.
constexpr std::array<int16_t, SDL_NUM_SCANCODES> build_table() {
    std::array<int16_t, SDL_NUM_SCANCODES> table{};
    // Zero cannot mean an empty slot because it is the code of A, so the whole table starts at -1.
    for (auto& entry : table) entry = -1;
    for (const KeyPair& pair : KEY_PAIRS) table[pair.scancode] = int16_t(pair.code);
    return table;
}

// Being constexpr, this makes a scancode outside the table a compile error.
constexpr std::array<int16_t, SDL_NUM_SCANCODES> CODES = build_table();

// The letters read by their symbol, with their codes.
constexpr struct {
    SDL_Keycode symbol;
    // Must equal the code KEY_PAIRS gives the same letter, since key_code_for_key compares the two
    // to recognise the letter's US place.
    int code;
} COMMAND_LETTERS[] = {{SDLK_c, 8},  {SDLK_f, 3},  {SDLK_i, 34}, {SDLK_m, 46},
                       {SDLK_p, 35}, {SDLK_r, 15}, {SDLK_s, 1}};

int command_letter_code(SDL_Keycode symbol) {
    for (const auto& letter : COMMAND_LETTERS)
        if (letter.symbol == symbol) return letter.code;
    return -1;
}

// A symbol outside ASCII that is a character (not one of SDL's keys named by scancode): a key of
// a layout without Latin letters, which keeps its place.
bool non_latin_character(SDL_Keycode symbol) {
    // Cyrillic 0x44C passes; a comma is below 0x80, and F1 carries the scancode bit, so both fail.
    return symbol >= 0x80 && (symbol & SDLK_SCANCODE_MASK) == 0;
}

}  // namespace

// On AZERTY the key labelled M sits at the US semicolon and gives 46 by its symbol. The key at the
// US M place shows a comma: its place also gives 46, which matches a command letter, so the result
// is -1. With SDLK_UNKNOWN there is no symbol to contradict the place, and 46 stands.
int key_code_for_key(int scancode, int32_t keycode) {
    if (scancode_is_modifier(scancode)) return -1;
    const int letter = command_letter_code(keycode);
    if (letter >= 0) return letter;
    const int placed = key_code_for_scancode(scancode);
    // The US place of a command letter whose key shows something else in this layout.
    for (const auto& command : COMMAND_LETTERS)
        if (placed == command.code && keycode != SDLK_UNKNOWN && !non_latin_character(keycode))
            return -1;
    return placed;
}

int key_code_for_scancode(int scancode) {
    // The test must precede the cast, which would turn a negative scancode into a huge index.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return -1;
    return CODES[size_t(scancode)];
}

// Num Lock is absent because it has a key code of its own, 71.
bool scancode_is_modifier(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_CAPSLOCK:
            return true;
        default:
            return false;
    }
}

// Each KMOD pair holds the left and right bits, so either key sets the flag. Left Shift with Caps
// Lock gives 0x200 | 0x400 = 0x600; other bits, such as Num Lock, are dropped.
uint32_t modifier_mask_for_sdl(uint32_t sdlModifiers) {
    uint32_t mask = 0;
    if (sdlModifiers & KMOD_CTRL) mask |= MODIFIER_CONTROL;
    if (sdlModifiers & KMOD_ALT) mask |= MODIFIER_OPTION;
    if (sdlModifiers & KMOD_SHIFT) mask |= MODIFIER_SHIFT;
    if (sdlModifiers & KMOD_GUI) mask |= MODIFIER_COMMAND;
    if (sdlModifiers & KMOD_CAPS) mask |= MODIFIER_CAPS_LOCK;
    return mask;
}

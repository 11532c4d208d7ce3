#include "platform/keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Scancodes are USB HID keyboard usages: letters a..z are 4..29, digits 1..9 and 0 are 30..39.
int letter_scancode(char c) {
    return 4 + (c - 'a');
}
int digit_scancode(char d) {
    return d == '0' ? 39 : 30 + (d - '1');
}

TEST(KeyMap, LettersAndDigitsGetTheirUsBoardPositions) {
    // The published virtual key codes of a US board, by the character on the key.
    const std::string letters = "asdfhgzxcvbqwertyoupiljkmn";
    const int letterCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13,
                               14, 15, 17, 16, 31, 32, 35, 34, 37, 38, 40, 46, 45};
    for (size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(key_code_for_scancode(letter_scancode(letters[i])), letterCodes[i]) << letters[i];
    const std::string digits = "1234567890";
    const int digitCodes[] = {18, 19, 20, 21, 23, 22, 26, 28, 25, 29};
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(key_code_for_scancode(digit_scancode(digits[i])), digitCodes[i]) << digits[i];
}

TEST(KeyMap, NoTwoMainKeysShareACodeAndModifiersHaveNone) {
    // Letters, digits, Return, Escape, Backspace, Tab, Space and the punctuation keys.
    std::set<int> codes;
    int mapped = 0;
    for (int scancode = 4; scancode <= 56; ++scancode) {
        int code = key_code_for_scancode(scancode);
        if (scancode == 50) continue;  // the non-US hash key has no place on a US board
        ASSERT_GE(code, 0) << scancode;
        ASSERT_LE(code, 127) << scancode;
        codes.insert(code);
        ++mapped;
    }
    EXPECT_EQ(int(codes.size()), mapped);
    // Arrows: HID Right 79, Left 80, Down 81, Up 82.
    EXPECT_EQ(key_code_for_scancode(79), 124);
    EXPECT_EQ(key_code_for_scancode(80), 123);
    EXPECT_EQ(key_code_for_scancode(81), 125);
    EXPECT_EQ(key_code_for_scancode(82), 126);
    // Control, Shift, Alt and Super, left (224..227) and right (228..231), and Caps Lock (57).
    for (int scancode : {224, 225, 226, 227, 228, 229, 230, 231, 57}) {
        EXPECT_TRUE(scancode_is_modifier(scancode)) << scancode;
        EXPECT_EQ(key_code_for_scancode(scancode), -1) << scancode;
    }
    for (int outside : {-1, 0, 100000}) EXPECT_EQ(key_code_for_scancode(outside), -1);
}

// The command letters follow the symbol on the key; everything else keeps its place.
TEST(KeyMap, CommandLettersBySymbolOtherKeysByPlace) {
    struct Case {
        int scancode;
        int32_t symbol;  // SDL keycode: letters and punctuation are their ASCII character
        int code;
    };
    const int semicolon = 51, comma = 54, left = 80, escape = 41;
    const Case cases[] = {
        {letter_scancode('m'), 'm', 46},    // US board
        {semicolon, 'm', 46},               // AZERTY: M sits where US has ";"
        {letter_scancode('m'), ',', -1},    // AZERTY: "," at the US M place is no M
        {comma, ';', 43},                   // AZERTY: ";" keeps the place of US ","
        {letter_scancode('q'), 'a', 12},    // AZERTY: A is no command letter, kept by place
        {letter_scancode('o'), 'r', 15},    // Dvorak R
        {letter_scancode('s'), 'o', -1},    // Dvorak O at the US S place
        {letter_scancode('y'), 'z', 16},    // QWERTZ: Z by place
        {letter_scancode('p'), 'p', 35},    // P, which pauses
        {letter_scancode('m'), 0x44C, 46},  // Cyrillic soft sign: no Latin letters, by place
        {letter_scancode('s'), 0x3C3, 1},   // Greek sigma
        {letter_scancode('c'), 0, 8},       // no symbol known: by place
        {left, 0x40000050, 123},            // arrows are named by their scancode
        {escape, 27, 53},
        {225, 0x400000E1, -1},           // left Shift: a modifier, never a key code
        {letter_scancode('r'), 'f', 3},  // a remapped key gives its symbol's letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_code_for_key(c.scancode, c.symbol), c.code)
            << "scancode " << c.scancode << " symbol " << c.symbol;
}

}  // namespace

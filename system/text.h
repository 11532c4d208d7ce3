// The text helpers the game's tables and settings rely on. Texts are byte strings; lower-casing
// is ASCII only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string lower_case(std::string_view text);

// The first n bytes of the text (all of it when shorter; nothing for n <= 0).
std::string left_text(std::string_view text, int n);

// Field n (counting from 1) of the text split at sep. Field 1 of a text without sep is the whole
// text; a field beyond the last gives an empty text.
std::string text_field(std::string_view text, char sep, int n);

// How often sep occurs in the text.
int count_separator(std::string_view text, char sep);

// A decimal real read from the start of the text (leading blanks skipped), stopping at the first
// byte that cannot continue the number. No number gives 0.
float parse_decimal(std::string_view text);

// "$" followed by hexadecimal digits, read up to the first non-digit; no digits give 0. Without
// the leading "$" the text is read as digits directly.
int32_t parse_hex(std::string_view text);

// A real with one decimal, as printf's "%.1f".
std::string format_real1(double value);

// Upper-case hexadecimal without leading zeros ("0" for 0); the value is taken as unsigned.
std::string format_hex(int32_t value);

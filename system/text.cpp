/*
 * Small byte-wise helpers that cut texts into fields, read numbers from their start and write
 * numbers back as text. They share no state, and bad input gives an empty text or 0 instead of an
 * error.
 */
#include "system/text.h"

#include <cstdio>
#include <cstdlib>

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string left_text(std::string_view text, int n) {
    if (n <= 0) return {};
    // The check above keeps a negative n out of this cast, where it would become a huge length and
    // return the whole text.
    return std::string(text.substr(0, size_t(n)));
}

std::string text_field(std::string_view text, char sep, int n) {
    if (n < 1) return {};
    size_t start = 0;
    for (int field = 1; field < n; ++field) {
        size_t at = text.find(sep, start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    size_t end = text.find(sep, start);
    // When the text ends with sep, start can equal text.size(); substr accepts that and gives an
    // empty last field.
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

int count_separator(std::string_view text, char sep) {
    int n = 0;
    // One more than this count is the highest field number text_field can find: "a,b," has 2
    // separators and 3 fields, the last empty.
    for (char c : text) n += c == sep;
    return n;
}

float parse_decimal(std::string_view text) {
    // Take the longest prefix of the form [blanks][sign]digits[.digits][e[sign]digits], so that
    // hexadecimal, "inf" and "nan" spellings are not read as numbers.
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool whole = digits();
    bool fraction = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    if (!whole && !fraction) return 0.0f;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent counts only once it has a digit, so "12e+" keeps end after "12" and reads as
        // 12.
        if (digits()) end = i;
    }
    std::string number(text.substr(start, end - start));
    return float(std::strtod(number.c_str(), nullptr));
}

int32_t parse_hex(std::string_view text) {
    if (!text.empty() && text.front() == '$') text.remove_prefix(1);
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Unsigned arithmetic wraps, so beyond eight digits only the low 32 bits remain:
        // "$123456789" gives 0x23456789.
        value = value * 16u + uint32_t(digit);
    }
    return int32_t(value);
}

std::string format_real1(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

std::string format_hex(int32_t value) {
    char buffer[16];
    // Negative values print as their 32-bit pattern: -1 gives "FFFFFFFF", which parse_hex turns
    // back into -1.
    std::snprintf(buffer, sizeof buffer, "%X", unsigned(value));
    return buffer;
}

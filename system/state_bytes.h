// A state's exact bytes, for digests that must see every bit: numbers as they lie in memory
// (reals by their bits, so no formatting rule comes in), texts after their length.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class StateBytes {
public:
    template <typename... T>
    void add(T... values) {
        (put(values), ...);
    }
    void add_text(const std::string& text) {
        put(static_cast<uint32_t>(text.size()));
        bytes_ += text;
    }
    const std::string& bytes() const { return bytes_; }

private:
    template <typename T>
    void put(T value) {
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        bytes_.append(raw, sizeof value);
    }
    std::string bytes_;
};

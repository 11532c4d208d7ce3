// Map of plain records keyed by name, for the sprite, sound, weapon and object-kind tables.
// Keys are compared in ASCII lower case. insert() makes a zeroed value for the key (resetting
// the value of a key that exists) and makes it current; get() of a missing key yields a
// zeroed value and adds nothing. Values never move once inserted, so a pointer from find() or
// insert() stays valid for the life of the map (until clear()).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "system/text.h"

template <class T>
class NameMap {
public:
    static constexpr int SLOTS = 512;

    NameMap() { values_.reserve(SLOTS); }

    // The zeroed value now stored under `name`; it becomes current.
    T& insert(std::string_view name) {
        T& value = values_[lower_case(name)];
        value = T{};
        current_ = &value;
        return value;
    }

    // The value stored under `name`, or null.
    const T* find(std::string_view name) const {
        auto it = values_.find(lower_case(name));
        return it == values_.end() ? nullptr : &it->second;
    }
    T* find(std::string_view name) {
        auto it = values_.find(lower_case(name));
        return it == values_.end() ? nullptr : &it->second;
    }

    // The value under `name`, or a zeroed value when there is none; adds nothing.
    T get(std::string_view name) const {
        const T* value = find(name);
        return value ? *value : T{};
    }

    // The key under which `value` is stored, or an empty text when it is not one of this map's
    // values. Walks the whole map.
    std::string name_of(const T* value) const {
        for (const auto& [name, stored] : values_)
            if (&stored == value) return name;
        return {};
    }

    // The value made by the last insert(), or null.
    T* current() { return current_; }

    int count() const { return static_cast<int>(values_.size()); }

    void clear() {
        values_.clear();
        current_ = nullptr;
    }

    // Copying would leave current() pointing into the other map.
    NameMap(const NameMap&) = delete;
    NameMap& operator=(const NameMap&) = delete;
    NameMap(NameMap&& other) noexcept = default;
    NameMap& operator=(NameMap&& other) noexcept = default;

private:
    std::unordered_map<std::string, T> values_;
    T* current_ = nullptr;
};

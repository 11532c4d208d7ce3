// Ordered list of plain records with a current element, the container behind every world list
// (objects, shots, string points, backdrop blocks, the type lists).
//
// The rules the game depends on:
// - add() inserts a zeroed record directly after the current element (at the front when there
//   is none) and makes it current;
// - remove_current() deletes the current element and makes its predecessor current (none when
//   it was the first), so that a running iteration goes on with the element that followed;
// - iterating with begin()/next() moves the current element; once next() has passed the last
//   element, the last element stays current;
// - first(), last(), select() (0-based) and clear(); sort_by() is stable.
//
// Records live in one contiguous array, so iterating is cheap. References returned by add(),
// current() or select() are valid only until the next add() or remove_current().
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

template <class T>
class OrderedList {
public:
    // A new zeroed record after the current element; it becomes current.
    T& add() {
        auto at = items_.begin() + (current_ + 1);
        items_.insert(at, T{});
        ++current_;
        return items_[current_];
    }

    // Deletes the current element; its predecessor (or none) becomes current. Does nothing
    // when there is no current element.
    void remove_current() {
        if (current_ < 0) return;
        items_.erase(items_.begin() + current_);
        --current_;
    }

    // The current element, or null when there is none.
    T* current() { return current_ >= 0 ? &items_[current_] : nullptr; }
    int current_index() const { return current_; }

    // Makes the first / last element current; null when the list is empty.
    T* first() {
        current_ = items_.empty() ? -1 : 0;
        return current();
    }
    T* last() {
        current_ = static_cast<int>(items_.size()) - 1;
        return current();
    }

    // Makes element `index` (0-based) current; null (and the current element unchanged) when
    // the index is out of range.
    T* select(int index) {
        if (index < 0 || index >= count()) return nullptr;
        current_ = index;
        return current();
    }

    // Makes no element current, as sorting does: the next add() inserts at the front.
    void select_none() { current_ = -1; }

    // Iteration: begin() makes the first element current, next() the one after the current
    // element (the first when there is none, as after deleting the first element). next()
    // returns null once it has passed the last element, which then stays current.
    T* begin() { return first(); }
    T* next() {
        if (current_ + 1 >= count()) return nullptr;
        ++current_;
        return current();
    }

    // Deletes every record for which pred(record) is true, in one pass. Leaves the list as an
    // iteration that deleted those records would: the last element current.
    template <class Pred>
    void remove_if(Pred pred) {
        std::erase_if(items_, pred);
        current_ = count() - 1;
    }

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }

    void clear() {
        items_.clear();
        current_ = -1;
    }

    // Stable sort by key(record); ascending, or largest first when `descending`. The current
    // element afterwards is none.
    template <class Key>
    void sort_by(Key key, bool descending = false) {
        std::stable_sort(items_.begin(), items_.end(), [&](const T& a, const T& b) {
            return descending ? key(b) < key(a) : key(a) < key(b);
        });
        current_ = -1;
    }

    // Read-only view of all records in order; does not move the current element.
    std::span<const T> items() const { return items_; }
    std::span<T> items() { return items_; }

private:
    std::vector<T> items_;
    int current_ = -1;
};

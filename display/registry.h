// Numbered-object registry: one table per resource kind (sprites, fonts, sounds, files, ...).
// Callers name an object by a number they choose (0, 1, 2, ...) or by a handle that a create
// call returned when it was given -1. An id is a number exactly when 0 <= id < capacity;
// handles are never in that range. Elements are plain records; an element is live when its
// first 32-bit word is non-zero. Single-threaded: no locking.
#pragma once

#include <cstdint>

using ObjectId = int32_t;

// Passed to a create call to ask for a new dynamic object and get its handle back.
inline constexpr ObjectId NEW_OBJECT = -1;

struct ObjectTable;
using ReleaseFn = void (*)(ObjectId id);

// A new table with `growStep` zeroed numbered slots of `elementSize` bytes (at least 4).
ObjectTable* create_table(int elementSize, int growStep, ReleaseFn releaseFn);
void destroy_table(ObjectTable* table);

// The element a create operation fills. For id -1 a new zeroed dynamic element is made and its
// handle stored in *handle. For a number, the table grows as needed and the kind's release
// function is called first so that any earlier object of that number is gone. Returns null
// when memory runs out (or the id is not valid for a create). Growing the table moves the
// numbered elements: pointers from earlier lookups must not be kept across an obtain.
void* obtain(ObjectTable* table, ObjectId id, ObjectId* handle = nullptr);

// The live element named by id, or null.
void* lookup(const ObjectTable* table, ObjectId id);

// The same answer as lookup; offered as the existence test of a kind.
void* is_live(const ObjectTable* table, ObjectId id);

// Forget the element (zero a numbered slot, free a dynamic node). Does not call the release
// function: it is the last step of each kind's release function.
void release(ObjectTable* table, ObjectId id);

// Call the release function for every live object: numbers ascending, then dynamic objects
// from the oldest to the newest.
void release_all(ObjectTable* table);

int table_capacity(const ObjectTable* table);

template <class T>
T* obtain_as(ObjectTable* table, ObjectId id, ObjectId* handle = nullptr) {
    static_assert(sizeof(T) >= 4);
    return static_cast<T*>(obtain(table, id, handle));
}

template <class T>
T* lookup_as(const ObjectTable* table, ObjectId id) {
    return static_cast<T*>(lookup(table, id));
}

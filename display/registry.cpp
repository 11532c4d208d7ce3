/*
 * Keeps tables of fixed-size, zero-initialised elements reached by id. Low ids index a growing
 * array of slots, while NEW_OBJECT asks for an element in a list under a fresh handle from
 * FIRST_HANDLE up, so the two ranges never meet. An element counts as live once its first four
 * bytes are non-zero; until the caller writes them, lookup does not find it.
 */
#include "display/registry.h"

#include <cstring>
#include <list>
#include <new>
#include <vector>

namespace {

// Handles count up from here; numbered slots are refused before they could reach it.
constexpr ObjectId FIRST_HANDLE = 0x40000000;

struct DynamicNode {
    ObjectId handle;
    std::vector<unsigned char> element;
};

bool element_live(const unsigned char* element) {
    uint32_t firstWord;
    std::memcpy(&firstWord, element, sizeof firstWord);
    return firstWord != 0;
}

}  // namespace

struct ObjectTable {
    int elementSize = 0;
    int growStep = 0;
    int capacity = 0;
    ReleaseFn releaseFn = nullptr;
    std::vector<unsigned char> slots;
    // List nodes do not move, so a pointer to such an element holds until its release, whereas
    // growth may move the slots.
    std::list<DynamicNode> dynamicList;  // newest first
    ObjectId nextHandle = FIRST_HANDLE;

    unsigned char* slot(ObjectId n) { return slots.data() + size_t(n) * size_t(elementSize); }

    DynamicNode* node(ObjectId handle) {
        for (DynamicNode& n : dynamicList)
            if (n.handle == handle) return &n;
        return nullptr;
    }
};

ObjectTable* create_table(int elementSize, int growStep, ReleaseFn releaseFn) {
    // Four bytes is the least that element_live reads.
    if (elementSize < 4 || growStep < 1) return nullptr;
    auto* table = new (std::nothrow) ObjectTable;
    if (!table) return nullptr;
    table->elementSize = elementSize;
    table->growStep = growStep;
    table->releaseFn = releaseFn;
    try {
        table->slots.assign(size_t(growStep) * size_t(elementSize), 0);
    } catch (const std::bad_alloc&) {
        delete table;
        return nullptr;
    }
    table->capacity = growStep;
    return table;
}

void destroy_table(ObjectTable* table) { delete table; }

void* obtain(ObjectTable* table, ObjectId id, ObjectId* handle) {
    if (!table || id < NEW_OBJECT) return nullptr;
    if (id == NEW_OBJECT) {
        // Stopping here keeps the increment below from overflowing. Handles are not reused after a
        // release.
        if (table->nextHandle == INT32_MAX) return nullptr;
        try {
            table->dynamicList.push_front(
                {table->nextHandle, std::vector<unsigned char>(size_t(table->elementSize), 0)});
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        // Counted up only after the insertion, so a failed allocation uses up no handle.
        table->nextHandle++;
        DynamicNode& fresh = table->dynamicList.front();
        if (handle) *handle = fresh.handle;
        return fresh.element.data();
    }
    if (id >= table->capacity) {
        // Keeps the grown capacity below FIRST_HANDLE and the sum below from overflowing.
        if (id > FIRST_HANDLE - 1 - table->growStep) return nullptr;
        // With a growStep of 16, asking for slot 20 gives a capacity of 36. Pointers to slots
        // obtained earlier may be invalid afterwards.
        int grown = id + table->growStep;
        try {
            table->slots.resize(size_t(grown) * size_t(table->elementSize), 0);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        table->capacity = grown;
    }
    // Called whether or not the slot is live, so the release function must cope with an empty one.
    if (table->releaseFn) table->releaseFn(id);
    if (handle) *handle = id;
    return table->slot(id);
}

void* lookup(const ObjectTable* table, ObjectId id) {
    if (!table) return nullptr;
    auto* t = const_cast<ObjectTable*>(table);
    unsigned char* element = nullptr;
    if (id >= 0 && id < t->capacity) {
        element = t->slot(id);
    } else if (DynamicNode* n = t->node(id)) {
        element = n->element.data();
    }
    return element && element_live(element) ? element : nullptr;
}

void* is_live(const ObjectTable* table, ObjectId id) { return lookup(table, id); }

// Clears or removes the element without calling releaseFn; an unknown id changes nothing.
void release(ObjectTable* table, ObjectId id) {
    if (!table) return;
    if (id >= 0 && id < table->capacity) {
        std::memset(table->slot(id), 0, size_t(table->elementSize));
        return;
    }
    table->dynamicList.remove_if([id](const DynamicNode& n) { return n.handle == id; });
}

void release_all(ObjectTable* table) {
    if (!table || !table->releaseFn) return;
    for (ObjectId n = 0; n < table->capacity; ++n)
        if (lookup(table, n)) table->releaseFn(n);
    // Take the handles first (oldest first) so that releases during the walk cannot disturb it.
    std::vector<ObjectId> handles;
    for (auto it = table->dynamicList.rbegin(); it != table->dynamicList.rend(); ++it)
        handles.push_back(it->handle);
    // Looked up again because an earlier release may already have removed this one.
    for (ObjectId h : handles)
        if (lookup(table, h)) table->releaseFn(h);
}

int table_capacity(const ObjectTable* table) { return table ? table->capacity : 0; }

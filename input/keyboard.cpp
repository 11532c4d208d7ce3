#include "input/keyboard.h"

#include <array>
#include <cstdint>

#include "platform/keymap.h"
#include "windows/windows.h"

namespace {

constexpr int KEY_COUNT = 256;

std::array<uint8_t, KEY_COUNT> keyTable{};      // 1 = held
std::array<uint8_t, KEY_COUNT> releaseTable{};  // 1 = seen held, release not reported yet
bool listening = false;

void on_key_event(KeyEventKind kind, int keyCode, uint32_t modifiers) {
    switch (kind) {
        case KeyEventKind::Down:
        case KeyEventKind::Up:
            if (keyCode >= 0 && keyCode < KEY_COUNT)
                keyTable[size_t(keyCode)] = kind == KeyEventKind::Down ? 1 : 0;
            break;
        case KeyEventKind::ModifiersChanged:
            keyTable[KEY_CONTROL] = (modifiers & MODIFIER_CONTROL) ? 1 : 0;
            keyTable[KEY_OPTION] = (modifiers & MODIFIER_OPTION) ? 1 : 0;
            keyTable[KEY_SHIFT] = (modifiers & MODIFIER_SHIFT) ? 1 : 0;
            keyTable[KEY_COMMAND] = (modifiers & MODIFIER_COMMAND) ? 1 : 0;
            break;
    }
}

int released_rule(int k) {
    if (keyTable[size_t(k)]) {
        releaseTable[size_t(k)] = 1;
        return 0;
    }
    if (releaseTable[size_t(k)]) {
        releaseTable[size_t(k)] = 0;
        return 1;
    }
    return 0;
}

}  // namespace

int init_keyboard() {
    keyTable.fill(0);
    return 1;
}

int examine_keyboard() {
    if (!listening) {
        set_key_event_handler(on_key_event);
        listening = true;
    }
    return 1;
}

int key_down(int key) {
    if (key == ANY_KEY) {
        for (uint8_t held : keyTable)
            if (held) return 1;
        return 0;
    }
    if (key < 0 || key >= KEY_COUNT) return 0;
    return keyTable[size_t(key)];
}

int key_released(int key) {
    if (key == ANY_KEY) {
        int any = 0;
        for (int k = 0; k < KEY_COUNT; ++k) any |= released_rule(k);
        return any;
    }
    if (key < 0 || key >= KEY_COUNT) return 0;
    return released_rule(key);
}

void end_keyboard() {
    // Stop listening; the tables keep their state.
    set_key_event_handler(nullptr);
    listening = false;
}

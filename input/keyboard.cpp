/*
 * Turns key events into a view of the keyboard that holds still for a frame. Events update the
 * live tables, examine_keyboard copies them into the view, and the queries read that view.
 * Releases are found by comparing views, and a release is reported once, to whichever query asks
 * first.
 */
#include "input/keyboard.h"

#include <array>
#include <cstdint>

#include "platform/keymap.h"
#include "windows/windows.h"

namespace {

constexpr int KEY_COUNT = 256;

std::array<uint8_t, KEY_COUNT> keyTable{};      // 1 = held now, by the events pumped so far
std::array<uint8_t, KEY_COUNT> pressedSince{};  // 1 = went down since the last view was taken
std::array<uint8_t, KEY_COUNT> frameView{};     // what the game reads during this frame
std::array<uint8_t, KEY_COUNT> releaseTable{};  // 1 = seen held, release not reported yet
// The four pseudo-keys held when each key last went up: bit 0 Control .. bit 3 Command.
std::array<uint8_t, KEY_COUNT> modifiersAtRelease{};
bool listening = false;

void set_key(int k, bool held) {
    // Only a change from up to down counts, so a repeated Down for a held key is not a new press.
    if (held && !keyTable[size_t(k)]) pressedSince[size_t(k)] = 1;
    keyTable[size_t(k)] = held ? 1 : 0;
}

uint8_t held_pseudo_keys() {
    uint8_t bits = 0;
    for (int k = KEY_CONTROL; k <= KEY_COMMAND; ++k)
        if (keyTable[size_t(k)]) bits |= uint8_t(1u << (k - KEY_CONTROL));
    return bits;
}

void on_key_event(KeyEventKind kind, int keyCode, uint32_t modifiers) {
    switch (kind) {
        case KeyEventKind::Down:
        case KeyEventKind::Up:
            if (keyCode < 0 || keyCode >= KEY_COUNT) break;
            // Saved at the event, because the modifiers may be up again by the time the game asks.
            // Control and Command held together give 1 + 8 = 9.
            if (kind == KeyEventKind::Up) modifiersAtRelease[size_t(keyCode)] = held_pseudo_keys();
            set_key(keyCode, kind == KeyEventKind::Down);
            break;
        case KeyEventKind::ModifiersChanged:
            set_key(KEY_CONTROL, modifiers & MODIFIER_CONTROL);
            set_key(KEY_OPTION, modifiers & MODIFIER_OPTION);
            set_key(KEY_SHIFT, modifiers & MODIFIER_SHIFT);
            set_key(KEY_COMMAND, modifiers & MODIFIER_COMMAND);
            break;
    }
}

int released_rule(int k) {
    // The key must be asked about while the view shows it held; the first call after it leaves the
    // view then returns 1, the next 0.
    if (frameView[size_t(k)]) {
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
    pressedSince.fill(0);
    frameView.fill(0);
    return 1;
}

int examine_keyboard() {
    if (!listening) {
        set_key_event_handler(on_key_event);
        listening = true;
    }
    // A key tapped between two views has keyTable 0 but pressedSince 1, so it shows as held for
    // one view and its release can still be noticed.
    for (size_t k = 0; k < KEY_COUNT; ++k) frameView[k] = keyTable[k] | pressedSince[k];
    pressedSince.fill(0);
    return 1;
}

int key_down(int key) {
    if (key == ANY_KEY) {
        for (uint8_t held : frameView)
            if (held) return 1;
        return 0;
    }
    if (key < 0 || key >= KEY_COUNT) return 0;
    return frameView[size_t(key)];
}

int key_released(int key) {
    if (key == ANY_KEY) {
        int any = 0;
        // Runs through every key without stopping early, so all releases pending in this view are
        // used up together.
        for (int k = 0; k < KEY_COUNT; ++k) any |= released_rule(k);
        return any;
    }
    if (key < 0 || key >= KEY_COUNT) return 0;
    return released_rule(key);
}

int key_released_with(int key, int modifier) {
    if (key < 0 || key >= KEY_COUNT) return 0;
    // This uses up the release even when the modifier does not match, so asking again with another
    // modifier gives 0.
    if (!released_rule(key)) return 0;
    if (modifier < KEY_CONTROL || modifier > KEY_COMMAND) return 0;
    return (modifiersAtRelease[size_t(key)] >> (modifier - KEY_CONTROL)) & 1;
}

void end_keyboard() {
    // Stop listening; the tables keep their state.
    set_key_event_handler(nullptr);
    // Lets the next examine_keyboard install the handler again.
    listening = false;
}

/*
 * Keeps one record per attached joystick and answers questions from its last reading.
 * examine_joysticks builds the table, update_joysticks rebuilds it when devices change, and
 * read_joystick fills a record from the device. The queries look only at the record, so
 * read_joystick has to run before them to give fresh answers.
 */
#include "input/joystick.h"

#include <vector>

#include "display/registry.h"
#include "input/joystick_rules.h"
#include "platform/joystick.h"

namespace {

ObjectTable* joysticks = nullptr;
int joystickCount = 0;

// The table's release function: lets go of the device, then of the record.
void release_joystick(ObjectId id) {
    // The device handle is kept in the record, so it has to be closed while the record still
    // exists.
    if (auto* state = lookup_as<JoystickState>(joysticks, id)) hid_close_device(state->device);
    release(joysticks, id);
}

JoystickState* find(int n) {
    return joysticks ? lookup_as<JoystickState>(joysticks, n) : nullptr;
}

}  // namespace

int examine_joysticks() {
    // Zeroed first, so that update_joysticks reports none after an early return below.
    joystickCount = 0;
    if (joysticks)
        release_all(joysticks);
    else
        joysticks = create_table(sizeof(JoystickState), 16, release_joystick);
    if (!joysticks) return 0;

    std::vector<HidDeviceEntry> devices;
    if (!hid_device_list(devices)) return 0;
    int count = 0;
    for (const HidDeviceEntry& d : devices) {
        if (d.device == 0 || !hid_device_valid(d.device)) break;
        // Skipped devices take no number: a mouse followed by two pads gives joysticks 0 and 1.
        if (!is_joystick_device(d.usagePage, d.usage)) continue;
        auto* state = obtain_as<JoystickState>(joysticks, count);
        if (!state) break;
        *state = JoystickState{};
        state->device = d.device;
        state->mapped = d.mapped;
        ++count;
    }
    // Devices opened for the list but not kept as joysticks are let go again.
    for (const HidDeviceEntry& d : devices) {
        bool kept = false;
        for (int i = 0; i < count && !kept; ++i) kept = find(i)->device == d.device;
        if (!kept && d.device != 0) hid_close_device(d.device);
    }
    joystickCount = count;
    return count;
}

int update_joysticks() {
    if (hid_devices_changed()) examine_joysticks();
    return joystickCount;
}

int load_pad_mappings(const char* path, int* skipped) {
    return hid_add_pad_mappings(path, MAX_PAD_MAPPINGS, skipped);
}

int read_joystick(int n) {
    JoystickState* state = find(n);
    if (!state || !hid_device_valid(state->device)) return 0;
    if (state->mapped) {
        PadControls controls{};
        // A failed read returns before the record is touched, which keeps the last values.
        if (!hid_read_pad(state->device, controls)) return 0;
        apply_pad_controls(*state, controls);
        return 1;
    }
    std::vector<HidElement> elements;
    hid_read_elements(state->device, elements);
    apply_joystick_elements(*state, elements);
    return 1;
}

int joystick_x(int n) {
    const JoystickState* s = find(n);
    // With a range of -32768..32767 the halves are -16384 and 16383, so 16382 still gives 0. A
    // record not read yet has an empty range and gives 0 too.
    return s ? axis_direction(s->x, s->xMin, s->xMax) : 0;
}

int joystick_y(int n) {
    const JoystickState* s = find(n);
    return s ? axis_direction(s->y, s->yMin, s->yMax) : 0;
}

int joystick_button(int n, int button) {
    const JoystickState* s = find(n);
    if (!s || button < 1 || button > 32) return 0;
    return s->buttons[button - 1];
}

int joystick_start_released(int n) {
    JoystickState* s = find(n);
    if (!s || !s->mapped) return 0;
    // A press is noted only when a call finds it in the reading; one that begins and ends between
    // calls goes unreported.
    if (s->buttons[PAD_BUTTON_START]) {
        s->startSeenHeld = 1;
        return 0;
    }
    if (s->startSeenHeld) {
        s->startSeenHeld = 0;
        return 1;
    }
    return 0;
}

void end_joysticks() {
    joystickCount = 0;
    // Releasing the records closes their devices, so it comes before the shutdown.
    if (joysticks) release_all(joysticks);
    hid_shutdown();
}

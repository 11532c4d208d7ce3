#include "input/joystick_rules.h"

namespace {

// A raw value above the maximum of a range that starts below zero is a negative number that the
// device reported without its sign.
int32_t signed_value(const HidElement& e) {
    if (e.logicalMin < 0 && e.value > e.logicalMax)
        return static_cast<int32_t>(static_cast<int64_t>(e.value) + e.logicalMin - e.logicalMax -
                                    1);
    return e.value;
}

// The hat position as x and y steps, y growing downward. False when released.
bool hat_direction(int32_t value, int& dx, int& dy) {
    static const int xs[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int ys[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    if (value < 0 || value > 7) return false;
    dx = xs[value];
    dy = ys[value];
    return true;
}

// Full deflection (or the centre) of an axis in its range; an axis the device lacks gets the
// usual 16-bit range.
void deflect(int32_t& v, int32_t& min, int32_t& max, int step) {
    if (min >= max) {
        min = -32768;
        max = 32767;
    }
    v = step < 0 ? min : step > 0 ? max : static_cast<int32_t>((int64_t{min} + max) / 2);
}

}  // namespace

bool is_joystick_device(int usagePage, int usage) {
    return usagePage == HID_PAGE_GENERIC_DESKTOP && usage != HID_USAGE_MOUSE &&
           usage != HID_USAGE_KEYBOARD;
}

int axis_direction(int32_t value, int32_t min, int32_t max) {
    if (min >= max) return 0;
    const int32_t lo = min / 2, hi = max / 2;  // integer halves, truncated toward zero
    if (value <= lo) return -1;
    if (value >= hi) return 1;
    return 0;
}

void apply_joystick_elements(JoystickState& state, std::span<const HidElement> elements) {
    bool hatPressed = false;
    int hatX = 0, hatY = 0;
    for (const HidElement& e : elements) {
        if (e.usagePage == HID_PAGE_GENERIC_DESKTOP && e.usage == HID_USAGE_X) {
            state.x = signed_value(e);
            state.xMin = e.logicalMin;
            state.xMax = e.logicalMax;
        } else if (e.usagePage == HID_PAGE_GENERIC_DESKTOP && e.usage == HID_USAGE_Y) {
            state.y = signed_value(e);
            state.yMin = e.logicalMin;
            state.yMax = e.logicalMax;
        } else if (e.usagePage == HID_PAGE_BUTTON && e.usage >= 1 && e.usage <= 32) {
            state.buttons[e.usage - 1] = static_cast<uint8_t>(e.value);
        } else if (e.usagePage == HID_PAGE_GENERIC_DESKTOP && e.usage == HID_USAGE_HAT_SWITCH) {
            int dx = 0, dy = 0;
            if (hat_direction(e.value - e.logicalMin, dx, dy)) {
                hatPressed = true;
                hatX = dx;
                hatY = dy;
            }
        }
    }
    if (hatPressed) {
        deflect(state.x, state.xMin, state.xMax, hatX);
        deflect(state.y, state.yMin, state.yMax, hatY);
    }
}

void apply_pad_controls(JoystickState& state, const PadControls& controls) {
    state.xMin = state.yMin = -32768;
    state.xMax = state.yMax = 32767;
    state.x = controls.leftX;
    state.y = controls.leftY;
    const int dx = controls.left ? -1 : controls.right ? 1 : 0;
    const int dy = controls.up ? -1 : controls.down ? 1 : 0;
    if (dx != 0) deflect(state.x, state.xMin, state.xMax, dx);
    if (dy != 0) deflect(state.y, state.yMin, state.yMax, dy);
    // A D-pad pressed in one direction only still takes the stick's other axis out.
    if (dx != 0 && dy == 0) deflect(state.y, state.yMin, state.yMax, 0);
    if (dy != 0 && dx == 0) deflect(state.x, state.xMin, state.xMax, 0);
    for (int b = 0; b < 32; ++b) state.buttons[b] = b < PAD_BUTTON_COUNT ? controls.buttons[b] : 0;
}

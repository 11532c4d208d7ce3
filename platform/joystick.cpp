#include "platform/joystick.h"

#include <SDL.h>

#include <algorithm>

namespace {

constexpr int HID_AXIS_USAGES = 9;  // 0x30 X .. 0x38 wheel

bool started = false;

SDL_Joystick* find(HidDevice device) {
    if (!started || device == 0) return nullptr;
    return SDL_JoystickFromInstanceID(device - 1);
}

int32_t hat_value(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 1;
        case SDL_HAT_RIGHT:
            return 2;
        case SDL_HAT_RIGHTDOWN:
            return 3;
        case SDL_HAT_DOWN:
            return 4;
        case SDL_HAT_LEFTDOWN:
            return 5;
        case SDL_HAT_LEFT:
            return 6;
        case SDL_HAT_LEFTUP:
            return 7;
        default:
            return HID_HAT_RELEASED;
    }
}

}  // namespace

bool hid_device_list(std::vector<HidDeviceEntry>& devices) {
    devices.clear();
    if (!started) {
        // The game reads the pad whether or not its window has the keyboard focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
        started = true;
    }
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        HidDeviceEntry entry{0, HID_PAGE_GENERIC_DESKTOP, HID_USAGE_JOYSTICK};
        if (SDL_IsGameController(i)) entry.usage = HID_USAGE_GAMEPAD;
        if (SDL_Joystick* joystick = SDL_JoystickOpen(i))
            entry.device = SDL_JoystickInstanceID(joystick) + 1;
        devices.push_back(entry);
    }
    return true;
}

bool hid_device_valid(HidDevice device) {
    SDL_Joystick* joystick = find(device);
    return joystick && SDL_JoystickGetAttached(joystick);
}

void hid_read_elements(HidDevice device, std::vector<HidElement>& elements) {
    elements.clear();
    SDL_Joystick* joystick = find(device);
    if (!joystick) return;
    SDL_JoystickUpdate();
    // Axes take the generic-desktop axis usages X, Y, Z, Rx, Ry, Rz, slider, dial and wheel
    // (0x30..0x38) in order. Further axes have no axis usage to take: counting on would give
    // the tenth axis the hat switch's usage (0x39), so they are left out.
    const int axes = std::min(SDL_JoystickNumAxes(joystick), HID_AXIS_USAGES);
    for (int i = 0; i < axes; ++i) {
        elements.push_back({HID_PAGE_GENERIC_DESKTOP, HID_USAGE_X + i, -32768, 32767,
                            SDL_JoystickGetAxis(joystick, i)});
    }
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < buttons; ++i) {
        elements.push_back({HID_PAGE_BUTTON, i + 1, 0, 1, SDL_JoystickGetButton(joystick, i)});
    }
    const int hats = SDL_JoystickNumHats(joystick);
    for (int i = 0; i < hats; ++i) {
        elements.push_back({HID_PAGE_GENERIC_DESKTOP, HID_USAGE_HAT_SWITCH, 0, 7,
                            hat_value(SDL_JoystickGetHat(joystick, i))});
    }
}

void hid_close_device(HidDevice device) {
    if (SDL_Joystick* joystick = find(device)) SDL_JoystickClose(joystick);
}

void hid_shutdown() {
    if (!started) return;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    started = false;
}

namespace {

// The pad number is the virtual joystick's instance id + 1; we keep one handle open on it so
// that its values can be set.
SDL_Joystick* virtual_pad(int pad) {
    return pad > 0 ? SDL_JoystickFromInstanceID(pad - 1) : nullptr;
}

}  // namespace

int hid_attach_virtual_pad(int axes, int buttons, int hats) {
    if (!started) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 0;
        started = true;
    }
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    if (index < 0) return 0;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        SDL_JoystickDetachVirtual(index);
        return 0;
    }
    return SDL_JoystickInstanceID(joystick) + 1;
}

void hid_set_virtual_axis(int pad, int axis, int32_t value) {
    if (SDL_Joystick* j = virtual_pad(pad)) SDL_JoystickSetVirtualAxis(j, axis, Sint16(value));
}

void hid_set_virtual_button(int pad, int button, int pressed) {
    if (SDL_Joystick* j = virtual_pad(pad)) SDL_JoystickSetVirtualButton(j, button, Uint8(pressed));
}

void hid_set_virtual_hat(int pad, int hat, int32_t position) {
    static const Uint8 hats[8] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                  SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};
    const Uint8 value = position >= 0 && position < 8 ? hats[position] : SDL_HAT_CENTERED;
    if (SDL_Joystick* j = virtual_pad(pad)) SDL_JoystickSetVirtualHat(j, hat, value);
}

void hid_detach_virtual_pad(int pad) {
    SDL_Joystick* joystick = virtual_pad(pad);
    if (!joystick) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == pad - 1) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickClose(joystick);
}

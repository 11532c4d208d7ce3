#include "platform/joystick.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace {

constexpr int HID_AXIS_USAGES = 9;  // 0x30 X .. 0x38 wheel
// A mapping file larger than this is no mapping file (SDL's community file is well below it).
constexpr long MAX_MAPPING_FILE = 4L << 20;

bool started = false;
// The instance ids of the devices the last device list saw, in SDL's order.
std::vector<SDL_JoystickID> listed;

// Starts SDL's controller service, which starts its joystick service and reads
// SDL_GAMECONTROLLERCONFIG itself.
bool start() {
    if (started) return true;
    // The game reads the pad whether or not its window has the keyboard focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started = true;
    return true;
}

SDL_Joystick* find(HidDevice device) {
    if (!started || device == 0) return nullptr;
    return SDL_JoystickFromInstanceID(device - 1);
}

SDL_GameController* find_controller(HidDevice device) {
    if (!started || device == 0) return nullptr;
    return SDL_GameControllerFromInstanceID(device - 1);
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

#ifdef __EMSCRIPTEN__
// A name as SDL makes one of a browser pad's id: no spaces at the ends, none doubled, and any
// case.
std::string plain_name(std::string_view name) {
    std::string plain;
    for (char c : name) {
        if (c == ' ' && (plain.empty() || plain.back() == ' ')) continue;
        plain += static_cast<char>(SDL_tolower(static_cast<unsigned char>(c)));
    }
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    return plain;
}

// In the browser SDL gives every pad its "Standard Gamepad" layout, whatever layout the
// browser reports. Only a pad the browser reports in the standard layout is read as a game
// pad; any other is a plain joystick, as an unmapped pad is on the desktop. SDL names the
// pad after the browser's id (shortening a maker's name at the front now and then), so the
// browser's pads are told apart by that; a pad found under no id keeps SDL's layout.
bool browser_pad_is_standard(int index) {
    const char* sdlName = SDL_JoystickNameForIndex(index);
    if (!sdlName || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return true;
    const std::string name = plain_name(sdlName);
    bool found = false;
    const int pads = emscripten_get_num_gamepads();
    for (int i = 0; i < pads; ++i) {
        EmscriptenGamepadEvent pad{};
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
            continue;
        const std::string id = plain_name(pad.id);
        if (id.size() < name.size() || id.compare(id.size() - name.size(), name.size(), name) != 0)
            continue;
        if (std::string_view(pad.mapping) == "standard") return true;
        found = true;
    }
    return !found;
}
#else
bool browser_pad_is_standard(int) {
    return true;
}
#endif

}  // namespace

bool hid_device_list(std::vector<HidDeviceEntry>& devices) {
    devices.clear();
    listed.clear();
    if (!start()) return false;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        HidDeviceEntry entry{0, HID_PAGE_GENERIC_DESKTOP, HID_USAGE_JOYSTICK, false};
        listed.push_back(SDL_JoystickGetDeviceInstanceID(i));
        if (SDL_IsGameController(i) && browser_pad_is_standard(i)) {
            entry.usage = HID_USAGE_GAMEPAD;
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
                entry.mapped = true;
                entry.device = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) + 1;
            }
        }
        if (!entry.mapped) {
            if (SDL_Joystick* joystick = SDL_JoystickOpen(i))
                entry.device = SDL_JoystickInstanceID(joystick) + 1;
        }
        devices.push_back(entry);
    }
    return true;
}

bool hid_devices_changed() {
    if (!started) return false;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    if (count < 0 || size_t(count) != listed.size()) return true;
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) != listed[size_t(i)]) return true;
    return false;
}

bool hid_read_pad(HidDevice device, PadControls& controls) {
    SDL_GameController* pad = find_controller(device);
    if (!pad || !SDL_GameControllerGetAttached(pad)) return false;
    SDL_GameControllerUpdate();
    controls.leftX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    controls.leftY = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    auto pressed = [pad](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(pad, b) != 0;
    };
    controls.up = pressed(SDL_CONTROLLER_BUTTON_DPAD_UP);
    controls.down = pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    controls.left = pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    controls.right = pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    static_assert(PAD_BUTTON_COUNT <= SDL_CONTROLLER_BUTTON_MAX);
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
        controls.buttons[b] = pressed(SDL_GameControllerButton(b)) ? 1 : 0;
    return true;
}

namespace {

// Whether SDL takes a mapping line on this platform: its "platform:" field, ended by a comma,
// names this one (in any case). SDL reads lines without that field, or for other platforms,
// as nothing.
bool for_this_platform(std::string_view line) {
    if (line.empty() || line.front() == '#') return false;
    constexpr std::string_view FIELD = "platform:";
    const size_t at = line.find(FIELD);
    if (at == std::string_view::npos) return false;
    const std::string_view rest = line.substr(at + FIELD.size());
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view name = rest.substr(0, comma);
    const std::string_view own = SDL_GetPlatform();
    return name.size() == own.size() &&
           std::equal(name.begin(), name.end(), own.begin(), [](char a, char b) {
               return SDL_tolower(static_cast<unsigned char>(a)) ==
                      SDL_tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

int hid_add_pad_mappings(const char* path, int limit, int* skipped) {
    if (skipped) *skipped = 0;
    if (!start()) return -1;
    // Read through one open file: only a regular file of a sane size, so that a FIFO or a
    // device in its place cannot hold the start-up or fill the memory. Opening does not wait for
    // a FIFO's writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    std::vector<char> text;
    bool readable =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MAX_MAPPING_FILE;
    if (readable) {
        text.resize(size_t(info.st_size));
        text.resize(read_descriptor_fully(fd, text.data(), text.size()));
    }
    close(fd);
    if (!readable) return -1;

    // SDL adds each mapping after a search through those it has, so the time grows with the
    // square of their number: only the first `limit` lines it would take go to it, and the
    // rest are counted.
    std::string taken;
    int lines = 0;
    const std::string_view all(text.data(), text.size());
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (!for_this_platform(line)) continue;
        if (lines++ >= limit) continue;
        taken.append(line);
        taken.push_back('\n');
    }
    if (skipped) *skipped = std::max(0, lines - limit);
    if (taken.empty()) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(taken.data(), int(taken.size()));
    if (!rw) return -1;
    const int added = SDL_GameControllerAddMappingsFromRW(rw, 1);
    return added < 0 ? -1 : added;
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
    if (SDL_GameController* pad = find_controller(device))
        SDL_GameControllerClose(pad);
    else if (SDL_Joystick* joystick = find(device))
        SDL_JoystickClose(joystick);
}

void hid_shutdown() {
    if (!started) return;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    listed.clear();
    started = false;
}

namespace {

// The pad number is the virtual joystick's instance id + 1; we keep one handle open on it so
// that its values can be set.
SDL_Joystick* virtual_pad(int pad) {
    return pad > 0 ? SDL_JoystickFromInstanceID(pad - 1) : nullptr;
}

}  // namespace

int hid_attach_virtual_pad(int axes, int buttons, int hats, bool controller) {
    if (!start()) return 0;
    const int index = SDL_JoystickAttachVirtual(
        controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons,
        hats);
    if (index < 0) return 0;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        SDL_JoystickDetachVirtual(index);
        return 0;
    }
    return SDL_JoystickInstanceID(joystick) + 1;
}

std::string hid_virtual_pad_guid(int pad) {
    SDL_Joystick* joystick = virtual_pad(pad);
    if (!joystick) return {};
    // Mapping lines name a device without the checksum of its name (bytes 2 and 3).
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(joystick);
    guid.data[2] = guid.data[3] = 0;
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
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

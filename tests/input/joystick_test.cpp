#include "input/joystick.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/joystick_rules.h"
#include "platform/joystick.h"

namespace {

TEST(JoystickRules, HalvesOfTheRange) {
    struct Case {
        int32_t value, min, max;
        int direction;
    };
    const Case cases[] = {
        {-127, -127, 127, -1},
        {-63, -127, 127, -1},
        {-62, -127, 127, 0},
        {0, -127, 127, 0},
        {62, -127, 127, 0},
        {63, -127, 127, 1},
        {127, -127, 127, 1},
        {-16384, -32768, 32767, -1},
        {-16383, -32768, 32767, 0},
        {16382, -32768, 32767, 0},
        {16383, -32768, 32767, 1},
        {127, 0, 255, 1},
        {0, 0, 255, -1},
        {0, 0, 0, 0},  // a device without that axis does not steer
    };
    for (const Case& c : cases)
        EXPECT_EQ(axis_direction(c.value, c.min, c.max), c.direction)
            << c.value << " in " << c.min << ".." << c.max;
}

TEST(JoystickRules, OnlyGenericDesktopDevicesThatAreNoMouseOrKeyboard) {
    EXPECT_TRUE(is_joystick_device(HID_PAGE_GENERIC_DESKTOP, HID_USAGE_JOYSTICK));
    EXPECT_TRUE(is_joystick_device(HID_PAGE_GENERIC_DESKTOP, HID_USAGE_GAMEPAD));
    EXPECT_FALSE(is_joystick_device(HID_PAGE_GENERIC_DESKTOP, HID_USAGE_MOUSE));
    EXPECT_FALSE(is_joystick_device(HID_PAGE_GENERIC_DESKTOP, HID_USAGE_KEYBOARD));
    EXPECT_FALSE(is_joystick_device(12, 1));  // consumer controls
}

TEST(JoystickRules, ElementsLastOfAUsageWinsAndHatOverridesStick) {
    JoystickState s{};
    s.device = 1;
    const std::vector<HidElement> elements = {
        {1, HID_USAGE_X, -127, 127, -100},
        {1, HID_USAGE_Y, -127, 127, 0},
        {9, 3, 0, 1, 1},
        {1, HID_USAGE_X, -127, 127, 90},  // a second X element comes last and wins
        {9, 40, 0, 1, 1},                 // beyond button 32: ignored
        {1, 0x32, -127, 127, -127},       // Z: ignored
        {1, HID_USAGE_HAT_SWITCH, 0, 7, HID_HAT_RELEASED},
    };
    apply_joystick_elements(s, elements);
    EXPECT_EQ(s.x, 90);
    EXPECT_EQ(axis_direction(s.x, s.xMin, s.xMax), 1);
    EXPECT_EQ(axis_direction(s.y, s.yMin, s.yMax), 0);
    EXPECT_EQ(s.buttons[2], 1);

    // A raw value above the maximum of a signed range is negative.
    const std::vector<HidElement> raw = {{1, HID_USAGE_X, -127, 127, 200}};
    apply_joystick_elements(s, raw);
    EXPECT_EQ(s.x, 200 - 127 - 127 - 1);

    // Hat down-left wins over a stick held right and centred.
    const std::vector<HidElement> hat = {{1, HID_USAGE_X, -127, 127, 127},
                                         {1, HID_USAGE_Y, -127, 127, 0},
                                         {1, HID_USAGE_HAT_SWITCH, 0, 7, 5}};
    apply_joystick_elements(s, hat);
    EXPECT_EQ(axis_direction(s.x, s.xMin, s.xMax), -1);
    EXPECT_EQ(axis_direction(s.y, s.yMin, s.yMax), 1);

    // A D-pad on a device without a stick steers too.
    JoystickState pad{};
    const std::vector<HidElement> up = {{1, HID_USAGE_HAT_SWITCH, 0, 7, 0}};
    apply_joystick_elements(pad, up);
    EXPECT_EQ(axis_direction(pad.x, pad.xMin, pad.xMax), 0);
    EXPECT_EQ(axis_direction(pad.y, pad.yMin, pad.yMax), -1);
}

TEST(JoystickRules, AMappedPadsStickDpadAndButtons) {
    struct Case {
        int32_t leftX, leftY;
        bool up, down, left, right;
        int dx, dy;
    };
    const Case cases[] = {
        {0, 0, false, false, false, false, 0, 0},
        {-32768, 32767, false, false, false, false, -1, 1},
        {16383, -16384, false, false, false, false, 1, -1},
        {16382, -16383, false, false, false, false, 0, 0},
        {32767, 32767, true, false, true, false, -1, -1},  // the D-pad wins on both axes
        {32767, 32767, false, false, true, false, -1, 0},  // one direction centres the other
        {-32768, -32768, false, true, false, false, 0, 1},
        {0, 0, true, true, true, true, -1, -1},  // opposite directions at once: up and left
    };
    for (const Case& c : cases) {
        JoystickState s{};
        PadControls pad{};
        pad.leftX = c.leftX;
        pad.leftY = c.leftY;
        pad.up = c.up;
        pad.down = c.down;
        pad.left = c.left;
        pad.right = c.right;
        apply_pad_controls(s, pad);
        EXPECT_EQ(axis_direction(s.x, s.xMin, s.xMax), c.dx) << c.leftX << " " << c.left;
        EXPECT_EQ(axis_direction(s.y, s.yMin, s.yMax), c.dy) << c.leftY << " " << c.up;
    }
    JoystickState s{};
    s.buttons[25] = 1;  // left from a raw reading
    PadControls pad{};
    pad.buttons[PAD_BUTTON_A] = 1;
    pad.buttons[PAD_BUTTON_START] = 1;
    apply_pad_controls(s, pad);
    EXPECT_EQ(s.buttons[0], 1);
    EXPECT_EQ(s.buttons[1], 0);
    EXPECT_EQ(s.buttons[6], 1);
    EXPECT_EQ(s.buttons[25], 0);
}

// SDL's virtual joysticks stand in for real pads.
class VirtualPad : public ::testing::Test {
protected:
    void TearDown() override {
        for (int p : pads_) hid_detach_virtual_pad(p);
        end_joysticks();
    }
    int attach(int axes, int buttons, int hats, bool controller = false) {
        const int p = hid_attach_virtual_pad(axes, buttons, hats, controller);
        if (p) pads_.push_back(p);
        return p;
    }
    std::vector<int> pads_;
};

TEST_F(VirtualPad, NoPadMeansNoJoystick) {
    EXPECT_EQ(examine_joysticks(), 0);
    EXPECT_EQ(read_joystick(0), 0);
    EXPECT_EQ(joystick_x(0), 0);
    EXPECT_EQ(joystick_y(0), 0);
    EXPECT_EQ(joystick_button(0, 1), 0);
}

TEST_F(VirtualPad, StickButtonsAndDpadThroughSdl) {
    const int pad = attach(2, 4, 1);
    ASSERT_NE(pad, 0);
    ASSERT_EQ(examine_joysticks(), 1);
    EXPECT_EQ(joystick_x(0), 0) << "nothing read yet";

    struct Case {
        int32_t x, y;
        int dx, dy;
    };
    const Case sticks[] = {{-32768, 0, -1, 0},   {-16384, 0, -1, 0},     {-16383, 0, 0, 0},
                           {16383, 32767, 1, 1}, {16382, -16384, 0, -1}, {32767, -32768, 1, -1}};
    for (const Case& c : sticks) {
        hid_set_virtual_axis(pad, 0, c.x);
        hid_set_virtual_axis(pad, 1, c.y);
        ASSERT_EQ(read_joystick(0), 1);
        EXPECT_EQ(joystick_x(0), c.dx) << c.x;
        EXPECT_EQ(joystick_y(0), c.dy) << c.y;
    }

    hid_set_virtual_button(pad, 2, 1);  // SDL button 2 is button 3
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_button(0, 3), 1);
    EXPECT_EQ(joystick_button(0, 1), 0);
    EXPECT_EQ(joystick_button(0, 0), 0);
    EXPECT_EQ(joystick_button(0, 33), 0);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_button(0, 3), 1) << "stays pressed until a reading sees it released";
    hid_set_virtual_button(pad, 2, 0);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_button(0, 3), 0);

    // The D-pad wins over the stick while pressed.
    hid_set_virtual_axis(pad, 0, 32767);
    hid_set_virtual_axis(pad, 1, 0);
    hid_set_virtual_hat(pad, 0, 6);  // left
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_x(0), -1);
    EXPECT_EQ(joystick_y(0), 0);
    hid_set_virtual_hat(pad, 0, -1);  // released: the stick steers again
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_x(0), 1);
}

// Pads with many axes (pressure-sensitive buttons, flight sticks) rest some of them at the
// bottom of their range; none of those may read as the X or Y axis or as a pressed D-pad.
TEST_F(VirtualPad, ExtraAxesAtRestDoNotSteer) {
    const int pad = attach(16, 2, 0);
    ASSERT_NE(pad, 0);
    ASSERT_EQ(examine_joysticks(), 1);
    for (int axis = 2; axis < 16; ++axis) hid_set_virtual_axis(pad, axis, -32768);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_x(0), 0);
    EXPECT_EQ(joystick_y(0), 0);
}

TEST_F(VirtualPad, RenumberingIsStableAndUnpluggedPadsKeepTheirValues) {
    const int first = attach(2, 2, 0);
    const int second = attach(2, 2, 0);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_EQ(examine_joysticks(), 2);
    hid_set_virtual_axis(first, 0, -32768);
    hid_set_virtual_axis(second, 0, 32767);
    ASSERT_EQ(examine_joysticks(), 2);
    ASSERT_EQ(read_joystick(0), 1);
    ASSERT_EQ(read_joystick(1), 1);
    EXPECT_EQ(joystick_x(0), -1);
    EXPECT_EQ(joystick_x(1), 1);
    EXPECT_EQ(read_joystick(2), 0);

    hid_detach_virtual_pad(second);
    pads_.pop_back();
    EXPECT_EQ(read_joystick(1), 0);
    EXPECT_EQ(joystick_x(1), 1) << "the last values stay";
    EXPECT_EQ(examine_joysticks(), 1);
}

TEST_F(VirtualPad, AMappedPadIsReadByItsNamedControls) {
    const int pad = attach(6, 15, 0, true);
    ASSERT_NE(pad, 0);
    ASSERT_EQ(examine_joysticks(), 1);
    hid_set_virtual_button(pad, 12, 1);  // D-pad down, one of the buttons SDL maps it to
    hid_set_virtual_button(pad, 1, 1);   // B
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_x(0), 0);
    EXPECT_EQ(joystick_y(0), 1);
    EXPECT_EQ(joystick_button(0, 1), 0);
    EXPECT_EQ(joystick_button(0, 2), 1);
    EXPECT_EQ(joystick_button(0, 13), 1) << "the D-pad buttons keep their numbers";

    // Start: reported once after it was seen pressed and let go.
    hid_set_virtual_button(pad, 6, 1);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_start_released(0), 0);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_start_released(0), 0) << "still held";
    hid_set_virtual_button(pad, 6, 0);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_start_released(0), 1);
    EXPECT_EQ(joystick_start_released(0), 0);
    EXPECT_EQ(joystick_start_released(1), 0);
}

TEST_F(VirtualPad, AttachedAndRemovedPadsAreFollowed) {
    EXPECT_EQ(examine_joysticks(), 0);
    EXPECT_EQ(update_joysticks(), 0);
    const int first = attach(2, 2, 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(update_joysticks(), 1) << "a pad plugged in is found by the next update";
    hid_set_virtual_axis(first, 0, -32768);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_x(0), -1);
    EXPECT_EQ(update_joysticks(), 1) << "nothing changed";
    EXPECT_EQ(joystick_x(0), -1) << "an update without changes keeps the reading";

    const int second = attach(6, 15, 0, true);
    ASSERT_NE(second, 0);
    EXPECT_EQ(update_joysticks(), 2);
    hid_detach_virtual_pad(first);
    pads_.erase(pads_.begin());
    EXPECT_EQ(update_joysticks(), 1);
    // The pad left is number 0 now, and it is the mapped one.
    hid_set_virtual_button(second, 14, 1);  // D-pad right
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_x(0), 1);
    hid_detach_virtual_pad(second);
    pads_.clear();
    EXPECT_EQ(update_joysticks(), 0);
    EXPECT_EQ(joystick_x(0), 0) << "a pulled pad steers no more";
    EXPECT_EQ(read_joystick(0), 0);
}

// A pad SDL does not know, mapped by a line of the player's file or of SDL_GAMECONTROLLERCONFIG:
// a pad that fires with its second and third buttons and has its D-pad on a hat.
class PadMappings : public VirtualPad {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sf-pad-mappings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        VirtualPad::TearDown();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        std::filesystem::remove_all(folder_);
    }
    // The mapping line for the GUID of the pads this test attaches.
    std::string mapping(const char* platform) {
        const int probe = hid_attach_virtual_pad(2, 12, 1);
        const std::string guid = hid_virtual_pad_guid(probe);
        hid_detach_virtual_pad(probe);
        end_joysticks();
        EXPECT_EQ(guid.size(), 32u);
        return guid + ",Test pad,a:b1,b:b2,x:b0,start:b9,dpup:h0.1,dpright:h0.2,dpdown:h0.4," +
               "dpleft:h0.8,leftx:a0,lefty:a1,platform:" + platform + ",";
    }
    std::string file(const std::string& text) {
        const std::string path = folder_ + "/gamecontrollerdb.txt";
        std::ofstream(path) << text;
        return path;
    }
    // Attaches the pad and checks it reads by the mapping: the hat steers, raw button 0 does
    // not fire, raw buttons 1 and 2 are A and B.
    void expect_mapped() {
        const int pad = attach(2, 12, 1);
        ASSERT_NE(pad, 0);
        ASSERT_EQ(examine_joysticks(), 1);
        hid_set_virtual_hat(pad, 0, 6);  // left
        hid_set_virtual_button(pad, 0, 1);
        ASSERT_EQ(read_joystick(0), 1);
        EXPECT_EQ(joystick_x(0), -1);
        EXPECT_EQ(joystick_button(0, 1), 0) << "raw button 0 fired";
        hid_set_virtual_button(pad, 0, 0);
        hid_set_virtual_button(pad, 2, 1);
        ASSERT_EQ(read_joystick(0), 1);
        EXPECT_EQ(joystick_button(0, 2), 1) << "raw button 2 is B";
    }
    std::string folder_;
};

TEST_F(PadMappings, ThePlayersFileMapsAPadSdlDoesNotKnow) {
    const std::string line = mapping("Linux");
    EXPECT_EQ(load_pad_mappings(file("# my pads\n" + line + "\n").c_str()), 1);
    expect_mapped();
}

// A file with more of this platform's mapping lines than are taken: the first MAX_PAD_MAPPINGS
// count, in file order, and the rest are skipped and counted. Comments, lines for other
// platforms and lines without a platform are no mappings and count for nothing.
TEST_F(PadMappings, OnlyTheFirstMappingsOfALongFileAreTaken) {
    const std::string line = mapping("Linux");
    auto others = [](int from, int count) {
        std::string text;
        char guid[40];
        for (int i = from; i < from + count; ++i) {
            std::snprintf(guid, sizeof guid, "05000000%024x", i);
            text += std::string(guid) + ",Other pad " + std::to_string(i) +
                    ",a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n";
        }
        return text;
    };
    const std::string noMappings = "# comment platform:Linux,\n" + mapping("Windows") + "\n" +
                                   "03000000aaaaaaaa0000bbbbbbbb0000,No platform,a:b0,\n";
    int skipped = -1;
    // The pad's own line is the first after the limit: skipped, the pad stays unmapped.
    EXPECT_EQ(
        load_pad_mappings(
            file(noMappings + others(0, MAX_PAD_MAPPINGS) + line + "\n" + others(9000, 20)).c_str(),
            &skipped),
        MAX_PAD_MAPPINGS);
    EXPECT_EQ(skipped, 21);
    {
        const int pad = attach(2, 12, 1);
        ASSERT_NE(pad, 0);
        ASSERT_EQ(examine_joysticks(), 1);
        hid_set_virtual_button(pad, 0, 1);
        ASSERT_EQ(read_joystick(0), 1);
        EXPECT_EQ(joystick_button(0, 1), 1) << "a mapping after the limit was taken";
        hid_detach_virtual_pad(pad);
        std::erase(pads_, pad);
        end_joysticks();
    }
    // The last line within the limit is taken.
    EXPECT_EQ(
        load_pad_mappings(
            file(others(20000, MAX_PAD_MAPPINGS - 1) + line + "\n" + noMappings).c_str(), &skipped),
        MAX_PAD_MAPPINGS);
    EXPECT_EQ(skipped, 0);
    expect_mapped();
}

TEST_F(PadMappings, SdlReadsItsEnvironmentVariableItself) {
    const std::string line = mapping("Linux");
    setenv("SDL_GAMECONTROLLERCONFIG", line.c_str(), 1);
    expect_mapped();
}

TEST_F(PadMappings, FilesThatAreNoMappingsChangeNothing) {
    const std::string other = mapping("Windows");
    EXPECT_EQ(load_pad_mappings(file(other + "\n").c_str()), 0) << "another platform's line";
    EXPECT_EQ(load_pad_mappings((folder_ + "/missing.txt").c_str()), -1);
    EXPECT_EQ(load_pad_mappings(folder_.c_str()), -1) << "a folder";
    const std::string fifo = folder_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A writer holds the FIFO open without writing for three seconds: a reader that waited
    // for the end of the "file" would get an empty one late instead of the refusal.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = open(fifo.c_str(), O_WRONLY);
        sleep(3);
        _exit(fd >= 0 ? 0 : 1);
    }
    EXPECT_EQ(load_pad_mappings(fifo.c_str()), -1) << "a FIFO";
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    {
        std::ofstream big(folder_ + "/big.txt");
        const std::string chunk(1 << 20, '#');
        for (int i = 0; i < 5; ++i) big << chunk;
    }
    EXPECT_EQ(load_pad_mappings((folder_ + "/big.txt").c_str()), -1) << "over 4 MiB";
    // The pad is still unknown: raw rules, raw button 0 is button 1.
    const int pad = attach(2, 12, 1);
    ASSERT_NE(pad, 0);
    ASSERT_EQ(examine_joysticks(), 1);
    hid_set_virtual_button(pad, 0, 1);
    ASSERT_EQ(read_joystick(0), 1);
    EXPECT_EQ(joystick_button(0, 1), 1);
}

}  // namespace

#include "input/joystick.h"

#include <gtest/gtest.h>

#include <vector>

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

// SDL's virtual joysticks stand in for real pads.
class VirtualPad : public ::testing::Test {
protected:
    void TearDown() override {
        for (int p : pads_) hid_detach_virtual_pad(p);
        end_joysticks();
    }
    int attach(int axes, int buttons, int hats) {
        const int p = hid_attach_virtual_pad(axes, buttons, hats);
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

}  // namespace

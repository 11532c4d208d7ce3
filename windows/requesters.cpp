/*
 * Turns the game's colour and message requests into platform dialogs and converts the results
 * back. Colour components are widened for the picker and narrowed afterwards, while the message
 * flags choose both the buttons and the answer that closing the box stands for.
 */
#include "windows/requesters.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/colour_picker.h"
#include "platform/dialogs.h"
#include "platform/video.h"

int colour_requester(int colour) {
    // The picker speaks 16-bit components: 8-bit c travels as c * 256.
    uint16_t red = 65280, green = 65280, blue = 65280;
    if (colour != -1) {
        red = uint16_t((colour & 255) * 256);
        green = uint16_t(((colour >> 8) & 255) * 256);
        blue = uint16_t(((colour >> 16) & 255) * 256);
    }
    if (!pick_colour("Choose a colour", &red, &green, &blue)) return -1;
    // The high byte of each component is the 8-bit value: 128 travels as 32768 and comes back as
    // 128.
    return (red >> 8) + (green >> 8) * 256 + (blue >> 8) * 65536;
}

int message_requester(std::string_view title, std::string_view text, int flags) {
    std::vector<DialogButton> buttons;
    int closed = ANSWER_NO;
    if (flags & REQUEST_YES_NO) {
        buttons = {{"Yes", ANSWER_OK, true, false}, {"No", ANSWER_NO, false, false}};
    } else if (flags & REQUEST_YES_NO_CANCEL) {
        buttons = {{"Yes", ANSWER_OK, true, false},
                   {"No", ANSWER_NO, false, true},
                   {"Cancel", ANSWER_CANCEL, false, false}};
    } else {
        buttons = {{"OK", ANSWER_OK, true, true}};
        closed = ANSWER_OK;
    }
    const std::string utf8Title = latin1_to_utf8(std::string(title));
    const std::string utf8Text = latin1_to_utf8(std::string(text));
    const int pressed = show_message_box(utf8Title, utf8Text, buttons);
    // Both special results are handled first, because whatever remains is returned unchanged as
    // the pressed button's answer code.
    if (pressed == DIALOG_FAILED) return 0;
    if (pressed == DIALOG_CLOSED) return closed;
    return pressed;
}

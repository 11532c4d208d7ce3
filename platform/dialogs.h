// The desktop's message box (SDL_ShowMessageBox): a title, a text and a row of buttons from left
// to right, run modally until one is pressed. Texts are UTF-8. Works before any window or
// screen exists.
#pragma once

#include <string>
#include <vector>

struct DialogButton {
    std::string label;
    int id;              // reported when this button is pressed
    bool returnDefault;  // pressed by Return
    bool escapeDefault;  // pressed by Escape
};

inline constexpr int DIALOG_CLOSED = -1;  // closed without a button (the window's close box)
inline constexpr int DIALOG_FAILED = -2;  // the box could not be shown

// Shows the box and waits; the pressed button's id, DIALOG_CLOSED or DIALOG_FAILED.
int show_message_box(const std::string& title, const std::string& text,
                     const std::vector<DialogButton>& buttons);

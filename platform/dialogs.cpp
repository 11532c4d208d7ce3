/*
 * Translates a list of buttons into SDL's message box structures, shows the box and reduces the
 * outcome to a button id or one of two negative codes.
 */
#include "platform/dialogs.h"

#include <SDL2/SDL.h>

int show_message_box(const std::string& title, const std::string& text,
                     const std::vector<DialogButton>& buttons) {
    std::vector<SDL_MessageBoxButtonData> data;
    data.reserve(buttons.size());
    for (const DialogButton& b : buttons) {
        Uint32 flags = 0;
        if (b.returnDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.escapeDefault) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // Only the label's pointer is stored, so the caller's buttons must stay unchanged until
        // the box closes.
        data.push_back({flags, b.id, b.label.c_str()});
    }
    // A calm grey scheme with light buttons, the same on every desktop.
    const SDL_MessageBoxColorScheme colours = {{
        {236, 236, 232},  // background
        {20, 20, 20},     // text
        {120, 120, 116},  // button border
        {250, 250, 246},  // button background
        {200, 220, 255},  // button under the mouse
    }};
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    box.colorScheme = &colours;
    int pressed = DIALOG_CLOSED;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return DIALOG_FAILED;
    // Any negative result reads as closed, so button ids must be 0 or more to be told apart from
    // it.
    return pressed < 0 ? DIALOG_CLOSED : pressed;
}

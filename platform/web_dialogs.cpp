// The browser's form of the message box: the page shows the title and the text in a plain box
// of its own over the game and the program goes on at once, as a box whose first button was
// pressed (a page cannot wait for a click inside one frame callback).
#include <string>

#include "platform/dialogs.h"

extern "C" {
// From platform/web/page_library.js.
void sf_page_show_message(const char* title, const char* text);
}

int show_message_box(const std::string& title, const std::string& text,
                     const std::vector<DialogButton>& buttons) {
    sf_page_show_message(title.c_str(), text.c_str());
    if (buttons.empty()) return DIALOG_CLOSED;
    for (const DialogButton& b : buttons)
        if (b.returnDefault) return b.id;
    return buttons.front().id;
}

// The centre message box: short texts (hints of the level, encouragements, toggles, the
// game-over result, the retry prompt) typed out one character at a time with "type", in a
// framed white box that grows with the revealed text, two thirds down the screen. A message
// stays at least 1000 ms + 150 ms per character and never goes before it is fully typed; a new
// message replaces the old one at once and starts again at its first character.
#pragma once

#include <array>
#include <string_view>

// The twelve lines the throwers the world adds may say, in their fixed order.
extern const std::array<std::string_view, 12> ENCOURAGEMENTS;

// Fills game.encouragements and lets the world's lines reach the message box. Start-up.
void init_messages();

// Shows a text from its first character on, with "pop".
void show_message(std::string_view text);

// Once per world step: the typewriter reveals one more character with one chance in four; the
// message is emptied once its time is up and it is fully shown.
void update_message();

// After the transformed-sprite pass: draws the box with the revealed part of the text, while
// there is a message.
void draw_message();

// The box and the revealed text on the current canvas (the part of draw_message that draws).
void draw_message_box();

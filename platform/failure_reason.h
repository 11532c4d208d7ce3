// The reason a library gave for the latest failed platform call: SDL's error text, libpng's
// message, vorbisfile's error in words. It only adds to what the game reports on standard
// error; the game's own messages and every return value stay as they are.
#pragma once

#include <string_view>

// Keeps "<library>: <reason>" as the latest reason; an empty reason keeps the library's name
// alone. Safe from any thread but the audio callback's.
void note_failure_reason(std::string_view library, std::string_view reason);
// Keeps SDL's own error text (SDL_GetError) as the latest reason.
void note_sdl_failure();
// The reason is read and forgotten through system/failure.h, which this layer implements.

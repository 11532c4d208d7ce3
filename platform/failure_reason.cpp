#include "platform/failure_reason.h"

#include <SDL2/SDL.h>

#include <mutex>

#include "system/failure.h"

namespace {

// A stream's decoder may fail on its refill thread while the main thread reads the reason.
std::mutex guard;
std::string latest;

}  // namespace

void note_failure_reason(std::string_view library, std::string_view reason) {
    const std::lock_guard<std::mutex> lock(guard);
    latest.assign(library);
    if (!reason.empty()) {
        latest += ": ";
        latest += reason;
    }
}

void note_sdl_failure() {
    const char* text = SDL_GetError();
    note_failure_reason("SDL", text ? text : "");
}

std::string platform_failure() {
    const std::lock_guard<std::mutex> lock(guard);
    return latest;
}

void forget_platform_failure() {
    const std::lock_guard<std::mutex> lock(guard);
    latest.clear();
}

#include "world/outlets.h"

#include "audio/sound.h"
#include "world/game_state.h"

namespace {

MessageSink messageSink = nullptr;

}  // namespace

void play_game_sound(int handle) {
    if (game.soundOn == 1 && handle != 0) play_sound(handle);
}

void set_message_sink(MessageSink sink) {
    messageSink = sink;
}

void say_message(std::string_view text) {
    if (messageSink) messageSink(text);
}

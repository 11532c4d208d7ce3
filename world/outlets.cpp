/*
 * Guards each sound and message call, so world code can call freely whether or not audio or a
 * message box is present.
 */
#include "world/outlets.h"

#include "audio/audio_startup.h"
#include "audio/sound.h"
#include "world/game_state.h"

namespace {

MessageSink messageSink = nullptr;

}  // namespace

void play_game_sound(int handle) {
    if (game.soundOn == 1 && handle != 0) play_sound(handle);
}

void start_music() {
    if (game.audioAvailable != 1) return;
    play_sound(MUSIC_SOUND);
    // Called from update_world, this is still the previous frame's clock reading.
    game.musicStartTime = game.now;
}

void stop_music() {
    if (game.audioAvailable == 1 && sound_exists(MUSIC_SOUND)) stop_sound(MUSIC_SOUND);
}

void set_message_sink(MessageSink sink) {
    messageSink = sink;
}

void say_message(std::string_view text) {
    if (messageSink) messageSink(text);
}

#include "audio/audio_startup.h"

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "system/files.h"

namespace {

constexpr const char* EOG_PATH = "./hearm/eog.ogg";
constexpr const char* THEME_PATH = "./hearm/theme.ogg";

// A file with at least one byte; a folder of that name is no music, whatever its size.
bool has_content(const char* path) {
    return file_size(path) > 0;
}

}  // namespace

const char* choose_music_path() {
    return has_content(EOG_PATH) ? EOG_PATH : THEME_PATH;
}

AudioStart start_audio() {
    AudioStart result{0, 0, 0, MUSIC_LENGTH_THEME, 0};
    if (!init_sound()) return result;
    result.audioAvailable = 1;
    enable_ogg_decoder();
    result.soundOn = 1;
    result.musicOn = 1;
    const char* music = choose_music_path();
    if (music == EOG_PATH) result.musicLength = MUSIC_LENGTH_EOG;
    result.musicLoaded = load_sound(MUSIC_SOUND, music, SOUND_STREAM) != 0 ? 1 : 0;
    return result;
}

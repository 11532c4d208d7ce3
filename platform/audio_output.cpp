#include "platform/audio_output.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>

#include "platform/failure_reason.h"

namespace {

#ifdef __EMSCRIPTEN__
// The browser's sound is Web Audio: there is no ALSA to quieten, and the program, linked
// without dynamic loading, would abort on a dlopen.
void quiet_alsa_library() {}
#else
// libasound's error hook, as <alsa/error.h> declares it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Whether SDL may try ALSA: no driver named, or ALSA among those named.
bool alsa_may_be_tried() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || *driver == '\0') return true;
    for (const char* at = driver; *at != '\0'; ++at)
        if (strncasecmp(at, "alsa", 4) == 0) return true;
    return false;
}

// The ALSA library writes every failed step of a device search straight to standard error
// (eight lines when a machine has no sound card), on top of the one line the game prints with
// SDL's reason. Its hook is replaced by one that keeps quiet before SDL loads it; the library
// stays loaded, so SDL's own load finds the same library with the hook in place.
void quiet_alsa_library() {
    static bool done = false;
    if (done || !alsa_may_be_tried()) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;  // no ALSA on this machine, so nothing to quieten
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(ignore_alsa_error);
}
#endif

struct Output {
    SDL_AudioDeviceID device = 0;
    int bufferBytes = 0;
    AudioRenderFn render = nullptr;
    void* context = nullptr;
};

Output output;

void sdl_callback(void* userdata, Uint8* stream, int len) {
    auto* out = static_cast<Output*>(userdata);
    out->render(out->context, stream, len);
}

}  // namespace

int audio_output_open(AudioRenderFn render, void* context) {
    if (output.device != 0 || render == nullptr) return 0;
    quiet_alsa_library();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        note_sdl_failure();
        return 0;
    }

    output.render = render;
    output.context = context;

    SDL_AudioSpec want{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = AUDIO_CHANNELS;
    want.samples = 1024;
    want.callback = sdl_callback;
    want.userdata = &output;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device really wants, so the callback
    // always sees the output format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        note_sdl_failure();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        output = Output{};
        return 0;
    }
    output.device = device;
    output.bufferBytes = int(have.size);
    SDL_PauseAudioDevice(device, 0);
    return 1;
}

void audio_output_close() {
    if (output.device == 0) return;
    SDL_PauseAudioDevice(output.device, 1);
    SDL_CloseAudioDevice(output.device);  // waits for the audio thread to end
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output = Output{};
}

int audio_output_is_open() {
    return output.device != 0;
}

int audio_output_buffer_bytes() {
    return output.bufferBytes;
}

void audio_output_lock() {
    if (output.device != 0) SDL_LockAudioDevice(output.device);
}

void audio_output_unlock() {
    if (output.device != 0) SDL_UnlockAudioDevice(output.device);
}

void audio_output_hold(int hold) {
    if (output.device != 0) SDL_PauseAudioDevice(output.device, hold ? 1 : 0);
}

void audio_output_reference_mix(uint8_t* destination, const uint8_t* source, int byteCount,
                                int volume) {
    SDL_MixAudioFormat(destination, source, AUDIO_S16LSB, Uint32(byteCount), volume);
}

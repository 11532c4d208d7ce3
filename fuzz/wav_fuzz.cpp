// A sound effect loaded from WAV bytes in memory: the RIFF chunk walk, the "fmt " and "data"
// chunks at any offset and of any declared size. Every sample of a loaded sound is then mixed
// as a voice would mix it, so a sound that claims more bytes than it holds is seen.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The sound system needs an output; SDL's dummy driver plays nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (init_sound() == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    const int sound = load_sound_from_memory(NEW_OBJECT, data, static_cast<int>(size));
    if (sound == 0) return 0;
    const SoundEffect* effect = find_sound(sound);
    if (effect == nullptr || effect->data == nullptr || effect->size < 0 ||
        static_cast<size_t>(effect->size) > size)
        std::abort();
    std::vector<uint8_t> out(8192);
    for (int at = 0; at < effect->size; at += 4096) {
        const int n = std::min(4096, effect->size - at);
        if (effect->mono)
            mix_samples_mono(out.data(), effect->data + at, 2 * n, 128);
        else
            mix_samples(out.data(), effect->data + at, n, 128);
    }
    free_sound(sound);
    return 0;
}

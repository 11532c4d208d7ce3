#include "audio/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/mixer.h"
#include "audio/music_stream.h"
#include "audio/sound_decoder.h"
#include "system/files.h"

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

uint32_t read_u32le(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum class Wav { NotRiff, Refused, Found };

// Finds the samples of a RIFF WAV: "fmt " must be the chunk at offset 12, and the samples are
// the first "data" chunk after it. Chunks follow each other with no alignment byte. Nothing
// else of the header is read. Every chunk walked, and the samples, must lie within the bytes.
Wav find_wav_samples(const uint8_t* bytes, size_t length, size_t* offset, size_t* size) {
    if (length < 4 || std::memcmp(bytes, "RIFF", 4) != 0) return Wav::NotRiff;
    size_t at = 12;
    if (length < at + 8 || std::memcmp(bytes + at, "fmt ", 4) != 0) return Wav::Refused;
    bool first = true;
    while (length - at >= 8) {
        size_t chunkSize = read_u32le(bytes + at + 4);
        size_t body = at + 8;
        if (chunkSize > length - body) return Wav::Refused;
        if (!first && std::memcmp(bytes + at, "data", 4) == 0) {
            if (chunkSize > size_t(INT32_MAX)) return Wav::Refused;
            *offset = body;
            *size = chunkSize;
            return Wav::Found;
        }
        first = false;
        at = body + chunkSize;
    }
    return Wav::Refused;
}

// Whether the samples are whole stereo frames whose left and right samples are the same.
bool channels_alike(const uint8_t* samples, size_t size) {
    if (size < 4 || size % 4 != 0) return false;
    for (size_t i = 0; i < size; i += 4)
        if (samples[i] != samples[i + 2] || samples[i + 1] != samples[i + 3]) return false;
    return true;
}

// Gives the number (or a new handle) the samples. Takes ownership of `data`.
int store_sound(ObjectId number, Block data, int32_t size, DecoderContext* decoder,
                bool mono = false) {
    ObjectId handle = 0;
    auto* s = obtain_as<SoundEffect>(sound_table(), number, &handle);
    if (!s) {
        if (decoder) decoder_close(decoder);
        return 0;
    }
    s->live = 1;
    s->size = size;
    s->volume = 100;
    s->mono = mono ? 1 : 0;
    s->data = data.release();
    s->decoder = decoder;
    return number == NEW_OBJECT ? handle : 1;
}

}  // namespace

const SoundEffect* find_sound(ObjectId number) {
    if (!sound_system_on()) return nullptr;
    return lookup_as<SoundEffect>(sound_table(), number);
}

int load_sound_from_memory(ObjectId number, const void* data, int length) {
    if (!sound_system_on() || !data || length <= 0 || number < NEW_OBJECT) return 0;
    collect_retired_memory();
    auto* bytes = static_cast<const uint8_t*>(data);

    size_t offset = 0, size = 0;
    switch (find_wav_samples(bytes, size_t(length), &offset, &size)) {
        case Wav::Refused:
            return 0;
        case Wav::Found: {
            const uint8_t* samples = bytes + offset;
            if (channels_alike(samples, size)) {
                // The left sample of each frame is all there is to keep.
                Block left(static_cast<uint8_t*>(std::malloc(size / 2)));
                if (!left) return 0;
                for (size_t i = 0; i < size / 4; ++i)
                    std::memcpy(left.get() + 2 * i, samples + 4 * i, 2);
                return store_sound(number, std::move(left), int32_t(size / 2), nullptr, true);
            }
            // The caller keeps its bytes: the sound gets a copy of the samples. An empty data
            // chunk still makes a sound (of one silent byte) so the number holds something.
            Block copy(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size, 1), 1)));
            if (!copy) return 0;
            std::memcpy(copy.get(), bytes + offset, size);
            return store_sound(number, std::move(copy), int32_t(size), nullptr);
        }
        case Wav::NotRiff:
            break;
    }

    DecoderContext* decoder = open_decoder_on_memory(bytes, length);
    if (!decoder) return 0;
    int64_t frames = decoder_frames(decoder);
    int64_t total = int64_t(decoder_channels(decoder)) * frames * 2;
    if (frames <= 0 || total <= 0 || total > INT32_MAX) {
        decoder_close(decoder);
        return 0;
    }
    Block decoded(static_cast<uint8_t*>(std::calloc(size_t(total), 1)));
    if (!decoded) {
        decoder_close(decoder);
        return 0;
    }
    // A stream that decodes to less than it announced keeps the silence at its end.
    decoder_read(decoder, decoded.get(), int(total), 0);
    decoder_close(decoder);
    return store_sound(number, std::move(decoded), int32_t(total), nullptr);
}

int load_sound(ObjectId number, const char* path, int flags) {
    if (!sound_system_on() || !path || number < NEW_OBJECT) return 0;
    collect_retired_memory();

    if (flags & SOUND_STREAM) {
        DecoderContext* decoder = open_decoder_on_file(path);
        if (!decoder) return 0;
        // The ring is made before the number is touched, so a failure leaves it as it was.
        Block ring(static_cast<uint8_t*>(std::calloc(STREAM_RING_BYTES, 1)));
        if (!ring) {
            decoder_close(decoder);
            return 0;
        }
        return store_sound(number, std::move(ring), STREAM_RING_BYTES, decoder);
    }

    // Only a file with content is read: a folder, a missing file, an empty one and a device
    // or pipe (which report no size) are refused before they are opened.
    const int64_t length = file_size(path);
    if (length <= 0 || length > INT32_MAX) return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file) return 0;
    size_t size = size_t(length);
    Block block(static_cast<uint8_t*>(std::malloc(size)));
    bool complete = block && std::fread(block.get(), 1, size, file) == size;
    std::fclose(file);
    if (!complete) return 0;
    return load_sound_from_memory(number, block.get(), int(size));
}

void stop_sound(ObjectId number, int voice) {
    if (!sound_system_on()) return;
    Voice* voices = voice_table();
    if (voice < 2) {
        for (int i = 0; i < VOICE_COUNT; ++i)
            if (voices[i].sound == number) end_voice(i);
        return;
    }
    int i = voice - 2;
    if (i < VOICE_COUNT && voices[i].sound == number) end_voice(i);
}

void sound_volume(ObjectId number, int volume, int voice) {
    auto* s = lookup_as<SoundEffect>(sound_table(), number);
    if (!sound_system_on() || !s || voice >= VOICE_COUNT + 2) return;
    volume = std::clamp(volume, 0, 100);
    s->volume = volume;
    Voice* voices = voice_table();
    for (int i = 0; i < VOICE_COUNT; ++i)
        if (voices[i].sound == number && (voice < 2 || i == voice - 2))
            voices[i].volume.store(volume, std::memory_order_relaxed);
}

int play_sound(ObjectId number, int flags, int volume) {
    auto* s = lookup_as<SoundEffect>(sound_table(), number);
    if (!sound_system_on() || !s) return 0;
    bool overlap = (flags & SOUND_OVERLAP) != 0;
    // A stream has one ring and one decoder, so it only ever plays on one voice.
    if (!overlap || s->decoder) stop_sound(number);

    Voice* voices = voice_table();
    int chosen = -1;
    for (int i = 0; i < VOICE_COUNT && chosen < 0; ++i)
        if (voice_remaining(voices[i]) == 0 && !voice_reserved(i)) chosen = i;
    if (chosen < 0) return 0;

    if (volume != -1) sound_volume(number, volume, overlap ? chosen + 2 : 0);
    Voice& v = voices[chosen];
    if (s->decoder) {
        if (!start_stream_voice(chosen, number, *s, flags, s->volume)) return 0;
    } else {
        v.sound = number;
        v.decoder = nullptr;
        voice_start(v, s->data, s->mono ? 2 * s->size : s->size, s->volume,
                    (flags & SOUND_LOOP) != 0, uint32_t(flags), s->mono != 0);
    }
    return overlap ? chosen + 2 : 1;
}

int sound_exists(ObjectId number) {
    if (!sound_system_on()) return 0;
    return is_live(sound_table(), number) ? 1 : 0;
}

void free_sound(ObjectId number) {
    auto* s = lookup_as<SoundEffect>(sound_table(), number);
    if (!sound_system_on() || !s) return;
    stop_sound(number);
    // Every voice of the sound is silent and its refill thread joined: the decoder is free to
    // close; the samples go once no buffer being mixed can still read them.
    if (s->decoder) decoder_close(s->decoder);
    retire_sample_memory(s->data);
    release(sound_table(), number);
    collect_retired_memory();
}

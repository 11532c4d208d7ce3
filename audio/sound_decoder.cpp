/*
 * Keeps one list of decoder records and picks among them by trial: an opener offers the data to
 * each in turn and stamps the accepted context with its decoder. The remaining calls dispatch
 * through that stamp, so they need a context from one of the openers. A null context gets a fixed
 * answer instead.
 */
#include "audio/sound_decoder.h"

#include <algorithm>
#include <vector>

namespace {

// Holds bare pointers, so a registered record must outlive every later open.
std::vector<const SoundDecoder*> decoders;  // in registration order

}  // namespace

void register_sound_decoder(const SoundDecoder* decoder) {
    if (!decoder || std::find(decoders.begin(), decoders.end(), decoder) != decoders.end()) return;
    decoders.push_back(decoder);
}

int sound_decoder_count() {
    return int(decoders.size());
}

DecoderContext* open_decoder_on_file(const char* path) {
    if (!path) return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    for (const SoundDecoder* d : decoders) {
        // A decoder that refused may have moved the read position; a file that cannot seek ends
        // the search and is closed below.
        if (std::fseek(file, 0, SEEK_SET) != 0) break;
        if (DecoderContext* context = d->open(file, nullptr, 0, 0)) {
            context->decoder = d;
            // From here the context owns the file, and the decoder's close must close it.
            context->file = file;
            return context;
        }
    }
    std::fclose(file);
    return nullptr;
}

DecoderContext* open_decoder_on_memory(const uint8_t* data, int length) {
    if (!data || length < 1) return nullptr;
    for (const SoundDecoder* d : decoders) {
        if (DecoderContext* context = d->open(nullptr, data, length, 0)) {
            context->decoder = d;
            context->file = nullptr;
            return context;
        }
    }
    return nullptr;
}

int decoder_read(DecoderContext* context, uint8_t* destination, int count, uint32_t flags) {
    if (!context || !destination || count <= 0) return 0;
    return context->decoder->read(context, destination, count, flags);
}

int decoder_rewind(DecoderContext* context) {
    // Null gives -1, since 0 would mean success.
    return context ? context->decoder->rewind(context) : -1;
}

int decoder_channels(DecoderContext* context) {
    return context ? context->decoder->channels(context) : 0;
}

int decoder_frames(DecoderContext* context) {
    return context ? context->decoder->frames(context) : -1;
}

int decoder_rate(DecoderContext* context) {
    return context ? context->decoder->rate(context) : 0;
}

void decoder_close(DecoderContext* context) {
    if (context) context->decoder->close(context);
}

// Sound decoders: records of seven operations that turn some compressed format into 16-bit
// signed little-endian samples, channels interleaved, at the stream's own rate. Decoders are
// tried in the order they were registered whenever a sound is opened, from a file or from
// memory; the first that accepts the data wins. Nothing converts rate or channels.
#pragma once

#include <cstdint>
#include <cstdio>

struct SoundDecoder;

// The common head of every decoder's context; a decoder's own context starts with it.
struct DecoderContext {
    const SoundDecoder* decoder;  // set by the opener
    FILE* file;                   // the file read, or null for memory; set by the opener
};

inline constexpr uint32_t DECODE_LOOP = 1;  // read flag: go on from the start at the end

struct SoundDecoder {
    // A new context, or null when the data is not this decoder's format. Either file is
    // non-null (positioned at its start), or memory and length describe the data; the memory
    // must stay valid while the context is open.
    DecoderContext* (*open)(FILE* file, const uint8_t* memory, int length, uint32_t flags);
    // Bytes written to destination, at most count. Returns less than count only at the end of
    // a stream that does not loop, or when the data keeps failing to decode.
    int (*read)(DecoderContext* context, uint8_t* destination, int count, uint32_t flags);
    int (*rewind)(DecoderContext* context);  // 0 on success
    int (*channels)(DecoderContext* context);
    // Length of the whole stream in sample frames; -1 when unknown or beyond 32 bits.
    int (*frames)(DecoderContext* context);
    int (*rate)(DecoderContext* context);
    // Ends the decoding, frees the context and closes its file.
    void (*close)(DecoderContext* context);
};

// Appends a decoder to the list (once; a second registration of the same record is ignored).
void register_sound_decoder(const SoundDecoder* decoder);
int sound_decoder_count();

// Opens the file and offers it to each decoder from its start. Null when the file cannot be
// opened or no decoder accepts it (the file is then closed again).
DecoderContext* open_decoder_on_file(const char* path);
// Offers the bytes to each decoder. Null when length < 1 or no decoder accepts them.
DecoderContext* open_decoder_on_memory(const uint8_t* data, int length);

int decoder_read(DecoderContext* context, uint8_t* destination, int count, uint32_t flags);
int decoder_rewind(DecoderContext* context);
int decoder_channels(DecoderContext* context);
int decoder_frames(DecoderContext* context);
int decoder_rate(DecoderContext* context);
void decoder_close(DecoderContext* context);

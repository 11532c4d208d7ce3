#include "audio/ogg_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/vorbis.h"

namespace {

// Reads that keep failing in a row, with no sample decoded in between, before read gives up.
constexpr int MAX_FAILED_READS = 256;
// Largest piece asked of the library at once.
constexpr int READ_PIECE = 4096;

// The bytes of a stream held in memory; the memory belongs to the caller.
struct MemorySource {
    const uint8_t* base;
    size_t position;
    size_t length;
};

struct OggContext {
    DecoderContext head;  // must stay first
    VorbisStream* stream;
    int channels;
    int frames;
    int rate;
    MemorySource memory;
};

size_t memory_read(void* destination, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    if (size == 0 || m->position >= m->length) return 0;
    size_t whole = std::min(count, (m->length - m->position) / size);
    std::memcpy(destination, m->base + m->position, whole * size);
    m->position += whole * size;
    return whole;
}

// The position stays within the data: a seek before the start or past the end is refused.
int memory_seek(void* source, int64_t offset, int origin) {
    auto* m = static_cast<MemorySource*>(source);
    int64_t from;
    switch (origin) {
        case SEEK_SET:
            from = 0;
            break;
        case SEEK_CUR:
            from = int64_t(m->position);
            break;
        case SEEK_END:
            from = int64_t(m->length);
            break;
        default:
            return -1;
    }
    if ((offset > 0 && from > INT64_MAX - offset)) return -1;
    int64_t target = from + offset;
    if (target < 0 || target > int64_t(m->length)) return -1;
    m->position = size_t(target);
    return 0;
}

int memory_close(void* source) {
    static_cast<MemorySource*>(source)->position = 0;
    return 0;
}

long memory_tell(void* source) {
    return long(static_cast<MemorySource*>(source)->position);
}

constexpr VorbisSource MEMORY_CALLBACKS{memory_read, memory_seek, memory_close, memory_tell};

OggContext* ogg(DecoderContext* context) {
    return reinterpret_cast<OggContext*>(context);
}

DecoderContext* ogg_open(FILE* file, const uint8_t* memory, int length, uint32_t) {
    auto* c = new (std::nothrow) OggContext{};
    if (!c) return nullptr;
    if (file) {
        c->stream = vorbis_open_file(file);
    } else if (memory && length > 0) {
        c->memory = {memory, 0, size_t(length)};
        c->stream = vorbis_open_source(&c->memory, MEMORY_CALLBACKS);
    }
    if (!c->stream) {
        delete c;
        return nullptr;
    }
    c->channels = vorbis_channels(c->stream);
    c->rate = vorbis_rate(c->stream);
    int64_t total = vorbis_total_frames(c->stream);
    c->frames = (total < 0 || total > INT32_MAX) ? -1 : int(total);
    return &c->head;
}

int ogg_read(DecoderContext* context, uint8_t* destination, int count, uint32_t flags) {
    OggContext* c = ogg(context);
    int n = 0;
    int failures = 0;
    bool decodedSinceRewind = true;
    while (n < count) {
        int r = vorbis_read(c->stream, destination + n, std::min(READ_PIECE, count - n));
        if (r > 0) {
            n += r;
            failures = 0;
            decodedSinceRewind = true;
        } else if (r == 0) {
            // End of the stream. A loop starts again, unless the stream gave nothing since the
            // last rewind (an empty stream would loop forever).
            if (!(flags & DECODE_LOOP) || !decodedSinceRewind) break;
            if (vorbis_rewind(c->stream) != 0) break;
            decodedSinceRewind = false;
        } else if (++failures >= MAX_FAILED_READS) {
            break;  // a hole or damage is skipped, but not forever
        }
    }
    return n;
}

int ogg_rewind(DecoderContext* context) {
    return vorbis_rewind(ogg(context)->stream);
}
int ogg_channels(DecoderContext* context) {
    return ogg(context)->channels;
}
int ogg_frames(DecoderContext* context) {
    return ogg(context)->frames;
}
int ogg_rate(DecoderContext* context) {
    return ogg(context)->rate;
}

void ogg_close(DecoderContext* context) {
    OggContext* c = ogg(context);
    vorbis_close(c->stream);  // closes a file stream too
    delete c;
}

constexpr SoundDecoder OGG_DECODER{ogg_open,   ogg_read, ogg_rewind, ogg_channels,
                                   ogg_frames, ogg_rate, ogg_close};

}  // namespace

int enable_ogg_decoder() {
    register_sound_decoder(&OGG_DECODER);
    return 1;
}

const SoundDecoder& ogg_decoder() {
    return OGG_DECODER;
}

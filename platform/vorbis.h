// Ogg Vorbis decoding through libvorbisfile, kept behind a small opaque handle. A stream is
// opened either on a stdio file (the library then owns and closes it) or on any byte source
// described by four callbacks, which is how the audio layer decodes from memory. Decoded
// samples are always 16-bit signed little-endian, channels interleaved, at the stream's rate.
#pragma once

#include <cstdint>
#include <cstdio>

struct VorbisStream;

// The byte source of a stream that is not a file. Same meaning as the C library's fread, fseek,
// fclose and ftell on an opaque source; seek returns 0 on success, -1 when it cannot seek.
struct VorbisSource {
    size_t (*read)(void* destination, size_t size, size_t count, void* source);
    int (*seek)(void* source, int64_t offset, int origin);
    int (*close)(void* source);
    long (*tell)(void* source);
};

// Null when the data is not an Ogg Vorbis stream. On success the stream owns `file` and closes
// it in vorbis_close; on failure the caller still owns it.
VorbisStream* vorbis_open_file(FILE* file);
VorbisStream* vorbis_open_source(void* source, const VorbisSource& callbacks);

// Stream information of the whole stream (every logical link together).
int vorbis_channels(VorbisStream* stream);
int vorbis_rate(VorbisStream* stream);
int64_t vorbis_total_frames(VorbisStream* stream);  // negative when unknown

// Decodes at most `byteCount` bytes. Positive: bytes written; 0: end of the stream; negative:
// a hole or damage in the data, after which decoding can go on.
int vorbis_read(VorbisStream* stream, uint8_t* destination, int byteCount);

// Back to the start of the stream; 0 on success.
int vorbis_rewind(VorbisStream* stream);

// Ends the decoding, frees the stream and closes its file or source.
void vorbis_close(VorbisStream* stream);

// A plain decode of a whole file with vorbisfile's own file opener, for comparison in
// benchmarks. Returns the number of bytes decoded, or -1 when the file cannot be opened.
int64_t vorbis_decode_file_plain(const char* path);

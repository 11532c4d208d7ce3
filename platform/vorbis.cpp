/*
 * Decodes Ogg Vorbis audio through libvorbisfile, from a C FILE or from a caller's own callbacks.
 * Both open functions return a heap object that vorbis_close ends; on failure they return null,
 * noting a reason when the library refused the data. The calls in between hand that object's
 * library state straight to vorbisfile, so they need a non-null stream. The last function works
 * apart from this, decoding a whole file by path on a local handle and returning only its size in
 * bytes.
 */
#include "platform/vorbis.h"

#include <vorbis/vorbisfile.h>

#include <new>
#include <vector>

#include "platform/failure_reason.h"

struct VorbisStream {
    OggVorbis_File file;
};

namespace {

// vorbisfile's error codes in words.
const char* vorbis_error_text(int code) {
    switch (code) {
        case OV_EREAD:
            return "the data could not be read";
        case OV_ENOTVORBIS:
            return "not Vorbis data";
        case OV_EVERSION:
            return "a Vorbis version it does not know";
        case OV_EBADHEADER:
            return "a damaged Vorbis header";
        case OV_EFAULT:
            return "an internal fault";
        default:
            return "the stream could not be opened";
    }
}

// vorbisfile's callback record takes its own signatures; these adapt a VorbisSource to it. The
// source pointer handed to the library points at this pair, which lives in the stream.
struct SourceBinding {
    void* source;
    VorbisSource callbacks;
};

size_t bound_read(void* ptr, size_t size, size_t count, void* datasource) {
    auto* b = static_cast<SourceBinding*>(datasource);
    return b->callbacks.read(ptr, size, count, b->source);
}

// A source without seek answers -1, which makes vorbisfile treat the stream as unseekable: it
// still plays forward, but the total length and rewinding fail.
int bound_seek(void* datasource, ogg_int64_t offset, int whence) {
    auto* b = static_cast<SourceBinding*>(datasource);
    return b->callbacks.seek ? b->callbacks.seek(b->source, offset, whence) : -1;
}

// ov_clear calls this, so the binding lives as long as the open stream and must not be freed
// elsewhere after a successful open.
int bound_close(void* datasource) {
    auto* b = static_cast<SourceBinding*>(datasource);
    int result = b->callbacks.close ? b->callbacks.close(b->source) : 0;
    delete b;
    return result;
}

long bound_tell(void* datasource) {
    auto* b = static_cast<SourceBinding*>(datasource);
    return b->callbacks.tell ? b->callbacks.tell(b->source) : -1;
}

}  // namespace

// After a null return the caller still owns the file; after success vorbis_close closes it too.
VorbisStream* vorbis_open_file(FILE* file) {
    if (!file) return nullptr;
    auto* stream = new (std::nothrow) VorbisStream{};
    if (!stream) return nullptr;
    // The library takes the file over only when it accepts the stream.
    if (const int code = ov_open(file, &stream->file, nullptr, 0); code < 0) {
        note_failure_reason("vorbisfile", vorbis_error_text(code));
        delete stream;
        return nullptr;
    }
    return stream;
}

VorbisStream* vorbis_open_source(void* source, const VorbisSource& callbacks) {
    if (!callbacks.read) return nullptr;
    auto* binding = new (std::nothrow) SourceBinding{source, callbacks};
    auto* stream = new (std::nothrow) VorbisStream{};
    // Deleting null does nothing, so one branch covers either allocation failing.
    if (!binding || !stream) {
        delete binding;
        delete stream;
        return nullptr;
    }
    ov_callbacks cb{bound_read, bound_seek, bound_close, bound_tell};
    if (const int code = ov_open_callbacks(binding, &stream->file, nullptr, 0, cb); code < 0) {
        note_failure_reason("vorbisfile", vorbis_error_text(code));
        // On failure the library does not call close: the binding is still ours.
        delete binding;
        delete stream;
        return nullptr;
    }
    return stream;
}

int vorbis_channels(VorbisStream* stream) {
    vorbis_info* info = ov_info(&stream->file, -1);
    return info ? info->channels : 0;
}

int vorbis_rate(VorbisStream* stream) {
    vorbis_info* info = ov_info(&stream->file, -1);
    return info ? int(info->rate) : 0;
}

// Counts samples per channel; negative when the stream cannot seek.
int64_t vorbis_total_frames(VorbisStream* stream) {
    return ov_pcm_total(&stream->file, -1);
}

// Returns the bytes written, often fewer than asked for, so filling a buffer takes repeated calls;
// 0 is the end and a negative value an error.
int vorbis_read(VorbisStream* stream, uint8_t* destination, int byteCount) {
    int bitstream = 0;
    return int(ov_read(&stream->file, reinterpret_cast<char*>(destination), byteCount,
                       0 /* little-endian */, 2 /* 16-bit words */, 1 /* signed */, &bitstream));
}

int vorbis_rewind(VorbisStream* stream) {
    return ov_raw_seek(&stream->file, 0) == 0 ? 0 : -1;
}

void vorbis_close(VorbisStream* stream) {
    if (!stream) return;
    ov_clear(&stream->file);
    delete stream;
}

int64_t vorbis_decode_file_plain(const char* path) {
    OggVorbis_File file;
    if (ov_fopen(path, &file) < 0) return -1;
    vorbis_info* info = ov_info(&file, -1);
    int64_t frames = ov_pcm_total(&file, -1);
    if (!info || frames < 0) {
        ov_clear(&file);
        return -1;
    }
    // Two bytes per sample: 1000 stereo frames need 1000 x 2 x 2 = 4000 bytes.
    std::vector<char> buffer(size_t(frames) * size_t(info->channels) * 2);
    size_t total = 0;
    int bitstream = 0;
    while (total < buffer.size()) {
        // Capping each request at the space left keeps the last read inside the buffer: with 9000
        // of 10000 bytes filled, it asks for 1000.
        size_t room = buffer.size() - total;
        long got = ov_read(&file, buffer.data() + total, room > 4096 ? 4096 : int(room), 0, 2, 1,
                           &bitstream);
        // An error ends the loop just as the end of data does, so the result may be less than the
        // buffer's size.
        if (got <= 0) break;
        total += size_t(got);
    }
    ov_clear(&file);
    return int64_t(total);
}

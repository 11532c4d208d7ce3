#include "platform/png_codec.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/failure_reason.h"

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t cursor = 0;
    int width = 0;
    int height = 0;
    int passes = 1;
    size_t rowBytes = 0;
};

namespace {

// Errors jump back to the setjmp of the running call, keeping libpng's words for the failure;
// warnings are not worth a word.
void on_error(png_structp png, png_const_charp message) {
    note_failure_reason("libpng", message ? message : "");
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > reader->length - reader->cursor) png_error(png, "read past the end of the data");
    std::memcpy(out, reader->data + reader->cursor, count);
    reader->cursor += count;
}

void destroy(PngReader* reader) {
    if (reader->png != nullptr) png_destroy_read_struct(&reader->png, &reader->info, nullptr);
    delete reader;
}

}  // namespace

PngReader* png_open(const uint8_t* data, size_t length, int maxSide, int64_t maxPixels, int* width,
                    int* height, int* depth) {
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    auto* reader = new PngReader;
    reader->data = data;
    reader->length = length;
    reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (reader->png == nullptr) {
        delete reader;
        return nullptr;
    }
    // volatile: it is read again after a long jump back into this frame.
    PngReader* volatile self = reader;
    if (setjmp(png_jmpbuf(reader->png))) {
        destroy(self);
        return nullptr;
    }
    reader->info = png_create_info_struct(reader->png);
    if (reader->info == nullptr) png_error(reader->png, "out of memory");
    png_set_read_fn(reader->png, reader, read_from_memory);
    // libpng checks the sides as it reads the header; the pixel count is checked below, still
    // before png_read_update_info makes the row buffers.
    if (maxSide > 0)
        png_set_user_limits(reader->png, static_cast<png_uint_32>(maxSide),
                            static_cast<png_uint_32>(maxSide));
    png_read_info(reader->png, reader->info);
    const uint64_t announced = uint64_t{png_get_image_width(reader->png, reader->info)} *
                               png_get_image_height(reader->png, reader->info);
    if (announced == 0 || announced > static_cast<uint64_t>(maxPixels))
        png_error(reader->png, "image too large");

    int colourType = png_get_color_type(reader->png, reader->info);
    int bitDepth = png_get_bit_depth(reader->png, reader->info);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE ||
        colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Samples below 8 bits are expanded to 8, which also makes a transparency chunk alpha;
        // palettes become RGB (with alpha from their transparency chunk), grey is widened to RGB.
        // Like an RGB file, an 8-bit grey file keeps no transparency chunk.
        if (bitDepth < 8) png_set_expand(reader->png);
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(reader->png);
        else
            png_set_gray_to_rgb(reader->png);
    }
    if (bitDepth == 16) png_set_strip_16(reader->png);
    reader->passes = png_set_interlace_handling(reader->png);
    png_read_update_info(reader->png, reader->info);

    colourType = png_get_color_type(reader->png, reader->info);
    reader->width = static_cast<int>(png_get_image_width(reader->png, reader->info));
    reader->height = static_cast<int>(png_get_image_height(reader->png, reader->info));
    reader->rowBytes = png_get_rowbytes(reader->png, reader->info);
    const int outDepth = colourType == PNG_COLOR_TYPE_RGB ? 24 : 32;
    if (reader->width <= 0 || reader->height <= 0 ||
        reader->rowBytes != static_cast<size_t>(reader->width) * (outDepth / 8)) {
        png_error(reader->png, "unexpected output form");
    }
    *width = reader->width;
    *height = reader->height;
    *depth = outDepth;
    return reader;
}

int png_read_rows(PngReader* reader, uint8_t* buffer, ptrdiff_t pitch, bool bottomUp) {
    if (reader == nullptr || buffer == nullptr) return 0;
    if (setjmp(png_jmpbuf(reader->png))) return 0;
    const int height = reader->height;
    for (int pass = 0; pass < reader->passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            const int row = bottomUp ? height - 1 - y : y;
            png_read_row(reader->png, buffer + row * pitch, nullptr);
        }
    }
    return 1;
}

void png_close(PngReader* reader) {
    if (reader != nullptr) destroy(reader);
}

namespace {

struct WriteJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
};

// A new file of this process's own beside path, opened for writing; whatever held the name
// before (a leftover, a link, a FIFO) is removed first, never written through.
FILE* create_temporary(const std::string& temporary) {
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);
    return file;
}

// Writes the whole image into job.file; false when libpng or the stream failed.
bool write_png(WriteJob& job, const uint8_t* pixels, int width, int height, ptrdiff_t pitch,
               bool withAlpha, bool bottomUp) {
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (job.png == nullptr) return false;
    if (setjmp(png_jmpbuf(job.png))) return false;
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr) png_error(job.png, "out of memory");
    png_init_io(job.png, job.file);
    png_set_filter(job.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(job.png, 9);
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(job.png, job.info);
    for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        png_write_row(job.png, pixels + row * pitch);
    }
    png_write_end(job.png, job.info);
    // What stdio still holds must reach the file, and the file the disk, before it is named.
    return std::fflush(job.file) == 0 && fsync(fileno(job.file)) == 0;
}

}  // namespace

int png_write_file(const char* path, const uint8_t* pixels, int width, int height, ptrdiff_t pitch,
                   bool withAlpha, bool bottomUp) {
    if (path == nullptr || *path == 0 || pixels == nullptr || width <= 0 || height <= 0) return 0;
    const std::string temporary = std::string(path) + "." + std::to_string(getpid()) + ".new";
    WriteJob job;
    job.file = create_temporary(temporary);
    if (job.file == nullptr) {
        note_failure_reason(path, std::strerror(errno));
        return 0;
    }
    bool ok = write_png(job, pixels, width, height, pitch, withAlpha, bottomUp);
    if (job.png != nullptr) png_destroy_write_struct(&job.png, &job.info);
    if (std::fclose(job.file) != 0) ok = false;
    job.file = nullptr;
    if (ok && std::rename(temporary.c_str(), path) != 0) ok = false;
    if (!ok) std::remove(temporary.c_str());
    return ok ? 1 : 0;
}

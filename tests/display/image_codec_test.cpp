// Image decoders and the PNG encoder on fixture files made by tests/display/fixtures/
// make_fixtures.sh, plus damaged data built in the tests themselves.
#include "display/image_codec.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes fixture(const std::string& name) {
    Bytes data = read_file(std::string(SF_SOURCE_DIR) + "/tests/display/fixtures/" + name);
    EXPECT_FALSE(data.empty()) << name;
    return data;
}

class ImageCodec : public ::testing::Test {
protected:
    void SetUp() override {
        init_image_decoding();
        register_bmp_decoder();
        register_png_decoder();
        register_png_decoder();  // a second registration is ignored
        register_png_encoder();
    }

    struct Decoded {
        int opened = 0;
        int result = 0;
        int width = 0, height = 0, depth = 0;
        Bytes pixels;  // tightly packed
    };

    static Decoded decode(const Bytes& data, int flags = 0) {
        Decoded d;
        d.opened = open_image_data(data.data(), data.size());
        if (d.opened == 0) return d;
        d.width = image_width();
        d.height = image_height();
        d.depth = image_depth();
        const int pitch = d.width * d.depth / 8;
        d.pixels.assign(static_cast<size_t>(pitch) * d.height, 0);
        d.result = decode_image(d.pixels.data(), pitch, flags);
        return d;
    }
};

TEST_F(ImageCodec, PngColourTypesAndDepths) {
    const Bytes picture = fixture("picture.rgb");
    struct Case {
        const char* file;
        int depth;
        bool sameRgb;  // RGB bytes equal the reference picture
    };
    const Case cases[] = {
        {"picture.png", 24, true}, {"rgb16.png", 24, true},      {"palette_trns.png", 32, true},
        {"rgba.png", 32, true},    {"grey.png", 24, false},      {"grey_alpha.png", 32, false},
        {"mono.png", 24, false},   {"grey_trns.png", 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Decoded d = decode(fixture(c.file));
        ASSERT_EQ(d.opened, 1);
        EXPECT_EQ(d.result, 1);
        EXPECT_EQ(d.width, 5);
        EXPECT_EQ(d.height, 3);
        EXPECT_EQ(d.depth, c.depth);
        const int bpp = c.depth / 8;
        for (int i = 0; i < 15; ++i) {
            const uint8_t* px = &d.pixels[static_cast<size_t>(i) * bpp];
            if (c.sameRgb) {
                EXPECT_EQ(px[0], picture[3 * i]) << "pixel " << i;
                EXPECT_EQ(px[1], picture[3 * i + 1]) << "pixel " << i;
                EXPECT_EQ(px[2], picture[3 * i + 2]) << "pixel " << i;
            } else {
                EXPECT_EQ(px[0], px[1]) << "grey widened to RGB, pixel " << i;
                EXPECT_EQ(px[1], px[2]) << "grey widened to RGB, pixel " << i;
            }
        }
    }
    // Transparency chunk to alpha: the black pixels (0 and 10) of the palette file are clear.
    const Decoded trns = decode(fixture("palette_trns.png"));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(trns.pixels[4 * i + 3], (i == 4 || i == 10) ? 0 : 255) << "pixel " << i;
    // A 1-bit grey file expands to 0 and 255.
    const Decoded mono = decode(fixture("mono.png"));
    for (int i = 0; i < 15; ++i) {
        const uint8_t v = mono.pixels[3 * i];
        EXPECT_TRUE(v == 0 || v == 255) << "pixel " << i;
    }
    EXPECT_EQ(mono.pixels[3 * 1], 255);  // bright green is above the threshold
    EXPECT_EQ(mono.pixels[3 * 4], 0);    // black
}

TEST_F(ImageCodec, InterlacedEqualsItsPlainTwinAndRowsCanComeBottomFirst) {
    const Decoded plain = decode(fixture("plain.png"));
    const Decoded interlaced = decode(fixture("interlaced.png"));
    ASSERT_EQ(plain.result, 1);
    ASSERT_EQ(interlaced.result, 1);
    EXPECT_EQ(plain.width, 37);
    EXPECT_EQ(interlaced.pixels, plain.pixels);

    const Decoded flipped = decode(fixture("interlaced.png"), IMAGE_BOTTOM_UP);
    const size_t pitch = 37 * 3;
    for (int y = 0; y < 21; ++y) {
        EXPECT_TRUE(std::equal(flipped.pixels.begin() + y * pitch,
                               flipped.pixels.begin() + (y + 1) * pitch,
                               plain.pixels.begin() + (20 - y) * pitch))
            << "row " << y;
    }
}

TEST_F(ImageCodec, EveryBmpBitCountGivesThePictureTopRowFirst) {
    const Bytes picture = fixture("picture.rgb");
    for (const char* file : {"picture24.bmp", "picture32.bmp", "picture16.bmp", "picture8.bmp",
                             "picture8rle.bmp", "picture4.bmp"}) {
        SCOPED_TRACE(file);
        // Bottom-first is asked for and ignored: BMP rows always come top first.
        const Decoded d = decode(fixture(file), IMAGE_BOTTOM_UP);
        ASSERT_EQ(d.opened, 1);
        EXPECT_EQ(d.result, 1);
        EXPECT_EQ(d.depth, 24);
        EXPECT_EQ(d.pixels, picture);
    }
    // 1 bit: the same black and white as the PNG made from the same threshold.
    const Decoded bmp = decode(fixture("mono.bmp"));
    const Decoded png = decode(fixture("mono.png"));
    ASSERT_EQ(bmp.result, 1);
    EXPECT_EQ(bmp.pixels, png.pixels);
}

TEST_F(ImageCodec, TopDownAndBitFieldBmpsGiveTheSamePicture) {
    const Bytes picture = fixture("picture.rgb");
    // Top-down: a negative height and the rows in file order.
    Bytes topDown = fixture("picture24.bmp");
    const size_t row = 16;  // 5 x 3 bytes padded
    Bytes rows(topDown.begin() + 54, topDown.end());
    for (int y = 0; y < 3; ++y)
        std::copy(rows.begin() + (2 - y) * row, rows.begin() + (3 - y) * row,
                  topDown.begin() + 54 + y * row);
    const int32_t minusThree = -3;
    std::memcpy(&topDown[22], &minusThree, 4);
    EXPECT_EQ(decode(topDown).pixels, picture);

    // 16 bits with the 5-5-5 masks spelled out after the info header.
    Bytes fields = fixture("picture16.bmp");
    const uint8_t masks[12] = {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0};
    fields.insert(fields.begin() + 54, masks, masks + 12);
    fields[10] += 12;
    fields[30] = 3;
    EXPECT_EQ(decode(fields).pixels, picture);
    fields[55] = 0xF8;  // 5-6-5 or any other layout is refused
    EXPECT_EQ(open_image_data(fields.data(), fields.size()), 0);
}

// A 2 x 2 1-bit BMP, 40-byte header, with a palette of dark red (0) and light blue (1).
Bytes mono_bmp_with_palette() {
    Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0,
               2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 1,  0, 0, 0, 0,  0, 0, 0};
    b.resize(54, 0);
    const uint8_t palette[8] = {0, 0, 128, 0, 248, 128, 128, 0};  // B, G, R, X
    b.insert(b.end(), palette, palette + 8);
    const uint8_t rows[8] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom: 0 1, top: 1 0
    b.insert(b.end(), rows, rows + 8);
    return b;
}

TEST_F(ImageCodec, MonochromeBmpUsesItsPalette) {
    const Decoded d = decode(mono_bmp_with_palette());
    ASSERT_EQ(d.result, 1);
    const Bytes expected = {128, 128, 248, 128, 0,   0,  // top row: 1 0
                            128, 0,   0,   128, 128, 248};
    EXPECT_EQ(d.pixels, expected);
}

TEST_F(ImageCodec, DamagedBmpIsRefusedOrStopsInsideItsData) {
    const Bytes good = fixture("picture24.bmp");
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        for (uint8_t v : bytes) b[at++] = v;
        return b;
    };
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case refused[] = {
        {"reserved field set", with(6, {1})},
        {"pixel offset past the end", with(10, {0x00, 0x10, 0, 0})},
        {"rows past the end", Bytes(good.begin(), good.end() - 1)},
        {"header only", Bytes(good.begin(), good.begin() + 54)},
        {"zero width", with(18, {0, 0, 0, 0})},
        {"zero height", with(22, {0, 0, 0, 0})},
        {"huge height", with(22, {0, 0, 0, 0x10})},
        {"bit count 7", with(28, {7, 0})},
        {"4-bit run-length coding", with(28, {4, 0, 0, 0, 2, 0})},
        {"info header size past the end", with(14, {0xFF, 0xFF, 0, 0})},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(open_image_data(c.data.data(), c.data.size()), 0);
    }

    // Run-length data cut off in the middle of a literal run: the decode stops at the end of
    // the data and reports the failure; what was decoded before stays.
    Bytes rle = fixture("picture8rle.bmp");
    const size_t offset = rle[10] | rle[11] << 8;
    Bytes cut(rle.begin(), rle.begin() + static_cast<long>(offset) + 3);
    const Decoded d = decode(cut);
    ASSERT_EQ(d.opened, 1);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.pixels.size(), 45u);

    // A run longer than the row and a delta far past the image are cut, not written outside.
    Bytes runs(rle.begin(), rle.begin() + static_cast<long>(offset));
    for (uint8_t v : {255, 1, 0, 2, 200, 200, 0, 1}) runs.push_back(v);
    const Decoded r = decode(runs);
    EXPECT_EQ(r.result, 1);
}

// Runs that never end their row would carry the column past the range of an int (about 8.4
// million runs of 255); the column must stop at the edge, and what follows the next end of line
// must still land in place.
TEST_F(ImageCodec, EndlessRunsOnOneRowStayInsideIt) {
    const Bytes rle = fixture("picture8rle.bmp");  // 5 x 3; palette 1 is (128, 0, 0), 2 (248, 0, 0)
    const size_t offset = rle[10] | rle[11] << 8;
    Bytes data(rle.begin(), rle.begin() + static_cast<long>(offset));
    const size_t runs = (size_t{1} << 31) / 255 + 16;
    data.reserve(data.size() + 2 * runs + 16);
    for (size_t i = 0; i < runs; ++i) {
        data.push_back(255);
        data.push_back(2);
    }
    // End of line; a delta far right and a run there (both cut); end of line; one pixel of
    // index 1 at the start of the top row; end of bitmap.
    for (uint8_t v : {0, 0, 0, 2, 255, 0, 1, 1, 0, 0, 1, 1, 0, 1}) data.push_back(v);

    const Decoded d = decode(data);
    ASSERT_EQ(d.opened, 1);
    EXPECT_EQ(d.result, 1);
    ASSERT_EQ(d.width, 5);
    ASSERT_EQ(d.height, 3);
    Bytes expected(45, 0);
    expected[0] = 128;                                          // top row, first pixel
    for (size_t x = 0; x < 5; ++x) expected[30 + 3 * x] = 248;  // the bottom row
    EXPECT_EQ(d.pixels, expected);
}

TEST_F(ImageCodec, DamagedPngIsRefusedOrKeepsItsGoodRows) {
    const Bytes good = fixture("plain.png");
    EXPECT_EQ(open_image_data(good.data(), 7), 0) << "shorter than the signature";
    EXPECT_EQ(open_image_data(good.data(), 30), 0) << "header cut short";
    Bytes badCrc = good;
    badCrc[29] ^= 0xFF;  // IHDR checksum
    EXPECT_EQ(open_image_data(badCrc.data(), badCrc.size()), 0);
    EXPECT_EQ(open_image_data(good.data(), 0), 0);
    EXPECT_EQ(open_image_data(nullptr, 100), 0);

    // Header intact, image data cut: opens with its size, decoding fails.
    const Decoded cut = decode(Bytes(good.begin(), good.begin() + good.size() / 2));
    ASSERT_EQ(cut.opened, 1);
    EXPECT_EQ(cut.width, 37);
    EXPECT_EQ(cut.result, 0);

    // Random bytes, and random damage after a good signature, never crash.
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        Bytes noise(static_cast<size_t>(rng() % 400));
        for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
        if (round % 2 == 0 && noise.size() > 8)
            std::copy(good.begin(), good.begin() + 8, noise.begin());
        if (round % 3 == 0 && noise.size() > 2) noise[0] = 'B', noise[1] = 'M';
        decode(noise);
        Bytes mangled = good;
        for (int i = 0; i < 4; ++i)
            mangled[8 + rng() % (mangled.size() - 8)] = static_cast<uint8_t>(rng());
        decode(mangled);
    }
}

// Reads a PNG back with ImageMagick, an independent reader: raw RGB rows, top first.
Bytes read_with_imagemagick(const std::string& path) {
    const std::string command = "convert '" + path + "' -depth 8 rgb:-";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    Bytes out;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    pclose(pipe);
    return out;
}

TEST_F(ImageCodec, SavedPngIsPlainRgbWithTheLastBufferRowOnTop) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sf_codec_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();

    // 7 x 3 pixels stored bottom row first with padded rows of 24 bytes.
    const int width = 7, height = 3, pitch = 24;
    Bytes rows(static_cast<size_t>(pitch) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rows[static_cast<size_t>(y) * pitch + 3 * x + c] =
                    static_cast<uint8_t>(y * 80 + x * 10 + c);
    ASSERT_EQ(save_image(path.c_str(), rows.data(), PNG_FORMAT_TAG, width, height, pitch, 24,
                         IMAGE_BOTTOM_UP, 7, 24),
              1);

    const Bytes file = read_file(path);
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(file[24], 8) << "bit depth";
    EXPECT_EQ(file[25], 2) << "colour type RGB";
    EXPECT_EQ(file[28], 0) << "not interlaced";

    const Bytes back = read_with_imagemagick(path);
    ASSERT_EQ(back.size(), static_cast<size_t>(width * height * 3));
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i)
            EXPECT_EQ(back[static_cast<size_t>(y) * width * 3 + i],
                      rows[static_cast<size_t>(height - 1 - y) * pitch + i]);

    // Our own decoder agrees.
    const Decoded d = decode(file);
    EXPECT_EQ(d.pixels, back);

    const std::string other = (dir / "other.png").string();
    std::filesystem::remove(other);
    EXPECT_EQ(save_image(other.c_str(), rows.data(), 0x504D42, width, height, pitch, 24, 2, 7, 24),
              0);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(save_image((dir / "missing" / "x.png").c_str(), rows.data(), PNG_FORMAT_TAG, width,
                         height, pitch, 24, 2, 7, 24),
              0);
    EXPECT_EQ(save_image("", rows.data(), PNG_FORMAT_TAG, width, height, pitch, 24, 2, 7, 24), 0);
    std::filesystem::remove_all(dir);
}

// A disk that fills up in the middle of the image (the file-size limit of a child process, with
// its signal ignored, makes writes fail as on a full disk): the writer says so and leaves
// neither the image nor its temporary file. An image that already had the name stays whole.
TEST_F(ImageCodec, APngThatCannotBeWrittenWholeLeavesNoFile) {
    char pattern[] = "/tmp/sf-codec-full-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const int width = 200, height = 200, pitch = width * 3;
    Bytes noise(static_cast<size_t>(pitch) * height);
    std::minstd_rand pick(5);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(pick());
    const std::string kept = (dir / "kept.png").string();
    ASSERT_EQ(
        save_image(kept.c_str(), noise.data(), PNG_FORMAT_TAG, width, height, pitch, 24, 0, 7, 24),
        1);
    const Bytes before = read_file(kept);
    for (const std::string& path : {(dir / "new.png").string(), kept}) {
        SCOPED_TRACE(path);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(save_image(path.c_str(), noise.data(), PNG_FORMAT_TAG, width, height, pitch, 24,
                             0, 7, 24) == 0
                      ? 0
                      : 5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a write that failed was reported as done";
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
    EXPECT_EQ(read_file(kept), before);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.exists();
    EXPECT_EQ(files, 1) << "a temporary file was left";
    std::filesystem::remove_all(dir);
}

// PNG chunk checksums, so that made-up headers pass libpng's checks.
uint32_t crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void put_be32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void put_le(Bytes& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_chunk(Bytes& out, const char* kind, const Bytes& body) {
    put_be32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    put_be32(out, crc32(out.data() + start, out.size() - start));
}

// A small RGB PNG that announces width x height: its header and a few bytes of image data.
Bytes png_announcing(uint32_t width, uint32_t height) {
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes header;
    put_be32(header, width);
    put_be32(header, height);
    for (uint8_t v : {8, 2, 0, 0, 0}) header.push_back(v);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00});
    put_chunk(png, "IEND", {});
    return png;
}

// A run-length BMP that announces width x height and holds only its end-of-bitmap code.
Bytes rle_bmp_announcing(int32_t width, int32_t height) {
    Bytes bmp = {'B', 'M'};
    put_le(bmp, 14 + 40 + 8 + 2, 4);
    put_le(bmp, 0, 4);
    put_le(bmp, 14 + 40 + 8, 4);
    for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        put_le(bmp, v, 4);
    put_le(bmp, 1, 2);
    put_le(bmp, 8, 2);
    for (uint32_t v : {1u, 2u, 2835u, 2835u, 2u, 0u}) put_le(bmp, v, 4);
    put_le(bmp, 0, 4);
    put_le(bmp, 0xFFFFFF, 4);  // palette: black, white
    bmp.push_back(0);
    bmp.push_back(1);
    return bmp;
}

// An image whose header announces more than 8192 x 8192 pixels, or a side beyond 16 bits, is
// refused from its header, whichever decoder reads it; up to the bound it opens.
TEST_F(ImageCodec, AnnouncedSizesAboveTheBoundAreRefusedFromTheHeader) {
    struct Case {
        uint32_t width, height;
        int opens;
    };
    const Case cases[] = {
        {8192, 8192, 1},   {32767, 2048, 1},  {1, 32767, 1},      {8192, 8193, 0},
        {8193, 8192, 0},   {16384, 16384, 0}, {32768, 1, 0},      {1, 32768, 0},
        {65535, 65535, 0}, {1u << 31, 1, 0},  {0x7FFFFFFF, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes png = png_announcing(c.width, c.height);
        EXPECT_EQ(open_image_data(png.data(), png.size()), c.opens) << "PNG";
        if (c.opens == 1) {
            EXPECT_EQ(image_width(), static_cast<int>(c.width));
            EXPECT_EQ(image_height(), static_cast<int>(c.height));
        } else {
            EXPECT_EQ(image_width(), 0);
        }
        close_image();
        const Bytes bmp =
            rle_bmp_announcing(static_cast<int32_t>(c.width), static_cast<int32_t>(c.height));
        EXPECT_EQ(open_image_data(bmp.data(), bmp.size()), c.opens) << "BMP";
        close_image();
    }
    // A top-down BMP's height is negative; the most negative one has no positive twin.
    for (const int32_t height : {INT32_MIN, -32768, -8193}) {
        const Bytes bmp = rle_bmp_announcing(8192, height);
        Bytes plain = bmp;
        plain[30] = 0;  // uncompressed: run-length data cannot be top-down
        EXPECT_EQ(open_image_data(plain.data(), plain.size()), 0) << height;
    }
    // The bound holds for any decoder registered, not only for the game's own.
    static const ImageDecoder boastful{[](DecodeState& state) {
                                           state.width = 16384;
                                           state.height = 16384;
                                           state.depth = 32;
                                           return 1;
                                       },
                                       [](DecodeState&, uint8_t*, int, int) { return 1; },
                                       [](DecodeState&) {}};
    init_image_decoding();
    register_decoder(&boastful);
    const Bytes any = png_announcing(4, 4);
    EXPECT_EQ(open_image_data(any.data(), any.size()), 0);
    EXPECT_EQ(image_width(), 0);
}

TEST_F(ImageCodec, DecodersAreTriedInRegistrationOrder) {
    // Without any decoder nothing opens; with BMP only, a PNG is refused.
    const Bytes png = fixture("picture.png");
    init_image_decoding();
    EXPECT_EQ(open_image_data(png.data(), png.size()), 0);
    register_bmp_decoder();
    EXPECT_EQ(open_image_data(png.data(), png.size()), 0);
    register_png_decoder();
    EXPECT_EQ(open_image_data(png.data(), png.size()), 1);
    close_image();
}

}  // namespace

// Checks every image, sound effect and the music the game ships in game/: the layouts the
// loaders rely on (square 8-bit RGB PNGs keyed on exact magenta, plain 16-bit stereo 44100 Hz
// WAVs, a 96.05 s stereo Ogg Vorbis track) and the art rules the game's rules depend on (hit
// boxes drawn where they hit, the balloon template's two marker reds).
#include <gtest/gtest.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kGame = std::string(SF_SOURCE_DIR) + "/game/";

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kMagenta{255, 0, 255};

// A colour a player would take for the key colour although it is not exactly magenta.
bool near_magenta(Rgb c) {
    return !(c == kMagenta) && std::max({255 - c.r, int(c.g), 255 - c.b}) <= 64;
}

struct Image {
    int width = 0, height = 0;
    int bit_depth = 0, colour_type = -1;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool opaque(int x, int y) const { return !(at(x, y) == kMagenta); }
};

// Reads the header fields from IHDR and the pixels through libpng's simplified API.
bool load_png(const std::string& path, Image& img) {
    std::vector<unsigned char> bytes = read_file(path);
    static const unsigned char sig[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (bytes.size() < 33 || std::memcmp(bytes.data(), sig, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    img.width = int(be32(&bytes[16]));
    img.height = int(be32(&bytes[20]));
    img.bit_depth = bytes[24];
    img.colour_type = bytes[25];
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&pi, bytes.data(), bytes.size())) return false;
    pi.format = PNG_FORMAT_RGB;
    img.pixels.resize(size_t(pi.width) * pi.height);
    bool ok = png_image_finish_read(&pi, nullptr, img.pixels.data(), 0, nullptr) != 0;
    png_image_free(&pi);
    return ok;
}

// Every sprite the game loads, with its side in pixels.
const std::map<std::string, int> kSprites = {
    {"throw1", 128}, {"stand", 128}, {"sbull1", 32},  {"sbull2", 32},   {"bull1", 32},
    {"bull2", 32},   {"stone", 32},  {"tart", 32},    {"rbull", 32},    {"nails", 32},
    {"nails2", 32},  {"bowlb", 32},  {"waterb", 32},  {"fire", 32},     {"cact1", 128},
    {"cact2", 128},  {"came1", 128}, {"came2", 128},  {"stop1", 128},   {"stop2", 128},
    {"pots1", 128},  {"pots2", 128}, {"bbird1", 64},  {"bbird2", 64},   {"rbird1", 64},
    {"rbird2", 64},  {"bee1", 64},   {"bee2", 64},    {"utree", 128},   {"pcloud", 128},
    {"pistol", 128}, {"rifle", 128}, {"sling", 128},  {"toaster", 128}, {"chain", 128},
    {"bucket", 128}, {"bowlw", 128}, {"waterm", 128}, {"flamet", 128},  {"logo", 400},
    {"reddy2", 64},
};

TEST(Sprites, EverySpriteIsASquareRgbPngKeyedOnExactMagenta) {
    ASSERT_EQ(kSprites.size(), 41u);
    for (const auto& [name, side] : kSprites) {
        SCOPED_TRACE(name);
        Image img;
        ASSERT_TRUE(load_png(kGame + "see/" + name + ".png", img));
        EXPECT_EQ(img.width, side);
        EXPECT_EQ(img.height, side);
        EXPECT_EQ(img.bit_depth, 8);
        EXPECT_EQ(img.colour_type, PNG_COLOR_TYPE_RGB);
        int keyed = 0, near = 0;
        for (const Rgb& p : img.pixels) {
            keyed += p == kMagenta;
            near += near_magenta(p);
        }
        EXPECT_EQ(near, 0) << "pixels close to the key colour would show as a pink fringe";
        // Something is drawn and something is transparent around it.
        EXPECT_GT(keyed, side * side / 10);
        EXPECT_LT(keyed, side * side);
    }
}

// The hit box of each hostile kind and pickup in image pixels: x from the left, y from the top.
struct Box {
    const char* sprite;
    int x0, x1, y0, y1;
};

const Box kBodies[] = {
    {"cact1", 26, 83, 0, 128},   {"cact2", 26, 83, 0, 128},     {"came1", 10, 108, 10, 128},
    {"came2", 10, 108, 10, 128}, {"stop1", 48, 92, 8, 128},     {"stop2", 48, 92, 8, 128},
    {"pots1", 48, 92, 8, 128},   {"pots2", 48, 92, 8, 128},     {"utree", 27, 83, 0, 106},
    {"bbird1", 1, 64, 6, 54},    {"bbird2", 1, 64, 6, 54},      {"rbird1", 1, 64, 6, 54},
    {"rbird2", 1, 64, 6, 54},    {"bee1", 6, 59, 12, 44},       {"bee2", 6, 59, 12, 44},
    {"pcloud", 14, 114, 21, 90}, {"pistol", 60, 106, 54, 90},   {"rifle", 26, 121, 62, 88},
    {"sling", 59, 108, 55, 93},  {"toaster", 63, 108, 55, 101}, {"chain", 36, 117, 62, 98},
    {"bucket", 50, 103, 63, 98}, {"bowlw", 66, 105, 59, 98},    {"waterm", 45, 122, 66, 117},
    {"flamet", 3, 102, 58, 99},
};

TEST(Sprites, DrawnBodiesFillTheirHitBoxesAndStayInside) {
    for (const Box& b : kBodies) {
        SCOPED_TRACE(b.sprite);
        Image img;
        ASSERT_TRUE(load_png(kGame + "see/" + b.sprite + ".png", img));
        int inside = 0, outside = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.opaque(x, y))
                    (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1 ? inside : outside)++;
        const int area = (b.x1 - b.x0) * (b.y1 - b.y0);
        // Most of the box is body, and what lies outside it (tails, flashes, outlines) is thin.
        EXPECT_GE(inside * 5, area * 2) << inside << " of " << area;
        EXPECT_LE(outside * 10, (inside + outside) * 3) << outside << " outside";
    }
}

TEST(Sprites, HeldWeaponsReachPastTheBalloonsRightEdge) {
    // A held weapon is drawn centred on the balloon's square, which covers 32..96 of the 128
    // image: the weapon points right, out beyond the balloon.
    for (const char* name :
         {"pistol", "rifle", "sling", "toaster", "chain", "bucket", "bowlw", "waterm", "flamet"}) {
        SCOPED_TRACE(name);
        Image img;
        ASSERT_TRUE(load_png(kGame + "see/" + name + ".png", img));
        int right = -1;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (img.opaque(x, y)) right = std::max(right, x);
        EXPECT_GT(right, 100);
    }
}

TEST(Sprites, BalloonTemplateBodyHoldsOnlyTheTwoMarkerReds) {
    Image img;
    ASSERT_TRUE(load_png(kGame + "see/reddy2.png", img));
    ASSERT_EQ(img.width, 64);
    const Rgb lit{255, 0, 0}, shaded{225, 37, 37};
    int n_lit = 0, n_shaded = 0, x0 = 64, x1 = -1, y0 = 64, y1 = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Rgb p = img.at(x, y);
            bool marker = p == lit || p == shaded;
            n_lit += p == lit;
            n_shaded += p == shaded;
            if (marker)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
            // No blend of the two reds or of a red with the outline: such pixels would keep a
            // red tint on a recoloured balloon.
            bool reddish = p.r >= 120 && p.r > p.g + 60 && p.r > p.b + 60;
            EXPECT_TRUE(marker || !reddish) << "reddish pixel at " << x << "," << y;
        }
    EXPECT_GT(n_lit, n_shaded);
    EXPECT_GT(n_shaded, 100);
    // The body is the balloon: wide, tall, and above the knot.
    EXPECT_GE(x1 - x0, 36);
    EXPECT_GE(y1 - y0, 40);
    // The knot: opaque, not a marker, at the bottom centre about 0.9 of the height down.
    int knot = 0;
    for (int y = 54; y < 61; ++y)
        for (int x = 28; x < 37; ++x)
            knot += img.opaque(x, y) && !(img.at(x, y) == lit) && !(img.at(x, y) == shaded);
    EXPECT_GT(knot, 10);
    EXPECT_TRUE(img.at(0, 0) == kMagenta && img.at(63, 63) == kMagenta);
}

// ---- sound effects ------------------------------------------------------------------------

const char* const kSounds[] = {"pop",  "bull", "hit",   "hitt", "ac",   "ace",  "uke",   "metal",
                               "rec",  "sad",  "wind",  "type", "harm", "aww",  "upp",   "caw",
                               "cawd", "shoo", "shot",  "qui",  "ting", "bleh", "splat", "bzz",
                               "grr",  "wha",  "wahoo", "woo",  "ohh"};

struct Wav {
    std::vector<int16_t> samples;  // interleaved stereo
    double seconds() const { return samples.size() / 2 / 44100.0; }
    int peak() const {
        int p = 0;
        for (int16_t s : samples) p = std::max(p, std::abs(int(s)));
        return p;
    }
};

// Checks the exact layout the game's loader takes as it stands and returns the samples.
void read_wav(const std::string& name, Wav& wav) {
    std::vector<unsigned char> f = read_file(kGame + "hearm/" + name + ".wav");
    ASSERT_GE(f.size(), 48u);
    const unsigned char* p = f.data();
    EXPECT_EQ(std::memcmp(p, "RIFF", 4), 0);
    EXPECT_EQ(le32(p + 4), f.size() - 8);
    EXPECT_EQ(std::memcmp(p + 8, "WAVE", 4), 0);
    ASSERT_EQ(std::memcmp(p + 12, "fmt ", 4), 0);
    EXPECT_EQ(le32(p + 16), 16u);
    EXPECT_EQ(le16(p + 20), 1);  // PCM
    EXPECT_EQ(le16(p + 22), 2);  // stereo
    EXPECT_EQ(le32(p + 24), 44100u);
    EXPECT_EQ(le32(p + 28), 44100u * 4);
    EXPECT_EQ(le16(p + 32), 4);
    EXPECT_EQ(le16(p + 34), 16);
    ASSERT_EQ(std::memcmp(p + 36, "data", 4), 0);
    const uint32_t size = le32(p + 40);
    ASSERT_EQ(size, f.size() - 44) << "nothing may follow the samples";
    ASSERT_EQ(size % 4, 0u);
    wav.samples.resize(size / 2);
    std::memcpy(wav.samples.data(), p + 44, size);
}

// The mixer adds the music and every playing effect and clips the sum, so no file may come near
// full scale: the music and an effect at their peaks together still fit.
constexpr int kHeadroomPeak = 32767 / 2;

TEST(Sounds, EveryEffectIsPlainStereoPcmStartingAtOnceWithHeadroomForTheMix) {
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        Wav w;
        read_wav(name, w);
        ASSERT_GT(w.samples.size(), 0u);
        EXPECT_LE(w.seconds(), 2.5) << "effects are short";
        const int peak = w.peak();
        EXPECT_GE(peak, 32767 / 8) << "too quiet to be heard beside the others";
        EXPECT_LE(peak, kHeadroomPeak) << "no headroom left for the music and other effects";
        // No silence at the start: the sound is under way within its first 5 ms.
        int early = 0;
        for (size_t i = 0; i < std::min<size_t>(w.samples.size(), 2 * 220); ++i)
            early = std::max(early, std::abs(int(w.samples[i])));
        EXPECT_GE(early * 10, peak);
    }
}

TEST(Sounds, TypeAndPopAreTheQuietestAndShortest) {
    Wav type, pop;
    read_wav("type", type);
    read_wav("pop", pop);
    EXPECT_LE(type.seconds(), 0.05);
    EXPECT_LE(pop.seconds(), 0.12);
    for (const char* name : kSounds) {
        if (std::string(name) == "type" || std::string(name) == "pop") continue;
        SCOPED_TRACE(name);
        Wav w;
        read_wav(name, w);
        EXPECT_LT(std::max(type.peak(), pop.peak()), w.peak());
        EXPECT_GT(w.seconds(), pop.seconds());
    }
}

// ---- music ----------------------------------------------------------------------------------

TEST(Music, ThemeDecodesToStereo44100HzOf9605Seconds) {
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen((kGame + "hearm/theme.ogg").c_str(), &vf), 0);
    vorbis_info* info = ov_info(&vf, -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->rate, 44100);
    EXPECT_EQ(info->channels, 2);
    // Decode it all: the length that plays is what the game's 96050 ms restart relies on.
    std::vector<char> buf(65536);
    long long frames = 0;
    int section = 0, early_peak = 0, peak = 0;
    for (;;) {
        long got = ov_read(&vf, buf.data(), int(buf.size()), 0, 2, 1, &section);
        ASSERT_GE(got, 0) << "decode error";
        if (got == 0) break;
        const auto* s = reinterpret_cast<const int16_t*>(buf.data());
        for (long i = 0; i < got / 2; ++i) {
            if (frames + i / 2 < 441) early_peak = std::max(early_peak, std::abs(int(s[i])));
            peak = std::max(peak, std::abs(int(s[i])));
        }
        frames += got / 4;
    }
    EXPECT_NEAR(double(frames) / 44100.0, 96.05, 0.010);
    EXPECT_NEAR(double(ov_pcm_total(&vf, -1)) / 44100.0, 96.05, 0.010);
    // The first beat falls on the first 10 ms, not after a lead-in of silence.
    EXPECT_GT(early_peak, 32767 / 8);
    EXPECT_LE(peak, kHeadroomPeak) << "no headroom left for the effects";
    ov_clear(&vf);
}

}  // namespace

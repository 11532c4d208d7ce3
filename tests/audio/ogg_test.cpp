// The Ogg Vorbis decoder on fixture files made with sox and oggenc (fixtures/make_fixtures.sh),
// through the decoder list and through load_sound_from_memory.
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "audio/sound_decoder.h"
#include "audio_test_util.h"

using namespace audio_test;

namespace {

class OggTest : public AudioTest {
protected:
    void SetUp() override { open_dummy(); }

    static Bytes decode_all(const Bytes& file) {
        int handle = load_sound_from_memory(NEW_OBJECT, file.data(), int(file.size()));
        if (!handle) return {};
        const SoundEffect* s = find_sound(handle);
        Bytes out(s->data, s->data + s->size);
        free_sound(handle);
        return out;
    }
};

// Offsets of the pages ("OggS" capture patterns) of a stream.
std::vector<size_t> pages(const Bytes& file) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (std::memcmp(file.data() + i, "OggS", 4) == 0) at.push_back(i);
    return at;
}

bool contains(const Bytes& haystack, const uint8_t* needle, size_t n) {
    return std::search(haystack.begin(), haystack.end(), needle, needle + n) != haystack.end();
}

}  // namespace

TEST_F(OggTest, OneSecondOfStereoFromMemoryAndFromAFile) {
    Bytes file = read_file(fixture("tone_1s.ogg"));
    ASSERT_FALSE(file.empty());
    Bytes decoded = decode_all(file);
    ASSERT_EQ(decoded.size(), 176400u);
    std::vector<int16_t> s = bytes_samples(decoded.data(), decoded.size());
    int16_t peak = *std::max_element(s.begin(), s.end());
    EXPECT_GT(peak, 8000);  // a -6 dB tone, not silence

    DecoderContext* d = open_decoder_on_file(fixture("tone_1s.ogg").c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(decoder_channels(d), 2);
    EXPECT_EQ(decoder_rate(d), 44100);
    EXPECT_EQ(decoder_frames(d), 44100);
    EXPECT_NE(d->file, nullptr);
    Bytes fromFile(176400);
    EXPECT_EQ(decoder_read(d, fromFile.data(), int(fromFile.size()), 0), 176400);
    EXPECT_EQ(fromFile, decoded);
    EXPECT_EQ(decoder_read(d, fromFile.data(), 100, 0), 0);  // at the end, no loop
    decoder_close(d);

    EXPECT_NE(load_sound(7, fixture("tone_1s.ogg").c_str()), 0);
    EXPECT_EQ(find_sound(7)->size, 176400);
}

TEST_F(OggTest, ContextsOnTheSameMemoryAreIndependent) {
    Bytes file = read_file(fixture("tone_1s.ogg"));
    DecoderContext* a = open_decoder_on_memory(file.data(), int(file.size()));
    DecoderContext* b = open_decoder_on_memory(file.data(), int(file.size()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->file, nullptr);
    Bytes first(40000), second(40000), again(40000);
    ASSERT_EQ(decoder_read(a, first.data(), 40000, 0), 40000);
    ASSERT_EQ(decoder_read(a, second.data(), 40000, 0), 40000);
    ASSERT_EQ(decoder_read(b, again.data(), 40000, 0), 40000);
    EXPECT_EQ(again, first);
    EXPECT_NE(second, first);
    ASSERT_EQ(decoder_rewind(a), 0);
    ASSERT_EQ(decoder_read(a, again.data(), 40000, 0), 40000);
    EXPECT_EQ(again, first);
    decoder_close(a);
    decoder_close(b);
}

TEST_F(OggTest, LoopingReadWrapsWithoutAGap) {
    Bytes file = read_file(fixture("loop_300ms.ogg"));
    Bytes once = decode_all(file);
    ASSERT_EQ(once.size(), 13230u * 4);
    DecoderContext* d = open_decoder_on_memory(file.data(), int(file.size()));
    ASSERT_NE(d, nullptr);
    Bytes looped(once.size() * 3 + 1000);
    ASSERT_EQ(decoder_read(d, looped.data(), int(looped.size()), DECODE_LOOP), int(looped.size()));
    for (size_t i = 0; i < looped.size(); ++i)
        ASSERT_EQ(looped[i], once[i % once.size()]) << "byte " << i;
    decoder_close(d);
}

TEST_F(OggTest, DamagedPageInTheMiddleIsSkipped) {
    Bytes file = read_file(fixture("tone_3s.ogg"));
    Bytes clean = decode_all(file);
    std::vector<size_t> at = pages(file);
    ASSERT_GE(at.size(), 5u);
    Bytes damaged = file;
    // Bytes in the body of an audio page with one more after it (a page header with its
    // segment table takes at most 282 bytes): the page fails its checksum.
    size_t middle = at[at.size() - 2];
    for (size_t i = middle + 1000; i < middle + 1100; ++i) damaged[i] ^= 0xA5;

    Bytes decoded = decode_all(damaged);
    ASSERT_EQ(decoded.size(), clean.size());  // the length comes from the last page
    // Decoding went on after the damage: the stream's last stretch is all there.
    const size_t tail = 8192;
    size_t end = clean.size();
    while (end > 0 && clean[end - 1] == 0) --end;
    ASSERT_GT(end, tail);
    EXPECT_TRUE(contains(decoded, clean.data() + end - tail, tail));
    // And the part before the damaged page is untouched.
    EXPECT_TRUE(std::equal(clean.begin(), clean.begin() + 20000, decoded.begin()));
}

TEST_F(OggTest, TruncatedAndBrokenStreamsNeverReadOutsideTheData) {
    Bytes file = read_file(fixture("tone_3s.ogg"));
    Bytes clean = decode_all(file);
    std::vector<size_t> at = pages(file);
    // Cut inside the headers: nothing to decode.
    for (size_t cut : {size_t(10), size_t(57), at[1] + 100, at[2]})
        EXPECT_EQ(decode_all(Bytes(file.begin(), file.begin() + long(cut))).size(), 0u) << cut;
    // Cut inside the audio: what is there decodes, as far as the last whole page.
    Bytes cut(file.begin(), file.begin() + long(at[3] + 1000));
    Bytes partial = decode_all(cut);
    ASSERT_GT(partial.size(), 0u);
    ASSERT_LT(partial.size(), clean.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.begin() + 20000, clean.begin()));
}

TEST_F(OggTest, DecoderIsRegisteredOnce) {
    EXPECT_NE(enable_ogg_decoder(), 0);
    EXPECT_NE(enable_ogg_decoder(), 0);
    EXPECT_EQ(sound_decoder_count(), 1);
}

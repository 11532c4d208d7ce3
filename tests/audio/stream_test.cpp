// Streamed sounds: a decoder kept open and a ring refilled by a thread per playing voice. The
// tests of what a stream sounds like mix its output in step with the refill thread
// (AudioTest::play_in_step), so that the result does not depend on the machine's load.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "audio/mixer.h"
#include "audio/music_stream.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "audio/sound_decoder.h"
#include "audio_test_util.h"

using namespace audio_test;

namespace {

class StreamTest : public AudioTest {
protected:
    std::vector<int16_t> reference;  // the stream decoded whole
    long referenceStart = 0;         // its first nonzero sample

    void start() {
        open_dummy();
        ASSERT_NE(load_sound(9, fixture("loop_300ms.ogg").c_str()), 0);
        const SoundEffect* whole = find_sound(9);
        reference = bytes_samples(whole->data, size_t(whole->size));
        referenceStart = first_nonzero(reference);
        free_sound(9);
        ASSERT_EQ(reference.size(), 13230u * 2);
        ASSERT_GE(referenceStart, 0);
        ASSERT_NE(load_sound(4, fixture("loop_300ms.ogg").c_str(), SOUND_STREAM), 0);
        ASSERT_EQ(find_sound(4)->size, STREAM_RING_BYTES);
    }
    // Where the stream's first sample sits in the output, found from its first nonzero one.
    long stream_offset(const std::vector<int16_t>& got, size_t from = 0) const {
        long first = first_nonzero(got, from);
        return first < 0 ? -1 : first - referenceStart;
    }
};

}  // namespace

TEST_F(StreamTest, LoopingStreamPlaysAcrossItsWrapWithoutAGap) {
    start();
    // Three passes of the 300 ms stream: it wraps inside the ring and the ring wraps too.
    const size_t span = reference.size() * 3;
    const std::vector<int16_t> got = play_in_step(4, SOUND_LOOP, span + reference.size());
    ASSERT_FALSE(got.empty()) << "the play failed, or the refill thread stopped or fell behind";

    const long at = stream_offset(got);
    ASSERT_GE(at, 0);
    ASSERT_GE(got.size(), size_t(at) + span);
    for (size_t k = 0; k < span; ++k)
        ASSERT_EQ(got[size_t(at) + k], reference[k % reference.size()]) << "sample " << k;
}

TEST_F(StreamTest, StreamWithoutLoopEndsInSilenceAndReplaysFromItsStart) {
    start();
    std::vector<int16_t> got;
    for (int play = 0; play < 2; ++play) {
        // The voice stops by itself at the end of the ring, after a stretch of silence.
        const std::vector<int16_t> mixed = play_in_step(4, 0, 0, true);
        ASSERT_FALSE(mixed.empty())
            << "the play failed or the refill thread fell behind, play " << play;
        EXPECT_EQ(mixed.size(), size_t(STREAM_RING_BYTES / 2)) << "one pass of the ring";
        ASSERT_TRUE(eventually([] { return all_voices_free() && !voice_reserved(0); }))
            << "the refill thread ends, play " << play;
        got.insert(got.end(), mixed.begin(), mixed.end());
    }

    long first = stream_offset(got);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(std::equal(reference.begin(), reference.end(), got.begin() + first));
    size_t afterFirst = size_t(first) + reference.size();
    long second = stream_offset(got, afterFirst);
    ASSERT_GE(second, long(afterFirst)) << "nothing but silence between the two plays";
    ASSERT_GE(got.size(), size_t(second) + reference.size());
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), got.begin() + second));
    EXPECT_EQ(first_nonzero(got, size_t(second) + reference.size()), -1);
}

TEST_F(StreamTest, VoiceIsReservedFromPlayUntilItsThreadEnds) {
    start();
    Bytes w = wav(std::vector<int16_t>(4410, 5));
    ASSERT_EQ(load_sound_from_memory(1, w.data(), int(w.size())), 1);

    ASSERT_EQ(play_sound(4, SOUND_LOOP), 1);
    // Whether or not the refill thread has made voice 0 audible yet, it is taken.
    EXPECT_EQ(play_sound(1, SOUND_OVERLAP), 3);
    EXPECT_EQ(play_sound(4, SOUND_OVERLAP | SOUND_LOOP), 2);  // a stream keeps to one voice
    EXPECT_TRUE(eventually([] { return voice_remaining(voice_table()[0]) > 0; }));

    stop_sound(4);
    EXPECT_EQ(voice_remaining(voice_table()[0]), 0);
    EXPECT_FALSE(voice_reserved(0));
    EXPECT_EQ(play_sound(1, SOUND_OVERLAP), 2);

    stop_sound(1);
    ASSERT_EQ(play_sound(4, SOUND_LOOP), 1);
    ASSERT_TRUE(wait_buffers(2));
    free_sound(4);  // ends the thread and closes the decoder while the output runs
    EXPECT_TRUE(all_voices_free());
    EXPECT_EQ(sound_exists(4), 0);
    EXPECT_EQ(play_sound(4), 0);
}

TEST_F(StreamTest, EndingTheOutputEndsEveryStream) {
    start();
    ASSERT_EQ(play_sound(4, SOUND_LOOP), 1);
    ASSERT_TRUE(wait_buffers(2));
    end_sound();  // releases the sound: its thread is joined, its decoder closed
    EXPECT_EQ(sound_system_on(), 0);
    EXPECT_FALSE(voice_reserved(0));
}

TEST_F(StreamTest, EmptyStreamNeitherLoadsWholeNorSpinsWhenLooped) {
    start();
    std::string empty = fixture("empty.ogg");
    EXPECT_EQ(load_sound(5, empty.c_str()), 0);  // nothing to hold in memory

    DecoderContext* d = open_decoder_on_file(empty.c_str());
    ASSERT_NE(d, nullptr);
    Bytes buffer(4096);
    EXPECT_EQ(decoder_read(d, buffer.data(), 4096, DECODE_LOOP), 0);
    decoder_close(d);

    ASSERT_NE(load_sound(5, empty.c_str(), SOUND_STREAM), 0);
    ASSERT_EQ(play_sound(5, SOUND_LOOP), 1);
    EXPECT_TRUE(eventually([] { return all_voices_free() && !voice_reserved(0); }));
}

namespace {

// An endless stream of counting samples, decoded by code the thread sanitizer sees, so that
// every write into a ring is checked against the audio thread's reads. Its files start with
// "CNT1".
struct CountingContext {
    DecoderContext head;
    uint32_t next;
};

DecoderContext* counting_open(FILE* file, const uint8_t*, int, uint32_t) {
    char magic[4] = {};
    if (!file || std::fread(magic, 1, 4, file) != 4 || std::memcmp(magic, "CNT1", 4) != 0)
        return nullptr;
    auto* c = new CountingContext{};
    return &c->head;
}
int counting_read(DecoderContext* context, uint8_t* destination, int count, uint32_t) {
    auto* c = reinterpret_cast<CountingContext*>(context);
    for (int i = 0; i + 1 < count; i += 2, ++c->next) {
        destination[i] = uint8_t(c->next);
        destination[i + 1] = uint8_t(c->next >> 8 & 0x3F);
    }
    return count & ~1;
}
int counting_rewind(DecoderContext* context) {
    reinterpret_cast<CountingContext*>(context)->next = 0;
    return 0;
}
int counting_channels(DecoderContext*) {
    return 2;
}
int counting_frames(DecoderContext*) {
    return -1;
}
int counting_rate(DecoderContext*) {
    return 44100;
}
void counting_close(DecoderContext* context) {
    if (context->file) std::fclose(context->file);
    delete reinterpret_cast<CountingContext*>(context);
}
const SoundDecoder COUNTING_DECODER = {counting_open,     counting_read,   counting_rewind,
                                       counting_channels, counting_frames, counting_rate,
                                       counting_close};

}  // namespace

TEST_F(StreamTest, RestartWhileTheRingIsBeingMixedWaitsForTheMix) {
    // The disk driver mixes a buffer every 10 ms, a little over twice real time, so that the
    // refill thread stays ahead, and some of the restarts land while a buffer is being mixed
    // from the ring that the restart decodes into again. The thread sanitizer reports such a
    // write into the ring as a race unless the restart waits for the buffer to be finished.
    register_sound_decoder(&COUNTING_DECODER);
    std::string counting = dir.file("counting.cnt");
    write_file(counting, {'C', 'N', 'T', '1'});
    use_disk_driver(out, 10);
    ASSERT_NE(init_sound(), nullptr);
    ASSERT_NE(load_sound(4, counting.c_str(), SOUND_STREAM), 0);
    for (int restart = 0; restart < 300; ++restart) {
        ASSERT_EQ(play_sound(4, SOUND_LOOP), 1) << "restart " << restart;
        ASSERT_TRUE(eventually([] { return voice_remaining(voice_table()[0]) > 0; }))
            << "the refill thread makes the voice audible, restart " << restart;
    }
    free_sound(4);
    EXPECT_TRUE(all_voices_free());
    EXPECT_FALSE(voice_reserved(0));
}

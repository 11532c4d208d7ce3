// End to end through SDL's disk audio driver: sounds are played with play_sound while the real
// output runs, and the file the driver wrote holds exactly what the mixer produced.
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "audio_test_util.h"
#include "platform/audio_output.h"

using namespace audio_test;

namespace {

class DiskOutputTest : public AudioTest {
protected:
    int bufferSamples = 0;

    void SetUp() override {
        open_disk(2, false);  // a buffer every 2 ms: faster than real time
        bufferSamples = audio_output_buffer_bytes() / 2;
        ASSERT_GT(bufferSamples, 0);
    }
};

// Runs of equal samples: (value, length) pairs.
std::vector<std::pair<int16_t, size_t>> runs(const std::vector<int16_t>& s) {
    std::vector<std::pair<int16_t, size_t>> r;
    for (int16_t v : s) {
        if (r.empty() || r.back().first != v) r.push_back({v, 0});
        r.back().second++;
    }
    return r;
}

}  // namespace

TEST_F(DiskOutputTest, PlayedWavComesOutSampleForSample) {
    std::vector<int16_t> ramp(6000);  // 3000 frames, no zero in it
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i % 2 ? -int(i) - 1 : int(i) + 1);
    ASSERT_EQ(load(1, ramp), 1);
    ASSERT_TRUE(wait_buffers(2));
    ASSERT_EQ(play_sound(1), 1);
    ASSERT_TRUE(eventually(all_voices_free));
    ASSERT_TRUE(wait_buffers(2));
    std::vector<int16_t> got = finish();

    long start = first_nonzero(got);
    ASSERT_GE(start, 0);
    EXPECT_EQ(start % bufferSamples, 0) << "a voice starts at the start of a buffer";
    ASSERT_GE(got.size(), size_t(start) + ramp.size());
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), got.begin() + start));
    EXPECT_EQ(first_nonzero(got, size_t(start) + ramp.size()), -1);
}

TEST_F(DiskOutputTest, StoppingOneOfThreeOverlappingPlaysSilencesOnlyIt) {
    ASSERT_EQ(load(1, std::vector<int16_t>(2048, 1000)), 1);
    audio_output_lock();  // the three start in the same buffer
    int h[3] = {play_sound(1, SOUND_OVERLAP | SOUND_LOOP),
                play_sound(1, SOUND_OVERLAP | SOUND_LOOP),
                play_sound(1, SOUND_OVERLAP | SOUND_LOOP)};
    audio_output_unlock();
    EXPECT_EQ(h[0], 2);
    EXPECT_EQ(h[1], 3);
    EXPECT_EQ(h[2], 4);
    ASSERT_TRUE(wait_buffers(5));
    stop_sound(1, h[1]);
    ASSERT_TRUE(wait_buffers(5));
    audio_output_lock();  // the other two stop in the same buffer, not one buffer apart
    stop_sound(1);
    audio_output_unlock();
    ASSERT_TRUE(wait_buffers(3));

    std::vector<std::pair<int16_t, size_t>> r = runs(finish());
    ASSERT_GE(r.size(), 3u);
    size_t i = r[0].first == 0 ? 1 : 0;
    ASSERT_EQ(r.size(), i + 3) << "silence, three voices, two voices, silence; nothing else";
    EXPECT_EQ(r[i].first, 3000);
    EXPECT_EQ(r[i + 1].first, 2000);
    EXPECT_EQ(r[i + 2].first, 0);
    EXPECT_EQ(r[i].second % size_t(bufferSamples), 0u);
    EXPECT_EQ(r[i + 1].second % size_t(bufferSamples), 0u);
}

TEST_F(DiskOutputTest, PlayingAgainRestartsInsteadOfDoubling) {
    // Long enough (about 100 buffers) that the second play always comes before the first ends.
    // The values repeat every 30000 frames, which no buffer boundary below 960000 frames meets.
    std::vector<int16_t> ramp(200000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i / 2 % 30000 + 1);
    ASSERT_EQ(load(1, ramp), 1);
    ASSERT_EQ(play_sound(1), 1);
    ASSERT_TRUE(wait_buffers(3));
    ASSERT_EQ(play_sound(1), 1);
    ASSERT_TRUE(eventually(all_voices_free));
    ASSERT_TRUE(wait_buffers(2));
    std::vector<int16_t> got = finish();

    long start = first_nonzero(got);
    ASSERT_GE(start, 0);
    // A stretch of the ramp's beginning, then the whole ramp from 1 again, then silence.
    size_t i = size_t(start);
    size_t first = 0;
    while (i < got.size() && first < ramp.size() && got[i] == ramp[first]) ++i, ++first;
    ASSERT_GT(first, 0u);
    ASSERT_LT(first, ramp.size()) << "the second play must cut the first one short";
    EXPECT_EQ(first % size_t(bufferSamples), 0u);
    ASSERT_GE(got.size(), i + ramp.size());
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), got.begin() + long(i)));
    EXPECT_EQ(first_nonzero(got, i + ramp.size()), -1);
}

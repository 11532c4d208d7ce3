// The mixer's arithmetic on plain buffers: voices are rendered by render_voice_table directly,
// with no output and no audio thread.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/mixer.h"
#include "audio_test_util.h"

using namespace audio_test;

namespace {

std::vector<int16_t> render(Voice* voices, int count, int byteCount, uint8_t garbage = 0x5A) {
    Bytes buffer(size_t(byteCount), garbage);
    render_voice_table(voices, count, buffer.data(), byteCount);
    return bytes_samples(buffer.data(), buffer.size());
}

}  // namespace

TEST(Mixer, NoVoiceGivesSilenceOverWhateverWasInTheBuffer) {
    Voice voices[VOICE_COUNT]{};
    for (int16_t s : render(voices, VOICE_COUNT, 4096)) ASSERT_EQ(s, 0);
}

TEST(Mixer, VolumeScalesWithTruncationTowardZero) {
    struct Case {
        int volume;
        std::vector<int16_t> in, out;
    };
    const Case cases[] = {
        {100, {1000, -1000}, {1000, -1000}}, {50, {-3, 3}, {-1, 1}},
        {1, {32767, -32768}, {255, -256}},   // factor 1: s / 128
        {99, {-32768, 127}, {-32256, 125}},  // factor 126
        {0, {32767, -32768}, {0, 0}},        {150, {1000, -1000}, {1000, -1000}},  // clamped to 100
    };
    for (const Case& c : cases) {
        Bytes data = samples_bytes(c.in);
        Voice v[1]{};
        voice_start(v[0], data.data(), int32_t(data.size()), c.volume, false, 0);
        std::vector<int16_t> out = render(v, 1, 64);
        EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 2), c.out)
            << "volume " << c.volume;
    }
}

TEST(Mixer, ClipsAfterEveryVoiceInVoiceOrder) {
    Bytes up = samples_bytes({30000, -30000, 30000, -30000});
    Bytes down = samples_bytes({-30000, 30000, -30000, 30000});
    Voice v[3]{};
    voice_start(v[0], up.data(), 8, 100, false, 0);
    voice_start(v[1], up.data(), 8, 100, false, 0);
    std::vector<int16_t> two = render(v, 2, 16);
    EXPECT_EQ(std::vector<int16_t>(two.begin(), two.begin() + 4),
              (std::vector<int16_t>{32767, -32768, 32767, -32768}));

    // 30000 + 30000 clips to 32767 before the third voice takes 30000 off again: one clip at
    // the end would have given 30000.
    voice_start(v[0], up.data(), 8, 100, false, 0);
    voice_start(v[1], up.data(), 8, 100, false, 0);
    voice_start(v[2], down.data(), 8, 100, false, 0);
    std::vector<int16_t> three = render(v, 3, 16);
    EXPECT_EQ(std::vector<int16_t>(three.begin(), three.begin() + 4),
              (std::vector<int16_t>{2767, -2768, 2767, -2768}));
}

TEST(Mixer, ShortVoiceFillsTheStartOfTheBufferAndIsFreeAfterwards) {
    Bytes data = samples_bytes({1, 2, 3, 4, 5});
    Voice v[1]{};
    voice_start(v[0], data.data(), 10, 100, false, 0);
    std::vector<int16_t> out = render(v, 1, 2048);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 6),
              (std::vector<int16_t>{1, 2, 3, 4, 5, 0}));
    for (size_t i = 5; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(voice_remaining(v[0]), 0);
    EXPECT_EQ(voice_position(v[0]), nullptr);
    for (int16_t s : render(v, 1, 2048)) ASSERT_EQ(s, 0);
}

TEST(Mixer, LoopingVoiceWrapsInsideTheBufferWithoutAGap) {
    std::vector<int16_t> ramp(450);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i + 1);
    Bytes data = samples_bytes(ramp);  // 900 bytes
    Voice v[1]{};
    voice_start(v[0], data.data(), 900, 100, true, 1);
    render(v, 1, 800);  // 100 bytes of the first pass are left
    ASSERT_EQ(voice_remaining(v[0]), 100);

    std::vector<int16_t> out = render(v, 1, 512);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(out[size_t(i)], 401 + i) << i;   // the last 100 bytes
    for (int i = 50; i < 256; ++i) ASSERT_EQ(out[size_t(i)], i - 49) << i;  // the loop, at once
    EXPECT_EQ(voice_remaining(v[0]), 900 - (512 - 100));
    EXPECT_EQ(voice_position(v[0]), data.data() + (512 - 100));
}

TEST(Mixer, LoopShorterThanTheBufferRepeatsAndNeverReadsPastItsLength) {
    // Four samples of loop followed by bytes that must never be heard.
    Bytes data = samples_bytes({10, 20, 30, 40, 9999, 9999});
    Voice v[1]{};
    voice_start(v[0], data.data(), 8, 100, true, 1);
    std::vector<int16_t> out = render(v, 1, 64);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], int16_t(10 * (i % 4 + 1))) << i;
    EXPECT_EQ(voice_remaining(v[0]), 8);  // ended exactly at the buffer's end: a whole pass next
}

TEST(Mixer, SilentVoiceKeepsItsPlaceInTime) {
    std::vector<int16_t> ramp(4096);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i);
    Bytes data = samples_bytes(ramp);
    Voice v[1]{};
    voice_start(v[0], data.data(), int32_t(data.size()), 0, false, 0);
    for (int k = 0; k < 3; ++k) {
        for (int16_t s : render(v, 1, 1024)) ASSERT_EQ(s, 0);
        EXPECT_EQ(voice_remaining(v[0]), int32_t(data.size()) - 1024 * (k + 1));
    }
    v[0].volume.store(100);
    std::vector<int16_t> out = render(v, 1, 1024);
    EXPECT_EQ(out[0], 3 * 512);  // goes on where it would have been had it been heard
    EXPECT_EQ(out[511], 3 * 512 + 511);
}

TEST(Mixer, StopAndRestartTakeEffectAtTheNextBuffer) {
    Bytes a = samples_bytes(std::vector<int16_t>(1024, 100));
    Bytes b = samples_bytes(std::vector<int16_t>(1024, 7));
    Voice v[1]{};
    voice_start(v[0], a.data(), int32_t(a.size()), 100, false, 0);
    render(v, 1, 256);
    voice_stop(v[0]);
    for (int16_t s : render(v, 1, 256)) ASSERT_EQ(s, 0);
    voice_start(v[0], b.data(), int32_t(b.size()), 100, false, 0);
    EXPECT_EQ(render(v, 1, 256)[0], 7);
    EXPECT_EQ(voice_remaining(v[0]), int32_t(b.size()) - 256);
}

TEST(Mixer, OddLengthsPlayWholeSamplesOnly) {
    Bytes data = samples_bytes({500, 600, 700});
    Voice v[1]{};
    voice_start(v[0], data.data(), 5, 100, true, 1);  // loops over two samples, not 2.5
    std::vector<int16_t> out = render(v, 1, 16);
    EXPECT_EQ(out, (std::vector<int16_t>{500, 600, 500, 600, 500, 600, 500, 600}));

    Bytes dst = samples_bytes({1, 1});
    mix_samples(dst.data(), data.data(), 3, 128);  // the odd last byte is ignored
    EXPECT_EQ(bytes_samples(dst.data(), 4), (std::vector<int16_t>{501, 1}));
}

TEST(Mixer, UnalignedBuffersMixLikeAlignedOnes) {
    // Odd addresses take the byte-by-byte path; both paths must agree, clipping included.
    std::vector<int16_t> src(300), dst(300);
    uint32_t x = 99;
    for (size_t i = 0; i < src.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        src[i] = int16_t(x >> 16);
        dst[i] = int16_t(x >> 8);
    }
    Bytes a = samples_bytes(src), d = samples_bytes(dst);
    Bytes oddSource(a.size() + 1), oddDestination(d.size() + 1);
    std::memcpy(oddSource.data() + 1, a.data(), a.size());
    std::memcpy(oddDestination.data() + 1, d.data(), d.size());
    for (int f : {1, 77, 128}) {
        Bytes aligned = d, odd = oddDestination;
        mix_samples(aligned.data(), a.data(), int(a.size()), f);
        mix_samples(odd.data() + 1, oddSource.data() + 1, int(a.size()), f);
        EXPECT_TRUE(std::equal(aligned.begin(), aligned.end(), odd.begin() + 1)) << "f " << f;
    }
}

TEST(Mixer, EverySampleAtEveryFactorMixesExactlyAsTheFormulaSays) {
    // Every 16-bit sample at every factor, added to destinations near both ends of the range
    // and across it, so that the scaling's truncation and the clipping are checked everywhere
    // the vector code and its scalar tail could differ from s * f / 128 + d clipped to 16 bits.
    std::vector<int16_t> src(65536);
    for (size_t i = 0; i < src.size(); ++i) src[i] = int16_t(uint16_t(i));
    const Bytes source = samples_bytes(src);
    for (int pattern = 0; pattern < 3; ++pattern) {
        std::vector<int16_t> dst(src.size());
        uint32_t x = 7u + uint32_t(pattern);
        for (int16_t& d : dst) {
            x = x * 1664525u + 1013904223u;
            const auto r = int16_t(x >> 16);
            d = pattern == 0 ? r : int16_t(pattern == 1 ? 32767 - (r & 255) : -32768 + (r & 255));
        }
        const Bytes destination = samples_bytes(dst);
        for (int f = 1; f <= 128; ++f) {
            Bytes out = destination;
            mix_samples(out.data(), source.data(), int(source.size()), f);
            std::vector<int16_t> got = bytes_samples(out.data(), out.size());
            for (size_t i = 0; i < src.size(); ++i) {
                const int want = std::clamp(src[i] * f / 128 + dst[i], -32768, 32767);
                ASSERT_EQ(got[i], want) << "sample " << src[i] << " onto " << dst[i] << " f " << f;
            }
        }
    }
}

TEST(Mixer, EveryLengthAndStartMixesOnlyItsOwnSamples) {
    // Lengths around the vector width from every start within it: the samples after the last
    // one mixed stay as they were.
    std::vector<int16_t> src(64), dst(64);
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = int16_t(-20000 + 997 * int(i));
        dst[i] = int16_t(15000 - 613 * int(i));
    }
    const Bytes source = samples_bytes(src), destination = samples_bytes(dst);
    for (int f : {77, 128})
        for (int start = 0; start < 8; ++start)
            for (int count = 0; count <= 40; ++count) {
                Bytes out = destination;
                mix_samples(out.data() + 2 * start, source.data() + 2 * start, 2 * count, f);
                std::vector<int16_t> got = bytes_samples(out.data(), out.size());
                for (int i = 0; i < int(src.size()); ++i) {
                    const bool mixed = i >= start && i < start + count;
                    const int want =
                        mixed ? std::clamp(src[size_t(i)] * f / 128 + dst[size_t(i)], -32768, 32767)
                              : dst[size_t(i)];
                    ASSERT_EQ(got[size_t(i)], want)
                        << "f " << f << " start " << start << " count " << count << " at " << i;
                }
            }
}

TEST(Mixer, AMonoSourceMixesEachSampleIntoBothChannelsExactly) {
    // Every sample at every factor through the mono mix, against the formula on each channel;
    // the destination's two channels differ, so a swapped or shared channel is seen.
    std::vector<int16_t> src(65536);
    for (size_t i = 0; i < src.size(); ++i) src[i] = int16_t(uint16_t(i * 40503u));
    const Bytes source = samples_bytes(src);
    std::vector<int16_t> dst(2 * src.size());
    uint32_t x = 11;
    for (int16_t& d : dst) {
        x = x * 1664525u + 1013904223u;
        d = int16_t(x >> 16);
    }
    const Bytes destination = samples_bytes(dst);
    for (int f = 1; f <= 128; ++f) {
        Bytes out = destination;
        mix_samples_mono(out.data(), source.data(), int(out.size()), f);
        std::vector<int16_t> got = bytes_samples(out.data(), out.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], std::clamp(src[i / 2] * f / 128 + dst[i], -32768, 32767))
                << "output sample " << i << " f " << f;
    }
    // A partial last frame is left alone, at every length around the vector width.
    for (int frames = 0; frames <= 20; ++frames) {
        Bytes out = destination;
        mix_samples_mono(out.data(), source.data(), 4 * frames + 2, 128);
        std::vector<int16_t> got = bytes_samples(out.data(), 200);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(got[size_t(i)],
                      i < 2 * frames
                          ? std::clamp(src[size_t(i / 2)] + dst[size_t(i)], -32768, 32767)
                          : dst[size_t(i)])
                << frames << " frames, sample " << i;
    }
}

TEST(Mixer, AMonoVoicePlaysAsTheStereoVoiceOfItsSamplesDoubled) {
    // Output, remaining count and position, buffer by buffer, for voices that end inside a
    // buffer, loop inside one and loop more often than once in one.
    struct Case {
        int frames, volume;
        bool loop;
    };
    for (const Case c :
         {Case{700, 100, false}, Case{700, 77, true}, Case{37, 50, true}, Case{1024, 1, false}}) {
        std::vector<int16_t> mono(size_t(c.frames)), stereo;
        for (int i = 0; i < c.frames; ++i) {
            mono[size_t(i)] = int16_t(-30000 + 97 * i);
            stereo.push_back(mono[size_t(i)]);
            stereo.push_back(mono[size_t(i)]);
        }
        const Bytes m = samples_bytes(mono), s = samples_bytes(stereo);
        Voice v[2]{};
        voice_start(v[0], m.data(), int32_t(s.size()), c.volume, c.loop, 0, true);
        voice_start(v[1], s.data(), int32_t(s.size()), c.volume, c.loop, 0);
        for (int buffer = 0; buffer < 4; ++buffer) {
            const std::vector<int16_t> a = render(&v[0], 1, 1024), b = render(&v[1], 1, 1024);
            ASSERT_EQ(a, b) << c.frames << " frames, buffer " << buffer;
            ASSERT_EQ(voice_remaining(v[0]), voice_remaining(v[1])) << buffer;
            const uint8_t* at = voice_position(v[0]);
            if (at) {
                EXPECT_EQ(at - m.data(), (voice_position(v[1]) - s.data()) / 2) << buffer;
            }
        }
    }
}

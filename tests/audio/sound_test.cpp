// Sound effects on a real output (SDL's dummy driver): loading WAV images, and the voices that
// play_sound, stop_sound and sound_volume touch. Voice states are checked with the audio thread
// held between two buffers, so they are exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "audio_test_util.h"
#include "platform/audio_output.h"

using namespace audio_test;

namespace {

// The tests that check exact voice states load first, then take a Held before the first play, so
// that no buffer is mixed between a play and the check on its voice. SetUp opens the output before
// each test body, because loading gives 0 without one.
class SoundTest : public AudioTest {
protected:
    void SetUp() override { open_dummy(); }

    // Voice numbers playing the sound, with the audio thread held.
    static std::vector<int> voices_of(ObjectId number) {
        std::vector<int> found;
        // Both conditions are needed: a voice that has run out or been stopped is not playing,
        // even if it still carries the number. The result is in ascending order, and tests compare
        // it with literal lists.
        for (int i = 0; i < VOICE_COUNT; ++i)
            if (voice_table()[i].sound == number && voice_remaining(voice_table()[i]) != 0)
                found.push_back(i);
        return found;
    }
};

// Holds the audio thread for the scope.
struct Held {
    // Must be a named local: an unnamed temporary would release the audio thread again at once.
    // The sound calls made in its scope run with the lock already held by the same thread. An
    // ASSERT that leaves the test early still unlocks, and does so before the fixture is torn
    // down.
    Held() { audio_output_lock(); }
    ~Held() { audio_output_unlock(); }
};

// Three stereo frames, 12 bytes. Left and right differ in each frame, so the sound is kept with
// both channels and compares directly with this list.
const std::vector<int16_t> SAMPLES = {100, -100, 200, -200, 300, -300};

}  // namespace

// Each case is a whole file image and whether it must load. The loader finds the data chunk by
// walking from chunk to chunk, so the cases vary what stands before it, what its size field claims
// and where the file stops.
TEST_F(SoundTest, WavChunkLayouts) {
    Bytes samples = samples_bytes(SAMPLES);
    Bytes junk = {'j', 'u', 'n', 'k'};
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
    };
    Bytes lyingData = riff({{"fmt ", fmt_body()}, {"data", samples}});
    // The size field is the four bytes just before the samples, lowest byte first. One byte too
    // many is enough to refuse the file; the size is not cut down to what is there.
    lyingData[lyingData.size() - samples.size() - 4] = 13;  // claims 13 bytes, has 12
    Bytes lyingList = riff({{"fmt ", fmt_body()}, {"LIST", junk}, {"data", samples}});
    // 12 bytes of RIFF header, 8 of fmt chunk header, 16 of fmt body and 4 of chunk name lead to
    // offset 40, the low byte of the list's size. The size goes from 4 to 255, so the next chunk
    // would lie beyond the end.
    lyingList[12 + 8 + 16 + 4] = 0xFF;  // the list chunk runs far past the end
    Bytes plain = wav(SAMPLES);
    // Mono at 22050 Hz: the header is not read, so the samples load as they stand (and would
    // play twice as fast, split over both channels).
    Bytes mono22k = riff({{"fmt ", {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0}},
                          {"data", samples}});
    // The cuts follow from the plain layout: fmt header at 12 to 19, its body at 20 to 35, data
    // header at 36 to 43. A cut at 18 leaves half a size field, and one at 40 leaves the name
    // "data" with no size at all.
    const Case cases[] = {
        {"plain", plain, true},
        {"mono 22050 Hz, used as it stands", mono22k, true},
        {"list chunk between fmt and data",
         riff({{"fmt ", fmt_body()}, {"LIST", junk}, {"data", samples}}), true},
        {"odd chunk with no pad byte",
         riff({{"fmt ", fmt_body()}, {"odd ", {1, 2, 3}}, {"data", samples}}), true},
        {"fmt not at offset 12", riff({{"LIST", junk}, {"fmt ", fmt_body()}, {"data", samples}}),
         false},
        {"no data chunk", riff({{"fmt ", fmt_body()}, {"LIST", junk}}), false},
        {"data size past the end", lyingData, false},
        {"chunk walk past the end", lyingList, false},
        {"truncated inside the fmt header", Bytes(plain.begin(), plain.begin() + 18), false},
        {"truncated inside the data header", Bytes(plain.begin(), plain.begin() + 40), false},
        {"only RIFF", Bytes(plain.begin(), plain.begin() + 4), false},
    };
    for (const Case& c : cases) {
        int handle = load(NEW_OBJECT, c.file);
        EXPECT_EQ(handle != 0, c.loads) << c.what;
        if (handle) {
            EXPECT_EQ(samples_of(handle), SAMPLES) << c.what;
            EXPECT_EQ(find_sound(handle)->volume, 100);
            free_sound(handle);
            EXPECT_EQ(sound_exists(handle), 0);
        }
    }
}

// Number 3 holds a good sound throughout. Each refused load must return 0 before it touches the
// old sound, which the comparison after the file cases confirms.
TEST_F(SoundTest, BadInputIsRefusedAndLeavesTheNumberAlone) {
    ASSERT_EQ(load(3, wav(SAMPLES)), 1);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes noise(5000);
    for (uint8_t& b : noise) b = uint8_t(random());
    // The capture pattern is right, but eight bytes are shorter than an Ogg page header, so
    // recognising the first four bytes is not enough to load.
    Bytes fakeOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
    EXPECT_EQ(load(3, noise), 0);
    EXPECT_EQ(load(3, fakeOgg), 0);
    EXPECT_EQ(load_sound_from_memory(3, noise.data(), 0), 0);
    EXPECT_EQ(load_sound_from_memory(3, nullptr, 10), 0);

    TempDir dir;
    write_file(dir.file("empty.wav"), {});
    EXPECT_EQ(load_sound(3, dir.file("empty.wav").c_str()), 0);
    EXPECT_EQ(load_sound(3, dir.file("missing.wav").c_str()), 0);
    EXPECT_EQ(load_sound(3, dir.path.c_str()), 0);  // a folder
    EXPECT_EQ(samples_of(3), SAMPLES);
    EXPECT_EQ(load_sound(NEW_OBJECT, dir.file("missing.wav").c_str(), SOUND_STREAM), 0);
}

TEST_F(SoundTest, NumbersAndHandles) {
    TempDir dir;
    write_file(dir.file("a.wav"), wav(SAMPLES));
    int a = load_sound(NEW_OBJECT, dir.file("a.wav").c_str());
    int b = load_sound(NEW_OBJECT, dir.file("a.wav").c_str());
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // Handles given out for NEW_OBJECT lie outside the range of table numbers, so they cannot
    // collide with a number that a caller picks, such as the 0 loaded next.
    EXPECT_FALSE(a >= 0 && a < table_capacity(sound_table()));
    EXPECT_EQ(load_sound(0, dir.file("a.wav").c_str()), 1);  // a number gives nonzero, not 0
    EXPECT_EQ(samples_of(a), SAMPLES);
    EXPECT_EQ(sound_exists(0), 1);
    EXPECT_EQ(sound_exists(1), 0);
    free_sound(a);
    EXPECT_EQ(sound_exists(a), 0);
    EXPECT_EQ(sound_exists(b), 1);
    EXPECT_EQ(play_sound(a), 0);
}

TEST_F(SoundTest, PlayTwiceRestartsOnTheFreedVoice) {
    ASSERT_EQ(load(5, wav(std::vector<int16_t>(44100, 1000))), 1);
    Held held;
    EXPECT_EQ(play_sound(5), 1);
    EXPECT_EQ(play_sound(5), 1);
    EXPECT_EQ(voices_of(5), std::vector<int>{0});
    // 44100 samples of 2 bytes make 88200. The count is in bytes as played, although a sound whose
    // channels are alike is stored in half of that. It is exact because nothing is mixed while the
    // thread is held.
    EXPECT_EQ(voice_remaining(voice_table()[0]), 88200);  // from its beginning again
}

TEST_F(SoundTest, OverlappingPlaysHaveTheirOwnHandles) {
    ASSERT_EQ(load(5, wav(std::vector<int16_t>(44100, 1000))), 1);
    ASSERT_EQ(load(6, wav(std::vector<int16_t>(44100, 1000))), 1);
    Held held;
    int h1 = play_sound(5, SOUND_OVERLAP);
    int h2 = play_sound(5, SOUND_OVERLAP);
    int h3 = play_sound(5, SOUND_OVERLAP);
    // An overlapping play returns its voice index plus 2, so voices 0, 1 and 2 give 2, 3 and 4. A
    // plain play returns 1 whichever voice it gets, as sound 6 shows on voice 3.
    EXPECT_EQ((std::vector<int>{h1, h2, h3}), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(play_sound(6), 1);
    EXPECT_EQ(voices_of(6), std::vector<int>{3});

    stop_sound(6, h2);  // a handle of another sound's voice: nothing happens
    stop_sound(5, 34);  // no such voice
    EXPECT_EQ(voices_of(5), (std::vector<int>{0, 1, 2}));
    stop_sound(5, h2);
    EXPECT_EQ(voices_of(5), (std::vector<int>{0, 2}));
    // Without a handle, stopping reaches the sound's remaining voices, here 0 and 2, and leaves
    // the other sound's voice alone.
    stop_sound(5);
    EXPECT_TRUE(voices_of(5).empty());
    EXPECT_EQ(voices_of(6), std::vector<int>{3});
}

TEST_F(SoundTest, VolumesAreClampedAndReachTheRightVoices) {
    ASSERT_EQ(load(5, wav(std::vector<int16_t>(44100, 1000))), 1);
    Held held;
    int h1 = play_sound(5, SOUND_OVERLAP);
    int h2 = play_sound(5, SOUND_OVERLAP, 30);
    EXPECT_EQ(voice_table()[h1 - 2].volume.load(), 100);
    EXPECT_EQ(voice_table()[h2 - 2].volume.load(), 30);
    EXPECT_EQ(find_sound(5)->volume, 30);  // later plays start with it

    struct Case {
        int volume, voice, expectSound, expectV1, expectV2;
    };
    // The rows run in order on the same two voices, so each starts from what the one before left:
    // in the third row the first voice still has the 0 set by the second. Voice arguments 0 and 1
    // both reach the two voices, while a handle changes its own voice and the sound's stored
    // volume.
    const Case cases[] = {
        {150, 0, 100, 100, 100}, {-5, 0, 0, 0, 0},     {40, h2, 40, 0, 40},
        {60, 1, 60, 60, 60},     {90, 34, 60, 60, 60},  // 34 reaches no voice: nothing changes
    };
    for (const Case& c : cases) {
        sound_volume(5, c.volume, c.voice);
        EXPECT_EQ(find_sound(5)->volume, c.expectSound) << c.volume << "," << c.voice;
        EXPECT_EQ(voice_table()[h1 - 2].volume.load(), c.expectV1) << c.volume << "," << c.voice;
        EXPECT_EQ(voice_table()[h2 - 2].volume.load(), c.expectV2) << c.volume << "," << c.voice;
    }
    // Voice 0 belonged to the first overlapping play and stood at 60. Reading 40 there shows that
    // the plain play freed it and took it over, rather than starting on voice 2.
    EXPECT_EQ(play_sound(5, 0, 40), 1);
    EXPECT_EQ(find_sound(5)->volume, 40);
    EXPECT_EQ(voice_table()[0].volume.load(), 40);
}

// With the thread held no voice can run out, so the table really fills up. Handle 9 is voice 7,
// the one free slot after the stop, and the next play must land there.
TEST_F(SoundTest, AllVoicesBusyRefusesAPlay) {
    ASSERT_EQ(load(5, wav(std::vector<int16_t>(44100, 1))), 1);
    Held held;
    for (int i = 0; i < VOICE_COUNT; ++i) ASSERT_EQ(play_sound(5, SOUND_OVERLAP), i + 2);
    EXPECT_EQ(play_sound(5, SOUND_OVERLAP), 0);
    stop_sound(5, 9);
    EXPECT_EQ(play_sound(5, SOUND_OVERLAP), 9);
}

TEST_F(SoundTest, ReplacingOrFreeingAPlayingSoundStopsItFirst) {
    ASSERT_EQ(load(5, wav(std::vector<int16_t>(44100, 1))), 1);
    Held held;
    // A looping voice does not end by itself, so an empty list afterwards can only come from the
    // load or the free.
    ASSERT_EQ(play_sound(5, SOUND_LOOP), 1);
    ASSERT_EQ(load(5, wav(SAMPLES)), 1);
    EXPECT_TRUE(voices_of(5).empty());
    ASSERT_EQ(play_sound(5, SOUND_LOOP), 1);
    free_sound(5);
    EXPECT_TRUE(all_voices_free());
}

TEST_F(SoundTest, ReplacedSoundsAreMixedSafelyWhileTheOutputRuns) {
    // Swap a playing sound's memory again and again under a running audio thread; the old
    // samples must stay readable for as long as a buffer may still be mixing them (the address
    // and thread sanitizers see any slip).
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 4000 to 4199 samples. Even counts have equal channels and are kept
        // once, odd ones end in half a frame and are kept whole, so the swaps alternate between
        // both storage forms.
        std::vector<int16_t> s(size_t(4000 + round), int16_t(round));
        ASSERT_EQ(load(2, wav(s)), 1);
        // Getting 2 in the even rounds means voice 0 was free again: the load just before stopped
        // the previous round's loop. No Held is taken here, since the audio thread has to keep
        // running.
        ASSERT_EQ(play_sound(2, round % 2 ? SOUND_LOOP : SOUND_OVERLAP), round % 2 ? 1 : 2);
        // Waiting now and then lets a buffer be mixed, so that the swaps do not all fall between
        // two buffers.
        if (round % 20 == 0) wait_buffers(1);
    }
    EXPECT_TRUE(wait_buffers(2));
}

// A plain TEST, because the fixture would open an output first. The WAV and the fixture are valid
// input, so the zeros come from the missing output and not from the data.
TEST(SoundOff, EveryOperationIsHarmlessWithoutAnOutput) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(init_sound(), nullptr);
    EXPECT_EQ(sound_system_on(), 0);
    Bytes w = wav(SAMPLES);
    EXPECT_EQ(load_sound_from_memory(NEW_OBJECT, w.data(), int(w.size())), 0);
    EXPECT_EQ(load_sound(0, fixture("tone_1s.ogg").c_str()), 0);
    EXPECT_EQ(play_sound(0), 0);
    EXPECT_EQ(play_sound(0, SOUND_OVERLAP, 50), 0);
    stop_sound(0);
    sound_volume(0, 50);
    free_sound(0);
    EXPECT_EQ(sound_exists(0), 0);
    EXPECT_EQ(find_sound(0), nullptr);
    end_sound();
}

TEST_F(SoundTest, AWavWithBothChannelsAlikeIsKeptOnceAndPlaysAsItsFile) {
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        bool mono;
    };
    // 261 is 0x0105 and 517 is 0x0205: their low bytes match, so a comparison of low bytes alone
    // would take them for equal. In the half frame case the fifth sample has no partner, so the
    // file cannot be folded without losing its length.
    const Case cases[] = {
        {"channels alike", {100, 100, -7, -7, 32767, 32767, -32768, -32768}, true},
        {"one frame differs", {100, 100, -7, -7, 32767, 32766, 5, 5}, false},
        {"a frame differs in its high bytes", {100, 100, 261, 517}, false},
        {"a half frame at the end", {100, 100, -7, -7, 3}, false},
        {"one frame", {9, 9}, true},
    };
    for (const Case& c : cases) {
        const Bytes file = wav(c.samples);
        const int handle = load_sound_from_memory(NEW_OBJECT, file.data(), int(file.size()));
        ASSERT_NE(handle, 0) << c.what;
        const SoundEffect* s = find_sound(handle);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->mono, c.mono ? 1 : 0) << c.what;
        EXPECT_EQ(s->size, int32_t(c.samples.size() * 2 / (c.mono ? 2 : 1))) << c.what;
        {
            Held held;
            ASSERT_EQ(play_sound(handle), 1);
            // What the voice mixes into a buffer: the file's samples as they stand.
            std::vector<int16_t> expected = c.samples;
            // 64 samples fill the 128 byte buffer; past the sound's end the mix must be silence.
            expected.resize(64, 0);
            Bytes out(128);
            // The test mixes the buffer itself, which is only possible with the audio thread held,
            // or that thread could advance the same voice. The earlier cases freed their sounds,
            // so nothing else is in the mix.
            render_voice_table(voice_table(), VOICE_COUNT, out.data(), int(out.size()));
            EXPECT_EQ(bytes_samples(out.data(), out.size()), expected) << c.what;
        }
        free_sound(handle);
    }
}

TEST_F(SoundTest, TheGamesEffectsAreKeptInHalfTheirSamplesBytes) {
    const std::filesystem::path hearm = std::filesystem::path(SF_SOURCE_DIR) / "game" / "hearm";
    int effects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(hearm)) {
        if (entry.path().extension() != ".wav") continue;
        const Bytes file = read_file(entry.path().string());
        const int handle = load_sound(NEW_OBJECT, entry.path().c_str());
        ASSERT_NE(handle, 0) << entry.path();
        EXPECT_EQ(find_sound(handle)->mono, 1) << entry.path();
        // The file also holds its headers, so half of the samples is strictly less than half of
        // the file: 1000 bytes of samples in a 1044 byte file are kept as 500, below 522.
        EXPECT_LT(find_sound(handle)->size, int32_t(file.size()) / 2) << entry.path();
        free_sound(handle);
        ++effects;
    }
    // Keeps the test from passing on a folder where the loop found few or no WAV files.
    EXPECT_GT(effects, 20);
}

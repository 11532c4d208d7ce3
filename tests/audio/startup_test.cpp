// The game's sound start-up in a data folder of its own: which music is chosen and opened as
// sound 0, how it plays, and a silent game when there is no audio device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "audio/audio_startup.h"
#include "audio/mixer.h"
#include "audio/music_stream.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "audio/sound_decoder.h"
#include "audio_test_util.h"

using namespace audio_test;

namespace {

// Each test opens the output through start_audio in a data folder of its own.
using AudioStartup = AudioTest;

}  // namespace

TEST_F(AudioStartup, ChoosesAndLoadsTheMusic) {
    struct Case {
        const char* what;
        // Fixture copied to hearm/eog.ogg; "" = an empty file; "/" = a folder; null = none.
        const char* eog;
        int musicLength;
        int musicFrames;
    };
    const Case cases[] = {
        {"theme only", nullptr, 96050, 44100},
        {"empty eog", "", 96050, 44100},
        {"eog is a folder", "/", 96050, 44100},
        {"eog", "tone_3s.ogg", 205000, 132300},
    };
    auto home = std::filesystem::current_path();
    for (const Case& c : cases) {
        TempDir folder;  // a data folder for each case
        std::filesystem::create_directory(folder.path / "hearm");
        std::filesystem::copy_file(fixture("tone_1s.ogg"), folder.path / "hearm/theme.ogg");
        if (c.eog) {
            if (std::string_view(c.eog) == "/")
                std::filesystem::create_directory(folder.path / "hearm/eog.ogg");
            else if (*c.eog)
                std::filesystem::copy_file(fixture(c.eog), folder.path / "hearm/eog.ogg");
            else
                write_file((folder.path / "hearm/eog.ogg").string(), {});
        }
        std::filesystem::current_path(folder.path);
        use_dummy_driver();
        AudioStart s = start_audio();
        std::filesystem::current_path(home);

        EXPECT_EQ(s.audioAvailable, 1) << c.what;
        EXPECT_EQ(s.soundOn, 1) << c.what;
        EXPECT_EQ(s.musicOn, 1) << c.what;
        EXPECT_EQ(s.musicLength, c.musicLength) << c.what;
        const SoundEffect* music = find_sound(MUSIC_SOUND);
        ASSERT_NE(music, nullptr) << c.what;
        // Streamed: an open decoder and a ring, not the whole track in memory.
        ASSERT_NE(music->decoder, nullptr) << c.what;
        EXPECT_EQ(music->size, STREAM_RING_BYTES) << c.what;
        EXPECT_EQ(decoder_frames(music->decoder), c.musicFrames) << c.what;
        end_sound();
    }
}

TEST_F(AudioStartup, NoDeviceMeansASilentGame) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioStart s = start_audio();
    EXPECT_EQ(s.audioAvailable, 0);
    EXPECT_EQ(s.soundOn, 0);
    EXPECT_EQ(s.musicOn, 0);
    EXPECT_EQ(s.musicLength, 96050);
    EXPECT_EQ(play_sound(MUSIC_SOUND), 0);
}

TEST_F(AudioStartup, MusicPlaysSampleExactThroughAToggleAndARestart) {
    std::filesystem::create_directory(dir.path / "hearm");
    std::filesystem::copy_file(fixture("tone_1s.ogg"), dir.path / "hearm/theme.ogg");
    auto home = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    use_dummy_driver();
    ASSERT_EQ(start_audio().audioAvailable, 1);
    std::filesystem::current_path(home);

    // The track decoded whole, to compare with.
    ASSERT_NE(load_sound(9, fixture("tone_1s.ogg").c_str()), 0);
    const SoundEffect* whole = find_sound(9);
    const std::vector<int16_t> reference = bytes_samples(whole->data, size_t(whole->size));
    free_sound(9);
    const long referenceStart = first_nonzero(reference);
    ASSERT_GE(referenceStart, 0);

    // As the game does: play, the music toggled off and on again (it plays on silently), then
    // the restart of the loop, which plays the track to its end. The output is mixed here in
    // step with the refill thread, a buffer of 1024 frames at a time.
    std::vector<int16_t> got = play_in_step(MUSIC_SOUND, 0, 10 * 2048, false, [](int buffer) {
        if (buffer == 4) sound_volume(MUSIC_SOUND, 0);
        if (buffer == 7) sound_volume(MUSIC_SOUND, 100);
    });
    ASSERT_FALSE(got.empty()) << "the play failed, or the refill thread stopped or fell behind";
    const std::vector<int16_t> restarted = play_in_step(MUSIC_SOUND, 0, 0, true);
    ASSERT_FALSE(restarted.empty()) << "the restart failed, or the refill thread fell behind";
    ASSERT_TRUE(eventually([] { return all_voices_free() && !voice_reserved(0); }))
        << "the track plays to its end and its voice is let go";
    got.insert(got.end(), restarted.begin(), restarted.end());

    // First play: every sample is the track's own or, while the music was off, silence; the
    // track keeps its place through the silent stretch.
    const long first = first_nonzero(got) - referenceStart;
    ASSERT_GE(first, 0);
    size_t silent = 0, k = 0;
    for (; size_t(first) + k < got.size() && k < reference.size(); ++k) {
        const int16_t g = got[size_t(first) + k];
        if (g == 0 && reference[k] != 0) {
            ++silent;
            continue;
        }
        if (g != reference[k]) break;  // the restart
    }
    EXPECT_GT(silent, 2u * 1024u) << "the toggled-off stretch was silent";
    // The restart plays the whole track from its start, sample for sample.
    const long second = first_nonzero(got, size_t(first) + k) - referenceStart;
    ASSERT_GT(second, first);
    ASSERT_GE(got.size(), size_t(second) + reference.size());
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), got.begin() + second));
    EXPECT_EQ(first_nonzero(got, size_t(second) + reference.size()), -1);
}

TEST_F(AudioStartup, UndecodableMusicLeavesAGameWithoutMusic) {
    std::filesystem::create_directory(dir.path / "hearm");
    write_file((dir.path / "hearm/theme.ogg").string(), {'O', 'g', 'g', 'S', 0, 1, 2, 3});
    auto home = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    use_dummy_driver();
    AudioStart s = start_audio();
    std::filesystem::current_path(home);
    EXPECT_EQ(s.audioAvailable, 1);
    EXPECT_EQ(s.musicOn, 1);
    EXPECT_EQ(sound_exists(MUSIC_SOUND), 0);
    EXPECT_EQ(play_sound(MUSIC_SOUND), 0) << "the intro's end plays nothing and goes on";
    end_sound();
}

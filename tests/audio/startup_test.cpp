// The game's sound start-up in a data folder of its own: which music is chosen and loaded as
// sound 0, and a silent game when there is no audio device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "audio/audio_startup.h"
#include "audio/mixer.h"
#include "audio/sound.h"
#include "audio_test_util.h"

using namespace audio_test;

TEST(AudioStartup, ChoosesAndLoadsTheMusic) {
    struct Case {
        const char* what;
        // Fixture copied to hearm/eog.ogg; "" = an empty file; "/" = a folder; null = none.
        const char* eog;
        int musicLength;
        int musicBytes;
    };
    const Case cases[] = {
        {"theme only", nullptr, 96050, 176400},
        {"empty eog", "", 96050, 176400},
        {"eog is a folder", "/", 96050, 176400},
        {"eog", "tone_3s.ogg", 205000, 529200},
    };
    auto home = std::filesystem::current_path();
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directory(dir.path / "hearm");
        std::filesystem::copy_file(fixture("tone_1s.ogg"), dir.path / "hearm/theme.ogg");
        if (c.eog) {
            if (std::string_view(c.eog) == "/")
                std::filesystem::create_directory(dir.path / "hearm/eog.ogg");
            else if (*c.eog)
                std::filesystem::copy_file(fixture(c.eog), dir.path / "hearm/eog.ogg");
            else
                write_file((dir.path / "hearm/eog.ogg").string(), {});
        }
        std::filesystem::current_path(dir.path);
        use_dummy_driver();
        AudioStart s = start_audio();
        std::filesystem::current_path(home);

        EXPECT_EQ(s.audioAvailable, 1) << c.what;
        EXPECT_EQ(s.soundOn, 1) << c.what;
        EXPECT_EQ(s.musicOn, 1) << c.what;
        EXPECT_EQ(s.musicLength, c.musicLength) << c.what;
        ASSERT_NE(find_sound(MUSIC_SOUND), nullptr) << c.what;
        EXPECT_EQ(find_sound(MUSIC_SOUND)->size, c.musicBytes) << c.what;
        EXPECT_EQ(find_sound(MUSIC_SOUND)->decoder, nullptr) << "decoded whole, not streamed";
        end_sound();
    }
}

TEST(AudioStartup, NoDeviceMeansASilentGame) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioStart s = start_audio();
    EXPECT_EQ(s.audioAvailable, 0);
    EXPECT_EQ(s.soundOn, 0);
    EXPECT_EQ(s.musicOn, 0);
    EXPECT_EQ(s.musicLength, 96050);
    EXPECT_EQ(play_sound(MUSIC_SOUND), 0);
}

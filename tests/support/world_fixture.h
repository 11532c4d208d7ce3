// A game state built from the real embedded tables and level, for the rule tests of the world
// and the shell: sprite heights read from the game's own images, every sound of the sound list
// loaded (a few seconds of silence each) into a real mixer on SDL's dummy audio driver, so a
// test can ask which sounds a step started.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "shell/game_data.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "world/data_stream.h"
#include "world/game_state.h"

namespace harness {

// A RIFF WAV of silence in the output format.
inline std::vector<uint8_t> silent_wav(int milliseconds) {
    const uint32_t bytes = static_cast<uint32_t>(44100 * 4 / 1000 * milliseconds);
    std::vector<uint8_t> wav(44 + bytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::copy_n("RIFF", 4, wav.begin());
    put32(4, 36 + bytes);
    std::copy_n("WAVEfmt ", 8, wav.begin() + 8);
    put32(16, 16);
    put32(20, 0x00020001);  // PCM, 2 channels
    put32(24, 44100);
    put32(28, 44100 * 4);
    put32(32, 0x00100004);  // 4 bytes per frame, 16 bits
    std::copy_n("data", 4, wav.begin() + 36);
    put32(40, bytes);
    return wav;
}

// Handles of the loaded sound list, by position in the list; made once per test program.
inline std::vector<std::pair<std::string, int>>& loaded_sounds() {
    static std::vector<std::pair<std::string, int>> sounds;
    return sounds;
}

inline void load_silent_sounds() {
    auto& sounds = loaded_sounds();
    if (!sounds.empty()) return;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(init_sound(), nullptr) << "the dummy audio output did not open";
    const std::vector<uint8_t> wav = silent_wav(3000);
    set_data_cursor(DataLabel::SOUND_NAMES);
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        const int handle = load_sound_from_memory(-1, wav.data(), static_cast<int>(wav.size()));
        ASSERT_NE(handle, 0) << name;
        sounds.emplace_back(name, handle);
    }
}

}  // namespace harness

class RealWorld : public ::testing::Test {
protected:
    void SetUp() override {
        reset_game_state();

        harness::load_silent_sounds();
        for (const auto& [name, handle] : harness::loaded_sounds())
            game.sounds.insert(name).sound = handle;
        look_up_named_sounds();
        game.audioAvailable = 1;
        game.soundOn = 1;
        game.musicOn = 1;

        const std::string see = std::string(SF_SOURCE_DIR) + "/game/see";
        build_world_without_screen(see);
        set_data_cursor(DataLabel::SPRITE_NAMES);
        for (std::string name = read_text(); !name.empty(); name = read_text())
            ASSERT_GT(game.sprites.get(name).height, 0) << name;
        ASSERT_GT(game.stringAnchorOffset, 0) << "the balloon template's size";
        init_messages();
        random_seed(1234);
        game.now = 100000;
        silence();
    }

    void TearDown() override { silence(); }

    static int sound(const std::string& name) { return game.sounds.get(name).sound; }

    // Whether the named sound was started since the last ask (or since the test began).
    static bool played(const std::string& name) {
        const int handle = sound(name);
        bool playing = false;
        Voice* voices = voice_table();
        for (int i = 0; i < VOICE_COUNT; ++i)
            playing = playing || (voices[i].sound == handle && voice_remaining(voices[i]) > 0);
        stop_sound(handle);
        return playing;
    }

    // Stops every sound, so that played() sees only what comes next.
    static void silence() {
        for (const auto& [name, handle] : harness::loaded_sounds()) stop_sound(handle);
    }

    static const ObjectType& kind(const std::string& name) {
        const ObjectType* t = game.objectTypes.find(name);
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }
    static const WeaponType* weapon(const std::string& name) { return game.weapons.find(name); }

    // An object of a kind at a place, added after the list's current element, as the level
    // or the spawner would leave it at a run start.
    static WorldObject& place(const std::string& kindName, float x, float y, float scale = 1) {
        const ObjectType& t = kind(kindName);
        WorldObject& o = game.worldObjects.add();
        o.type = &t;
        o.flags = t.flags;
        o.startX = o.x = x;
        o.startY = o.y = o.baseY = o.targetY = y;
        o.scale = scale;
        o.hitPoints = t.hitPoints;
        o.sprite = game.sprites.find(t.frames.substr(0, t.frames.find('|')));
        if (t.flags & THROWN) o.vy = t.riseRate;
        return o;
    }

    // The balloon's square with its top-left corner at a world position.
    static void balloon_at(float worldX, float worldY) {
        game.balloonWorldX = worldX;
        game.balloonWorldY = worldY;
    }
};

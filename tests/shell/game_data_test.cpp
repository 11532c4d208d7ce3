// The embedded game data and the tables built from it.
#include "shell/game_data.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "display/canvas.h"
#include "tests/display/gl_screen.h"
#include "tests/support/world_fixture.h"
#include "world/data_stream.h"
#include "world/game_state.h"
#include "world/kind_tables.h"

namespace {

// Collects the texts from a label up to the first empty one, which is read as well, so the cursor
// ends just past the terminator. The section must end with an empty text, because nothing else
// stops the loop. The names come back in stream order, with duplicates kept.
std::vector<std::string> read_names(DataLabel label) {
    set_data_cursor(label);
    std::vector<std::string> names;
    for (std::string name = read_text(); !name.empty(); name = read_text()) names.push_back(name);
    return names;
}

TEST(GameData, SectionsInOrderWithTheirSizes) {
    clear_game_state();
    const DataStream& s = game_data_stream();
    game.dataStream = &s;
    EXPECT_EQ(s.labels[0], 0u);
    // A text takes its letters and a zero byte, and the list ends with one more zero byte. With
    // the 29 sounds read below, 132 bytes are 102 letters, 29 ends and 1 terminator, so adding or
    // renaming a sound changes this number.
    EXPECT_EQ(s.labels[1] - s.labels[0], 132u);
    EXPECT_EQ(s.labels[2] - s.labels[1], 252u);

    const auto sounds = read_names(DataLabel::SOUND_NAMES);
    ASSERT_EQ(sounds.size(), 29u);
    EXPECT_EQ(sounds.front(), "pop");
    EXPECT_EQ(sounds.back(), "ohh");
    EXPECT_EQ(game.dataCursor, s.labels[1]);  // the terminator is the section's last byte

    const auto sprites = read_names(DataLabel::SPRITE_NAMES);
    ASSERT_EQ(sprites.size(), 40u);
    EXPECT_EQ(sprites.front(), "throw1");
    EXPECT_EQ(sprites.back(), "logo");

    set_data_cursor(DataLabel::WEAPON_TABLE);
    EXPECT_EQ(read_text(), "pistol");
    set_data_cursor(DataLabel::OBJECT_TYPE_TABLE);
    EXPECT_EQ(read_text(), "cactus");
    set_data_cursor(DataLabel::LEVEL_SCRIPT);
    EXPECT_EQ(read_text(), ";LEVEL1");

    // A bucket row read field by field: five texts, four reals, six integers.
    set_data_cursor(DataLabel::WEAPON_TABLE);
    // Skips the five rows before the bucket. Each row is five texts and ten numbers, and the four
    // reals are read here as integers. That lands on the next row only because both kinds of
    // number move the cursor equally far.
    for (int row = 0; row < 5; ++row) {
        for (int i = 0; i < 5; ++i) read_text();
        for (int i = 0; i < 10; ++i) read_integer();
    }
    EXPECT_EQ(read_text(), "bucket");
    EXPECT_EQ(read_text(), "bucket");
    EXPECT_EQ(read_text(), "nails|nails2");
    EXPECT_EQ(read_text(), "ac");
    EXPECT_EQ(read_text(), "bull");
    // The reals are stored, not computed, so they are compared exactly. Derived values further
    // down use EXPECT_FLOAT_EQ, which allows a few units of rounding.
    EXPECT_EQ(read_real(), 4.0f);
    EXPECT_EQ(read_real(), 1.538f);
    EXPECT_EQ(read_real(), 1.5f);
    EXPECT_EQ(read_real(), 0.0f);
    // The reads must happen in stream order. A braced list is evaluated from left to right, which
    // the arguments of a function call are not.
    const int ints[] = {read_integer(), read_integer(), read_integer(),
                        read_integer(), read_integer(), read_integer()};
    EXPECT_EQ(std::vector<int>(std::begin(ints), std::end(ints)),
              (std::vector<int>{50, 50, 100, 5, 1, 20}));

    // The script ends with ";END" as the stream's last text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.bytes.data() + s.bytes.size() - 5)),
              ";END");
}

using Tables = RealWorld;

TEST_F(Tables, WeaponRowsWithDerivedValues) {
    struct Case {
        const char* name;
        int frameCount, frameInterval, ammo, repeat, press;
        const char* held;
    };
    // Each row gives the name, the frame count, the frame interval, ammo, repeat and press
    // intervals, and the held sprite's name. The bucket's stored numbers show what is derived: its
    // rate 1.538 over two frames gives 1000 / 1.538 / 2 = 325.1, kept as 325, while 50, 50 and 100
    // are taken as they stand.
    for (Case c :
         {Case{"pistol", 2, 125, 12, 0, 0, "pistol"}, Case{"rifle", 2, 83, 16, 0, 300, "rifle"},
          Case{"bucket", 2, 325, 50, 50, 100, "bucket"},
          Case{"chaingun", 1, 500, 30, 100, 100, "chain"},
          Case{"melon", 1, 500, 1, 500, 100, "waterm"}}) {
        const WeaponType* w = game.weapons.find(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->frameCount, c.frameCount) << c.name;
        EXPECT_EQ(w->frameInterval, c.frameInterval) << c.name;
        EXPECT_EQ(w->ammo, c.ammo) << c.name;
        EXPECT_EQ(w->repeatInterval, c.repeat) << c.name;
        EXPECT_EQ(w->pressInterval, c.press) << c.name;
        // Compares addresses: the weapon points at the entry in the sprite map itself, not at a
        // copy of it.
        EXPECT_EQ(w->heldSprite, game.sprites.find(c.held)) << c.name;
    }
    EXPECT_EQ(game.weapons.count(), 9);
    const WeaponType& toaster = *game.weapons.find("toaster");
    EXPECT_EQ(toaster.shotGravity, -0.05f);
    EXPECT_EQ(toaster.hitsPerShot, 2);
    EXPECT_EQ(toaster.pickupSound, sound("uke"));
    EXPECT_EQ(toaster.fireSound, sound("metal"));
    // The comparison with sound("metal") would also hold if both sides were 0, so this shows that
    // a real handle was found.
    EXPECT_NE(toaster.fireSound, 0);
}

TEST_F(Tables, ObjectKindsWithDerivedValues) {
    EXPECT_EQ(game.objectTypes.count(), 21);
    const ObjectType& bee = kind("bee");
    EXPECT_EQ(bee.frameInterval, 250);
    EXPECT_EQ(bee.frameCount, 2);
    EXPECT_FLOAT_EQ(bee.phaseStep, 0.08f);
    EXPECT_EQ(bee.activationSound, sound("bzz"));
    EXPECT_EQ(bee.hitSound, sound("hit"));
    EXPECT_EQ(bee.deathSound, sound("splat"));
    EXPECT_FLOAT_EQ(kind("pcloud").phaseStep, 0.15f);
    EXPECT_FLOAT_EQ(kind("bbird").phaseStep, 0.1f);
    EXPECT_EQ(kind("cactus").phaseStep, 0);
    EXPECT_EQ(kind("logo").frameCount, 1);

    // "rbird" starts on the other wing position than "bbird".
    EXPECT_EQ(kind("rbird").frames, "rbird2|rbird1");
    EXPECT_EQ(kind("bbird").frames, "bbird1|bbird2");

    // The object "pistol" is a pickup of the weapon "pistol", a record of the other map.
    const ObjectType& pistol = kind("pistol");
    EXPECT_EQ(pistol.weapon, game.weapons.find("pistol"));
    EXPECT_EQ(pistol.flags, THROWN | PICKUP);
    EXPECT_FLOAT_EQ(pistol.phaseStep, 0.1f);  // the fall acceleration is not scaled
    EXPECT_EQ(kind("chaingun").frames, "chain");
    EXPECT_EQ(kind("chaingun").weapon, game.weapons.find("chaingun"));
    EXPECT_EQ(kind("utree").flags, 0x911);
    EXPECT_EQ(kind("thrower").weapon, nullptr);
    // A kind's size is the height of a loaded picture, so these two checks follow the image files
    // instead of fixed numbers.
    EXPECT_EQ(kind("thrower").size, game.sprites.get("throw1").height);
    EXPECT_EQ(kind("cactus").size, game.sprites.get("cact1").height);

    // Turns a list into a vector of pointers, so that the comparisons below check identity, length
    // and order in one go. Reordering the rows of the object table can fail them even if no kind
    // is added or lost.
    auto names = [](OrderedList<const ObjectType*>& list) {
        std::vector<const ObjectType*> out(list.items().begin(), list.items().end());
        return out;
    };
    std::vector<const ObjectType*> spawnable, pickups;
    for (const char* n :
         {"cactus", "camel", "stopsign", "potssign", "bbird", "rbird", "bee", "pcloud", "utree"})
        spawnable.push_back(&kind(n));
    for (const char* n :
         {"pistol", "rifle", "sling", "toaster", "chaingun", "bucket", "bowl", "melon", "flame"})
        pickups.push_back(&kind(n));
    EXPECT_EQ(names(game.spawnableTypes), spawnable);
    EXPECT_EQ(names(game.pickupTypes), pickups);
    EXPECT_EQ(game.pickupTypeCount, 9);
}

TEST_F(Tables, WithoutSoundsEveryHandleIsZero) {
    clear_game_state();
    game.dataStream = &game_data_stream();
    // The world the fixture loaded has just been cleared, so both tables are rebuilt with no
    // sounds or sprites to find. Weapons go first because object kinds hold pointers to weapon
    // records, as the pistol shows above.
    load_weapon_types();
    load_object_types();
    EXPECT_EQ(game.weapons.find("rifle")->fireSound, 0);
    EXPECT_EQ(kind("bbird").activationSound, 0);
    EXPECT_EQ(game.sounds.count(), 0);  // the lookups added nothing
    // Without sprites the held images and sizes are none.
    EXPECT_EQ(game.weapons.find("rifle")->heldSprite, nullptr);
    EXPECT_EQ(kind("cactus").size, 0);
}

}  // namespace

namespace {

// A temporary data folder with see/ and hearm/, made current for the test.
class AssetFolder : public ::testing::Test {
protected:
    // The temporary folder's path, and the working directory to return to afterwards.
    std::string folder, back;

    void SetUp() override {
        char pattern[] = "/tmp/sf-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(std::system(("mkdir '" + folder + "/see' '" + folder + "/hearm'").c_str()), 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        back = cwd;
        // The loaders look under "./see/" and "./hearm/", so the working directory decides which
        // files they find. It belongs to the whole process, which is why TearDown has to put it
        // back.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        clear_game_state();
        game.scaleX = game.scaleY = 1;
        game.screenHeight = 480;
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so that later tests do not run in a directory that
        // is gone.
        ASSERT_EQ(chdir(back.c_str()), 0);
        EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
    }
};

// Names given in capitals, and one that names no file.
const std::vector<uint8_t> NAME_BYTES = {'P', 'O', 'P', 0,   'n', 'o', 'n', 'e', 0,   0, 'T', 'H',
                                         'R', 'O', 'W', '1', 0,   'n', 'o', 'n', 'e', 0, 0};
// The sound names fill bytes 0 to 9: "POP" and "none" with their zeros take 4 + 5, and the
// terminator 1. The sprite names fill bytes 10 to 22 in the same way, 7 + 5 + 1. The other three
// labels stand at the end, 23, with nothing behind them. NAME_BYTES must stay defined above this
// line, since globals of one file are initialised in order.
const DataStream NAMES = {NAME_BYTES, {0, 10, 23, 23, 23}};

TEST_F(AssetFolder, SpritesLoadByLowerCaseNameWithSquareTransformedSpritesAndHeights) {
    ASSERT_TRUE(gltest::open_test_screen()) << "needs an X server with GLX in DISPLAY";
    set_transparent_color(-1, 0);
    // A 40 x 64 image, magenta on its left half.
    ASSERT_EQ(std::system("convert -size 20x64 xc:'#ff00ff' -size 20x64 xc:'#00ff00' +append "
                          "PNG24:see/throw1.png"),
              0);
    const auto balloon = gltest::make_bmp(64, 64, [](int, int) { return 0x0000FFu; });
    // Gives number 0 a real picture, so that a mix-up with the failed load's handle 0 would show
    // in the last checks, for instance as a height of 64 where 0 is expected.
    ASSERT_NE(load_sprite_from_memory(0, balloon.data(), SPRITE_TRANSFORMABLE, balloon.size()), 0);
    game.dataStream = &NAMES;
    const LoadFailures failed = load_sprite_list();
    EXPECT_EQ(failed.count, 1);
    EXPECT_EQ(failed.firstPath, "./see/none.png");
    // The name whose file is missing gets an entry too, so both names are counted.
    EXPECT_EQ(game.sprites.count(), 2);
    const SpriteEntry e = game.sprites.get("throw1");
    ASSERT_NE(e.sprite, 0);
    EXPECT_EQ(sprite_width(e.sprite), 40);
    EXPECT_EQ(e.height, 64);
    ASSERT_NE(e.transformedSprite, 0);
    // Drawn as it was loaded: 64 x 64, the magenta half transparent.
    clear_screen(gltest::BACKGROUND);
    begin_transformed_pass();
    display_transformed_sprite(e.transformedSprite, 100, 100);
    end_transformed_pass();
    int drawn = 0, green = 0;
    // The 40 pixel wide image is stretched to 64, a factor of 1.6, so its 20 green columns become
    // 32, at x 132 to 163. The scan starts left of the square and ends right of it, to catch
    // strays as well. Equal counts of drawn and green pixels mean that no magenta or blended edge
    // was painted.
    for (int x = 90; x < 180; ++x) {
        drawn += gltest::screen_pixel(x, 130) != gltest::BACKGROUND;
        green += gltest::screen_pixel(x, 130) == 0x00FF00;
    }
    EXPECT_EQ(drawn, 32);
    EXPECT_EQ(green, 32);
    EXPECT_EQ(gltest::screen_pixel(100, 163), gltest::BACKGROUND);
    // Row 163 is the last of the 64 rows that start at 100, and 164 is already outside.
    EXPECT_EQ(gltest::screen_pixel(140, 163), 0x00FF00u);
    EXPECT_EQ(gltest::screen_pixel(140, 164), gltest::BACKGROUND);

    // A missing image leaves zeros and the game runs on; it does not take the image of
    // sprite number 0 (the balloon), although the failed load's handle is 0.
    const SpriteEntry none = game.sprites.get("none");
    EXPECT_EQ(none.sprite, 0);
    EXPECT_EQ(none.transformedSprite, 0);
    EXPECT_EQ(none.height, 0);
    release_all_transformed_sprites();
    release_all_sprites();
}

TEST_F(AssetFolder, SoundsLoadOnlyWithAudioAndTheNamedSoundsAreLookedUp) {
    const std::vector<uint8_t> wav = harness::silent_wav(100);
    std::FILE* f = std::fopen("hearm/pop.wav", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
    game.dataStream = &NAMES;

    // No sound output: nothing is loaded, and nothing is missing.
    EXPECT_EQ(load_sound_list().count, 0);
    EXPECT_EQ(game.sounds.count(), 0);
    EXPECT_EQ(game.sndPop, 0);

    // SDL's dummy driver lets sound start on a machine without an audio device. SDL reads the
    // variable when audio is initialised, so it has to be set before init_sound().
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(init_sound(), nullptr);
    game.audioAvailable = 1;
    const LoadFailures failed = load_sound_list();
    EXPECT_EQ(failed.count, 1);
    EXPECT_EQ(failed.firstPath, "./hearm/none.wav");
    EXPECT_EQ(game.sounds.count(), 2);
    EXPECT_NE(game.sounds.get("pop").sound, 0);
    // The named handle is filled from the map by the loader. The list has no sound for sndWoo, so
    // that one stays 0.
    EXPECT_EQ(game.sndPop, game.sounds.get("pop").sound);
    EXPECT_EQ(game.sounds.get("none").sound, 0);
    EXPECT_EQ(game.sndWoo, 0);
    free_sound(game.sndPop);
}

TEST(GameData, FilesThatCouldNotBeLoadedAreToldInOneLine) {
    // The first failure's path is kept however the failures are added up.
    LoadFailures pictures;
    add_load_failures(pictures, "./see/reddy2.png");
    // A count of 0 adds nothing, even with a path given. A call without a count adds one, so the
    // total is 1 + 0 + 2 = 3.
    add_load_failures(pictures, "./see/none.png", 0);
    add_load_failures(pictures, "./see/stone.png", 2);
    EXPECT_EQ(pictures.count, 3);
    EXPECT_EQ(pictures.firstPath, "./see/reddy2.png");
    LoadFailures fromNone;
    // An empty path with no failures must not take the place of the first path, which the next
    // real failure fills.
    add_load_failures(fromNone, "", 0);
    add_load_failures(fromNone, "./see/stone.png", 2);
    EXPECT_EQ(fromNone.firstPath, "./see/stone.png");

    const LoadFailures none, onePicture{1, "./see/stone.png"}, oneSound{1, "./hearm/pop.wav"},
        manySounds{29, "./hearm/pop.wav"};
    struct Case {
        LoadFailures pictures, sounds;
        const char* text;
    };
    // The word "first" appears only where a kind has more than one failure, since only one path is
    // kept. The ending goes by the total: one picture and one sound are each singular, yet
    // together they give "them". No failures at all give an empty text, so nothing is printed.
    const Case cases[] = {
        {none, none, ""},
        {onePicture, none,
         "Skyfloater: 1 picture (./see/stone.png) could not be loaded; playing on without it.\n"},
        {none, manySounds,
         "Skyfloater: 29 sounds (first ./hearm/pop.wav) could not be loaded; playing on without "
         "them.\n"},
        {onePicture, oneSound,
         "Skyfloater: 1 picture (./see/stone.png) and 1 sound (./hearm/pop.wav) could not be "
         "loaded; playing on without them.\n"},
        {pictures, manySounds,
         "Skyfloater: 3 pictures (first ./see/reddy2.png) and 29 sounds (first ./hearm/pop.wav) "
         "could not be loaded; playing on without them.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(load_failure_text(c.pictures, c.sounds), c.text);
}

}  // namespace

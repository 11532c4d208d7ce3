// The world built from the game's own embedded tables: the one way that start-up, the test
// fixtures and the benchmarks make it, so that each of them runs on the game's real values.
#pragma once

#include <string>

#include "shell/game_data.h"

// The file name of the balloon template in the sprite folder.
inline constexpr const char* BALLOON_TEMPLATE_FILE = "reddy2.png";

// A clean game state (clear_game_state) for a world of the game's own size: 640 x 480 at
// scale 1, no balloon colour chosen, and the embedded data as game.dataStream. start_game
// begins here, before the settings, the options and the screen change these; the tests and
// benchmarks that build a world begin here too.
void reset_game_state();

// The weapon and object-kind tables, the balloon's limits and sizes for a balloon image of the
// given size, a white sky and level 1 as the level to load (load_level then places it and
// starts the first run). The embedded data must be game.dataStream, and the sprites and sounds
// of its name lists must be in game.sprites and game.sounds already: the tables look up their
// sizes and handles by name.
void build_world(int balloonWidth, int balloonHeight);

// On the open screen, from the current folder (the data folder): the balloon template as
// sprite 1, the balloon in game.balloonColour as sprite 0, and every sprite of the embedded
// name list (load_sprite_list). The embedded data must be game.dataStream. The world is then
// built for the balloon sprite's size: build_world(sprite_width(0), sprite_height(0)).
// Returns the images that could not be loaded, the template first when it is one of them.
LoadFailures load_world_sprites();

// build_world without a screen, as the tests and benchmarks make it: the sprites registered
// with register_sprite_sizes from seeFolder, and the balloon the size of the balloon template
// there. Sounds, when wanted, go into game.sounds first.
void build_world_without_screen(const std::string& seeFolder);

// Without a screen: every sprite of the embedded name list goes into game.sprites with the
// height of its image in seeFolder ("<folder>/<name>.png") as the image's header gives it, and
// no image. The height is all the world's rules read of a sprite; drawing needs
// load_sprite_list. An image that cannot be read gives height 0.
void register_sprite_sizes(const std::string& seeFolder);

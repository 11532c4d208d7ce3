/*
 * Fills the game state from the embedded tables in stages. The reset comes first, because it sets
 * the data stream that the later stages read; sprites are loaded or registered next, and the
 * tables are built last, since they look sprites up by name.
 */
#include "shell/world_start.h"

#include "display/image_file_size.h"
#include "display/sprite.h"
#include "shell/game_data.h"
#include "system/text.h"
#include "world/balloon.h"
#include "world/balloon_colour.h"
#include "world/data_stream.h"
#include "world/game_state.h"
#include "world/kind_tables.h"

void reset_game_state() {
    clear_game_state();
    game.dataStream = &game_data_stream();
    game.screenWidth = 640;
    game.screenHeight = 480;
    game.scaleX = game.scaleY = 1;
    game.balloonColour = -1;
}

void build_world(int balloonWidth, int balloonHeight) {
    load_weapon_types();
    load_object_types();
    set_balloon_limits(balloonWidth, balloonHeight);
    game.skyTint1 = game.skyTint2 = game.skyTint3 = 255;
    game.levelNumber = 1;
}

LoadFailures load_world_sprites() {
    LoadFailures failures;
    const std::string balloon = std::string("./see/") + BALLOON_TEMPLATE_FILE;
    // A template that fails to load is noted and not fatal: recolouring and the sprite list still
    // run, so the result covers both sources.
    if (load_sprite(BALLOON_TEMPLATE_SPRITE, balloon.c_str(), SPRITE_TRANSFORMABLE) == 0)
        add_load_failures(failures, balloon);
    recolour_balloon(game.balloonColour);
    const LoadFailures list = load_sprite_list();
    add_load_failures(failures, list.firstPath, list.count);
    return failures;
}

void build_world_without_screen(const std::string& seeFolder) {
    register_sprite_sizes(seeFolder);
    const ImageFileSize balloon = png_file_size(seeFolder + "/" + BALLOON_TEMPLATE_FILE);
    build_world(balloon.width, balloon.height);
}

void register_sprite_sizes(const std::string& seeFolder) {
    set_data_cursor(DataLabel::SPRITE_NAMES);
    // An empty text ends the list. Names are lowered first, so the table key and the file name
    // agree.
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        name = lower_case(name);
        game.sprites.insert(name).height = png_file_size(seeFolder + "/" + name + ".png").height;
    }
}

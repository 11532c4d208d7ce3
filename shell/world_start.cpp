#include "shell/world_start.h"

#include <cstdint>
#include <fstream>

#include "display/sprite.h"
#include "shell/game_data.h"
#include "system/text.h"
#include "world/balloon.h"
#include "world/balloon_colour.h"
#include "world/data_stream.h"
#include "world/game_state.h"
#include "world/kind_tables.h"

namespace {

uint32_t big_endian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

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
    if (load_sprite(1, balloon.c_str(), SPRITE_TRANSFORMABLE) == 0)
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

ImageFileSize png_file_size(const std::string& path) {
    // The signature, then the IHDR chunk: length, type, width and height.
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    for (int i = 0; i < 8; ++i)
        if (header[i] != SIGNATURE[i]) return {0, 0};
    const uint32_t width = big_endian(header + 16), height = big_endian(header + 20);
    // A header may claim any 31-bit size; such a number is no height of ours.
    if (width > INT32_MAX || height > INT32_MAX) return {0, 0};
    return {int(width), int(height)};
}

void register_sprite_sizes(const std::string& seeFolder) {
    set_data_cursor(DataLabel::SPRITE_NAMES);
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        name = lower_case(name);
        game.sprites.insert(name).height = png_file_size(seeFolder + "/" + name + ".png").height;
    }
}

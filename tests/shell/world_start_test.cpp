#include "shell/world_start.h"

#include <gtest/gtest.h>

#include <string>

#include "display/image_file_size.h"

namespace {

TEST(WorldStart, TheGamesBalloonTemplateIs64By64) {
    // The game's own balloon template, read as the world without a screen reads it.
    const ImageFileSize balloon =
        png_file_size(std::string(SF_SOURCE_DIR) + "/game/see/" + BALLOON_TEMPLATE_FILE);
    EXPECT_EQ(balloon.width, 64);
    EXPECT_EQ(balloon.height, 64);
}

}  // namespace

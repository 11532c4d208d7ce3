// The quad log written through its records and read back as the same-quads floor reads it.
#include "platform/quad_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class QuadLog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sf_quad_log_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "quads.log").string();
    }
    void TearDown() override {
        quad_log_stop();
        fs::remove_all(dir_);
    }

    // Two frames: a sprite and the screen's texture over a sky; then the screen's texture is
    // made again larger and drawn in the second frame, with no clear of its own.
    void write_two_frames() {
        ASSERT_TRUE(quad_log_start(path_.c_str()));
        ASSERT_TRUE(quad_log_on());
        quad_log_view(0, 0, 640, 480);
        quad_log_texture(5, 128, 64, 4, false);
        quad_log_texture(9, 200, 30, 4, true);
        quad_log_clear(1.0f, 0.5f, 0.25f, 1.0f);
        quad_log_quad(5, CORNERS, TEXELS, 0.5f, true);
        quad_log_quad(9, CORNERS, TEXELS, 1.0f, false);
        quad_log_frame();
        quad_log_texture(9, 640, 480, 4, true);
        quad_log_quad(9, CORNERS, TEXELS, 1.0f, false);
        quad_log_quad(5, CORNERS, TEXELS, 1.0f, true);
        quad_log_frame();
        quad_log_stop();
    }

    std::string read_bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_bytes(const std::string& bytes) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    }

    static constexpr float CORNERS[8] = {10, 20, 138, 20, 138, 84, 10, 84};
    static constexpr float TEXELS[8] = {0, 0, 128, 0, 128, 64, 0, 64};
    fs::path dir_;
    std::string path_;
};

TEST_F(QuadLog, FramesComeBackWithTheirSkyQuadsAndEachTexturesDefinitionAtTheTime) {
    write_two_frames();
    QuadLogReplay log;
    std::string error;
    ASSERT_TRUE(quad_log_read(path_, INT64_MIN, INT64_MAX, log, error)) << error;
    EXPECT_EQ(log.view[2], 640);
    EXPECT_EQ(log.view[3], 480);
    ASSERT_EQ(log.frames.size(), 2u);
    ASSERT_EQ(log.textures.size(), 2u);  // texture 9 grew: one slot, at its largest

    const LoggedFrame& first = log.frames[0];
    EXPECT_EQ(first.clears, 1);
    EXPECT_FLOAT_EQ(first.clear[1], 0.5f);
    ASSERT_EQ(first.quads.size(), 2u);
    const LoggedQuad& sprite = first.quads[0];
    EXPECT_EQ(log.textures[size_t(sprite.slot)].width, 128);
    EXPECT_FALSE(log.textures[size_t(sprite.slot)].nearest);
    EXPECT_FLOAT_EQ(sprite.alpha, 0.5f);
    EXPECT_TRUE(sprite.blend);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(sprite.corners[i], CORNERS[i]);
        EXPECT_FLOAT_EQ(sprite.texels[i], TEXELS[i]);
    }
    EXPECT_EQ(log.textures[size_t(first.quads[1].slot)].width, 640);
    EXPECT_EQ(log.textures[size_t(first.quads[1].slot)].height, 480);
    EXPECT_FALSE(first.quads[1].blend);

    const LoggedFrame& second = log.frames[1];
    EXPECT_EQ(second.clears, 0);
    EXPECT_FLOAT_EQ(second.clear[2], 0.25f);  // the sky of the frame before
    ASSERT_EQ(second.quads.size(), 2u);
    EXPECT_EQ(second.quads[0].slot, first.quads[1].slot);
    EXPECT_EQ(second.quads[1].slot, sprite.slot);
    EXPECT_GE(second.presentedNs, first.presentedNs);
}

TEST_F(QuadLog, KeepsOnlyTheFramesOfTheStretchAskedAndTheTexturesTheyUse) {
    write_two_frames();
    QuadLogReplay all, later;
    std::string error;
    ASSERT_TRUE(quad_log_read(path_, INT64_MIN, INT64_MAX, all, error)) << error;
    const int64_t second = all.frames[1].presentedNs;
    ASSERT_TRUE(quad_log_read(path_, second, INT64_MAX, later, error)) << error;
    ASSERT_EQ(later.frames.size(), 1u);
    EXPECT_EQ(later.frames[0].presentedNs, second);
    ASSERT_EQ(later.textures.size(), 2u);
    // The first definition of texture 9 is drawn in no kept frame.
    EXPECT_EQ(later.textures[size_t(later.frames[0].quads[0].slot)].width, 640);
    EXPECT_EQ(later.view[2], 640);
    EXPECT_FALSE(quad_log_read(path_, second + 1, INT64_MAX, later, error));
}

TEST_F(QuadLog, ACutOffRecordDropsOnlyItsOwnFrame) {
    write_two_frames();
    const std::string whole = read_bytes();
    // The last record is the second frame's present (1 + 8 bytes): cut into it.
    write_bytes(whole.substr(0, whole.size() - 4));
    QuadLogReplay log;
    std::string error;
    ASSERT_TRUE(quad_log_read(path_, INT64_MIN, INT64_MAX, log, error)) << error;
    EXPECT_EQ(log.frames.size(), 1u);
}

TEST_F(QuadLog, RefusesWhatIsNotAWholeLog) {
    write_two_frames();
    const std::string whole = read_bytes();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string unknown = whole;
    unknown[8] = 'Z';  // the first record's kind
    std::string version = whole;
    version[4] = 2;
    // A quad of a texture the log never defined: the records after the view, without the
    // two texture definitions.
    const size_t firstTexture = 8 + 17, texturesEnd = firstTexture + 2 * 15;
    const std::string undefined = whole.substr(0, firstTexture) + whole.substr(texturesEnd);
    const Case cases[] = {
        {"empty", ""},
        {"another file", "GIF89a and more bytes"},
        {"another version", version},
        {"unknown record", unknown},
        {"undefined texture", undefined},
        {"no whole frame", whole.substr(0, 60)},
    };
    for (const Case& c : cases) {
        write_bytes(c.bytes);
        QuadLogReplay log;
        std::string error;
        EXPECT_FALSE(quad_log_read(path_, INT64_MIN, INT64_MAX, log, error)) << c.what;
        EXPECT_NE(error, "") << c.what;
    }
    QuadLogReplay log;
    std::string error;
    EXPECT_FALSE(quad_log_read((dir_ / "missing.log").string(), INT64_MIN, INT64_MAX, log, error));
}

TEST_F(QuadLog, AFileThatCannotBeMadeLeavesLoggingOff) {
    EXPECT_FALSE(quad_log_start((dir_ / "no" / "such" / "folder.log").string().c_str()));
    EXPECT_FALSE(quad_log_on());
    quad_log_quad(1, CORNERS, TEXELS, 1.0f, false);  // nothing to write to, no harm
}

}  // namespace

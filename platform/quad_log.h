// A log of what the screen draws, for measuring the game against a bare program that draws the
// same quads (bench/peers/quad_floor.cpp): every texture's size as it is defined, every textured
// quad in drawing order, every clear and every presented frame. Nothing is logged unless the
// environment variable SKYFLOATER_QUAD_LOG names a file when the first record would be written,
// or quad_log_start opened one; then that file is made anew (or emptied) and written as the
// game runs, frame by frame, so a game that is ended by a signal leaves every frame it
// presented complete in it. A file that cannot be made or written turns the log off for good,
// with one line on standard error; the game itself goes on.
//
// The file, all numbers little-endian: the 8 bytes "SFQL", version 1 (u32), then records,
// each one byte of kind followed by its fields:
//   'T' texture defined: name u32, width i32, height i32, components u8 (3 or 4), nearest u8
//   'V' view set up: x, y, width, height i32 (pixels of the drawable; the projection is
//       width x height pixels with the origin bottom-left)
//   'C' clear: red, green, blue, alpha f32
//   'Q' quad: texture name u32, corners 8 x f32 (x, y pairs in view pixels, lower-left,
//       lower-right, upper-right, upper-left), texels 8 x f32 (in texels of the texture, row 0
//       at the bottom), alpha f32, blend u8 (1: source-alpha over one-minus-source-alpha)
//   'F' frame presented: wall-clock time of the present, i64 nanoseconds since the epoch
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True while a log is being written; opens the one SKYFLOATER_QUAD_LOG names on the first call.
// Cheap: the drawing code asks it before every record.
bool quad_log_on();

// Opens the file as the log (closing any earlier one) and turns logging on; false when the file
// cannot be made. quad_log_stop writes out what is pending and closes it.
bool quad_log_start(const char* path);
void quad_log_stop();

// The records; each does nothing while the log is off.
void quad_log_texture(uint32_t texture, int width, int height, int components, bool nearest);
void quad_log_view(int x, int y, int width, int height);
void quad_log_clear(float red, float green, float blue, float alpha);
void quad_log_quad(uint32_t texture, const float corners[8], const float texels[8], float alpha,
                   bool blend);
// Notes a presented frame at the current wall-clock time and writes the frame out.
void quad_log_frame();

// A log read back, ready to be drawn again: textures has one slot for each texture name the
// kept frames draw, as large as the largest definition of that name they used (a texture that
// grew is held once, at its largest, as the game holds it), with the channels and filter of the
// last one. Texels stay in texels of the definition the quad was drawn with, which the slot's
// texture holds too.
struct LoggedTexture {
    int width, height, components;
    bool nearest;
};
struct LoggedQuad {
    int slot;  // index into QuadLogReplay::textures
    float corners[8], texels[8], alpha;
    bool blend;
};
struct LoggedFrame {
    int64_t presentedNs;
    float clear[4];  // the frame's first clear (the sky); the last frame's when it made none
    int clears;      // clears made during the frame
    std::vector<LoggedQuad> quads;
};
struct QuadLogReplay {
    int view[4];  // the last view set up before the first frame kept
    std::vector<LoggedTexture> textures;
    std::vector<LoggedFrame> frames;
};

// Reads the log at path, keeping the frames presented within [fromNs, toNs] (INT64_MIN and
// INT64_MAX keep them all). A record cut off at the end (a
// log being written, a game killed) ends the reading; the frame it belonged to is dropped.
// False, with the reason in error, when the file cannot be read, is not such a log, holds a
// record of an unknown kind or a quad of a texture never defined, or keeps no frame.
bool quad_log_read(const std::string& path, int64_t fromNs, int64_t toNs, QuadLogReplay& out,
                   std::string& error);

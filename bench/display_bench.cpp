// Display benchmarks, each beside the nearest outside peer in the same run:
// - the flat drawing of a typical frame (backdrop blocks, ground strip, the balloon's string,
//   three texts) on the screen canvas, with its copy in and write-back of what it drew on;
// - the same boxes on a memory canvas against SDL_FillRect on an SDL surface;
// - decoding a game sprite through the decoder list against libpng's simplified API.
// The screen benchmark needs an X server with GLX in DISPLAY.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_screen.h"
#include "display/canvas.h"
#include "display/image_codec.h"
#include "display/screen.h"
#include "display/sprite.h"
#include "display/text.h"
#include "windows/windows.h"

namespace {

struct Box {
    int x, y, w, h;
    uint32_t colour;
};

// Backdrop blocks along the bottom, a ground strip, a few larger blocks.
std::vector<Box> frame_boxes() {
    std::vector<Box> boxes;
    for (int i = 0; i < 40; ++i)
        boxes.push_back({i * 17 - 20, 300 + (i * 37) % 90, 32, 480 - 300 - (i * 37) % 90,
                         0x3060A0u + static_cast<uint32_t>(i) * 0x010203u});
    boxes.push_back({0, 440, 640, 40, 0x206020});
    for (int i = 0; i < 6; ++i) boxes.push_back({60 + i * 90, 120, 48, 64, 0x808080});
    return boxes;
}

void draw_boxes(const std::vector<Box>& boxes) {
    for (const Box& b : boxes) fill_box(b.x, b.y, b.w, b.h, b.colour);
}

void draw_string_and_texts(int font) {
    // The balloon's string: twenty short segments.
    int x = 320, y = 200;
    for (int i = 0; i < 20; ++i) {
        const int nx = x + ((i % 3) - 1) * 2, ny = y + 6;
        draw_line(x, y, nx, ny, 0xFFFFFF);
        x = nx;
        y = ny;
    }
    set_canvas_font(font);
    set_draw_mode(DRAW_TEXT_OVER);
    draw_text(10, 10, "Survived 123.4 ABU", 0x000000);
    draw_text(10, 30, "Record: 456.7 ABU", 0x000000);
    draw_text(500, 460, "Skyfloater 1.3", 0xFFFFFF);
    set_draw_mode(0);
}

int bench_font() {
    static int font = [] {
        init_fonts();
        return load_font(0, "Arial", 14);
    }();
    return font;
}

void BM_ScreenCanvasFrame(benchmark::State& state) {
    if (!open_bench_screen()) {
        state.SkipWithError("no X server with GLX in DISPLAY");
        return;
    }
    const std::vector<Box> boxes = frame_boxes();
    const int font = bench_font();
    for (auto _ : state) {
        clear_screen(0xFFCDCD);
        if (begin_drawing(screen_canvas()) == 0) {
            state.SkipWithError("screen canvas failed");
            return;
        }
        draw_boxes(boxes);
        draw_string_and_texts(font);
        end_drawing();
        flip_screen();
    }
}
// CPU time of the whole process: llvmpipe rasterises on threads of its own.
BENCHMARK(BM_ScreenCanvasFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_CanvasBoxes(benchmark::State& state) {
    const std::vector<Box> boxes = frame_boxes();
    end_drawing();
    if (begin_drawing(memory_canvas(640, 480, CANVAS_RGB | CANVAS_BOTTOM_UP)) == 0) {
        state.SkipWithError("no canvas");
        return;
    }
    for (auto _ : state) {
        draw_boxes(boxes);
        benchmark::DoNotOptimize(canvas_pixels());
        benchmark::ClobberMemory();
    }
    end_drawing();
}
BENCHMARK(BM_CanvasBoxes)->Unit(benchmark::kMicrosecond);

void BM_SdlFillRectBoxes(benchmark::State& state) {
    const std::vector<Box> boxes = frame_boxes();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 24, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) {
        state.SkipWithError("no SDL surface");
        return;
    }
    for (auto _ : state) {
        for (const Box& b : boxes) {
            SDL_Rect r{b.x, b.y, b.w, b.h};
            SDL_FillRect(surface, &r,
                         SDL_MapRGB(surface->format, b.colour & 0xFF, (b.colour >> 8) & 0xFF,
                                    (b.colour >> 16) & 0xFF));
        }
        benchmark::DoNotOptimize(surface->pixels);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlFillRectBoxes)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> sprite_file() {
    // A game sprite beside this file's folder: ../game/see/came1.png.
    std::string path = __FILE__;
    path = path.substr(0, path.rfind('/')) + "/../game/see/came1.png";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_PngDecode(benchmark::State& state) {
    const std::vector<uint8_t> data = sprite_file();
    init_image_decoding();
    register_bmp_decoder();
    register_png_decoder();
    if (data.empty() || open_image_data(data.data(), data.size()) == 0) {
        state.SkipWithError("sprite file missing");
        return;
    }
    close_image();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        open_image_data(data.data(), data.size());
        const int pitch = image_width() * image_depth() / 8;
        pixels.resize(static_cast<size_t>(pitch) * image_height());
        if (decode_image(pixels.data(), pitch, 0) != 1) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMicrosecond);

void BM_LibpngSimplifiedDecode(benchmark::State& state) {
    const std::vector<uint8_t> data = sprite_file();
    if (data.empty()) {
        state.SkipWithError("sprite file missing");
        return;
    }
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
            state.SkipWithError("libpng refused the file");
            return;
        }
        // The same pixels as ours: three bytes a pixel, four only for a file with alpha.
        image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        pixels.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngSimplifiedDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

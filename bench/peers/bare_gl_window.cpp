// The bare peers of the play-cost measurement: an SDL2 window of 640 x 480 with a GL
// compatibility context, presented each frame with the game's own fixed 10 ms wait and without
// waiting for the refresh, as the game's window does. Without arguments nothing is drawn but a
// clear to one colour. With --quad each frame also draws one 128 x 128 rectangle texture,
// linearly filtered and blended at half strength, as the game draws one sprite: the least any
// program that puts a picture on the screen through this GL asks of the software rasteriser
// (its shader compiler among it). It runs until it is asked to quit or receives SIGTERM.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <csignal>
#include <cstring>
#include <vector>

namespace {
volatile std::sig_atomic_t stop = 0;
void on_signal(int) {
    stop = 1;
}

// A texture of a soft-edged disc, its size in texels, made current on the rectangle target.
GLuint make_quad_texture(int side) {
    std::vector<unsigned char> rgba(size_t(side) * size_t(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            unsigned char* p = &rgba[(size_t(y) * size_t(side) + size_t(x)) * 4];
            const int dx = x - side / 2, dy = y - side / 2;
            p[0] = static_cast<unsigned char>(x * 2);
            p[1] = static_cast<unsigned char>(y * 2);
            p[2] = 160;
            p[3] = dx * dx + dy * dy < side * side / 4 ? 255 : 0;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    return texture;
}

void draw_quad(int side, int frame) {
    const float x = static_cast<float>(100 + frame % 300), y = 100.0f;
    const float s = static_cast<float>(side);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(s, 0);
    glVertex2f(x + s, y);
    glTexCoord2f(s, s);
    glVertex2f(x + s, y + s);
    glTexCoord2f(0, s);
    glVertex2f(x, y + s);
    glEnd();
}
}  // namespace

int main(int argc, char** argv) {
    const bool quad = argc > 1 && std::strcmp(argv[1], "--quad") == 0;
    std::signal(SIGTERM, on_signal);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare GL window", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_OPENGL);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    SDL_GL_SetSwapInterval(0);
    constexpr int SIDE = 128;
    if (quad) {
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 0, 480, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        make_quad_texture(SIDE);
    }
    for (int frame = 0; !stop; ++frame) {
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT) stop = 1;
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (quad) draw_quad(SIDE, frame);
        SDL_GL_SwapWindow(window);
        SDL_Delay(10);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

#include "platform/gl_context.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

namespace {

SDL_GLContext context = nullptr;
SDL_Window* contextWindow = nullptr;

}  // namespace

bool create_gl_context(HostWindow window) {
    destroy_gl_context();
    SDL_Window* w = window ? SDL_GetWindowFromID(window) : nullptr;
    if (!w) return false;
    SDL_GLContext made = SDL_GL_CreateContext(w);
    if (!made) return false;
    if (SDL_GL_MakeCurrent(w, made) != 0 ||
        !(SDL_GL_ExtensionSupported("GL_ARB_texture_rectangle") ||
          SDL_GL_ExtensionSupported("GL_EXT_texture_rectangle") ||
          SDL_GL_ExtensionSupported("GL_NV_texture_rectangle"))) {
        SDL_GL_DeleteContext(made);
        return false;
    }
    context = made;
    contextWindow = w;
    return true;
}

void destroy_gl_context() {
    if (!context) return;
    SDL_GL_MakeCurrent(contextWindow, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;
    contextWindow = nullptr;
}

bool gl_context_exists() {
    return context != nullptr;
}

void set_up_gl_view(int x, int y, int width, int height) {
    if (!context) return;
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(RECTANGLE_TEXTURE_TARGET);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void clear_gl_colour(float red, float green, float blue, float alpha) {
    if (!context) return;
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool set_gl_swap_interval(int interval) {
    return context && SDL_GL_SetSwapInterval(interval) == 0;
}

void swap_gl_buffers() {
    if (context) SDL_GL_SwapWindow(contextWindow);
}

uint32_t read_gl_pixel(int x, int y) {
    if (!context) return 0;
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 |
           uint32_t(rgba[3]) << 24;
}

/*
 * Owns the single OpenGL context, the window it draws to and an optional offscreen picture, all
 * kept in file-level variables. Creation tries the SDL attributes in force, then a desktop core
 * profile, and stores the context only once the quad program is built; the drawing calls below do
 * nothing without it. While an offscreen picture exists its framebuffer stays bound, so drawing
 * lands there until presenting scales it into the window and swaps. Functions that change GL
 * state, read pixels or swap flush the quads first, so that these are drawn under the state they
 * were issued for.
 */
#include "platform/gl_context.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "platform/failure_reason.h"
#include "platform/gl_draw.h"
#include "platform/quad_log.h"

namespace {

SDL_GLContext context = nullptr;
SDL_Window* contextWindow = nullptr;
bool contextIsEs = false;

// The offscreen picture: a framebuffer with one colour renderbuffer; 0 while there is none.
GLuint offscreenFramebuffer = 0;
GLuint offscreenColour = 0;
int offscreenWidth = 0, offscreenHeight = 0;

}  // namespace

bool create_gl_context(HostWindow window) {
    // A second call replaces the old context, and the old one is gone even when the new one then
    // fails.
    destroy_gl_context();
    SDL_Window* w = window ? SDL_GetWindowFromID(window) : nullptr;
    if (!w) return false;
    SDL_GLContext made = SDL_GL_CreateContext(w);
    if (!made) {
        // A driver without OpenGL ES runs the same program on a desktop core context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        made = SDL_GL_CreateContext(w);
        // SDL's attributes are global and outlast this call, so they are set to ES 3.0 whether or
        // not the desktop attempt worked, and the next creation asks for ES first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    if (!made) {
        note_sdl_failure();
        return false;
    }
    if (SDL_GL_MakeCurrent(w, made) != 0) {
        note_sdl_failure();
        SDL_GL_DeleteContext(made);
        return false;
    }
    if (!gl_make_quad_program()) {
        note_failure_reason("OpenGL", "the driver refused the quad shader program");
        // The context is not stored yet, so destroy_gl_context would not see it; each failure path
        // deletes it here.
        SDL_GL_MakeCurrent(w, nullptr);
        SDL_GL_DeleteContext(made);
        return false;
    }
    context = made;
    contextWindow = w;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // ES drivers begin the version string with "OpenGL ES", while a desktop one begins with the
    // number, such as "3.3"; the nine characters compared tell them apart.
    contextIsEs = version != nullptr && SDL_strncmp(version, "OpenGL ES", 9) == 0;
    return true;
}

void destroy_gl_context() {
    if (!context) return;
    // The offscreen objects and the program are deleted while the context is still current,
    // because GL calls need one; the pointers are cleared last, since these steps still use them.
    destroy_gl_offscreen();
    gl_delete_quad_program();
    SDL_GL_MakeCurrent(contextWindow, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;
    contextWindow = nullptr;
}

bool gl_context_exists() {
    return context != nullptr;
}

bool gl_context_is_es() {
    return context != nullptr && contextIsEs;
}

void set_up_gl_view(int x, int y, int width, int height) {
    if (!context) return;
    gl_flush_quads();
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
    // glClear ignores the viewport but obeys the scissor box, so this test keeps the clear below,
    // and later ones, inside the view.
    glEnable(GL_SCISSOR_TEST);
    gl_set_quad_view(width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    quad_log_view(x, y, width, height);
}

void clear_gl_colour(float red, float green, float blue, float alpha) {
    if (!context) return;
    gl_flush_quads();
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    quad_log_clear(red, green, blue, alpha);
}

bool set_gl_swap_interval(int interval) {
    return context && SDL_GL_SetSwapInterval(interval) == 0;
}

void swap_gl_buffers() {
    if (!context) return;
    gl_flush_quads();
    SDL_GL_SwapWindow(contextWindow);
    quad_log_frame();
}

uint32_t read_gl_pixel(int x, int y) {
    if (!context) return 0;
    gl_flush_quads();
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Red ends up in the lowest byte: the bytes 1, 2, 3, 4 give 0x04030201. Building it by shifts
    // makes the result independent of the machine's byte order.
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 |
           uint32_t(rgba[3]) << 24;
}

bool gl_drawable_size(int* width, int* height) {
    if (!context) return false;
    SDL_GL_GetDrawableSize(contextWindow, width, height);
    return true;
}

bool create_gl_offscreen(int width, int height) {
    gl_flush_quads();
    destroy_gl_offscreen();
    // The previous picture is already gone at this point, so a refused size leaves none, and
    // drawing goes to the window again.
    if (!context || width <= 0 || height <= 0) return false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest) return false;
    // Errors left over from earlier calls are drained, so that the check after the setup reports
    // only what these calls caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenRenderbuffers(1, &offscreenColour);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreenColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &offscreenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              offscreenColour);
    if (glGetError() != GL_NO_ERROR ||
        glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The framebuffer name is set by now, so the ordinary teardown frees both objects and
        // binds the window's framebuffer again.
        destroy_gl_offscreen();
        return false;
    }
    offscreenWidth = width;
    offscreenHeight = height;
    return true;
}

void destroy_gl_offscreen() {
    gl_flush_quads();
    if (!context || offscreenFramebuffer == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &offscreenFramebuffer);
    glDeleteRenderbuffers(1, &offscreenColour);
    offscreenFramebuffer = offscreenColour = 0;
    offscreenWidth = offscreenHeight = 0;
}

bool gl_offscreen_exists() {
    return offscreenFramebuffer != 0;
}

void present_gl_offscreen(int x, int y, int width, int height) {
    if (!context || offscreenFramebuffer == 0) return;
    gl_flush_quads();
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(contextWindow, &drawableWidth, &drawableHeight);
    GLfloat clear[4];
    // The clear colour is GL state that callers may have set; it is saved here because the black
    // bars overwrite it, and put back at the end.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreenFramebuffer);
    // The bars: everything of the drawable outside the picture is black.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The picture is stretched to the target rectangle: 640x480 shown at x 240, y 0 with size
    // 1440x1080 in a 1920x1080 drawable leaves black bars 240 columns wide on both sides.
    glBlitFramebuffer(0, 0, offscreenWidth, offscreenHeight, x, y, x + width, y + height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(contextWindow);
    // Back to the picture, with the view every drawing module relies on.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFramebuffer);
    glViewport(0, 0, offscreenWidth, offscreenHeight);
    // Only the test was switched off; the scissor box itself was not changed, so enabling it again
    // restores the old clipping.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

#include "platform/gl_draw.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

constexpr GLenum TARGET = GL_TEXTURE_RECTANGLE_ARB;

GLenum format_of(GlPixels layout) {
    return layout.components == 4 ? GL_RGBA : GL_RGB;
}

}  // namespace

uint32_t gl_new_texture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

void gl_delete_texture(uint32_t texture) {
    GLuint name = texture;
    if (name != 0) glDeleteTextures(1, &name);
}

int gl_max_texture_size() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &size);
    return size;
}

void gl_clear_errors() {
    // A context without a current binding keeps answering GL_INVALID_OPERATION; bound the loop.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool gl_ok() {
    return glGetError() == GL_NO_ERROR;
}

bool gl_upload_texture(uint32_t texture, int width, int height, const uint8_t* pixels,
                       GlPixels layout, bool nearest) {
    gl_clear_errors();
    glBindTexture(TARGET, texture);
    if (nearest) {
        glTexParameteri(TARGET, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(TARGET, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, layout.alignment);
    glTexImage2D(TARGET, 0, layout.components == 4 ? GL_RGBA8 : GL_RGB8, width, height, 0,
                 format_of(layout), GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return gl_ok();
}

bool gl_read_texture(uint32_t texture, uint8_t* out, GlPixels layout) {
    gl_clear_errors();
    glBindTexture(TARGET, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, layout.alignment);
    glGetTexImage(TARGET, 0, format_of(layout), GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return gl_ok();
}

bool gl_read_frame(int x, int y, int width, int height, uint8_t* out, GlPixels layout) {
    gl_clear_errors();
    glPixelStorei(GL_PACK_ALIGNMENT, layout.alignment);
    glReadPixels(x, y, width, height, format_of(layout), GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return gl_ok();
}

bool gl_allocate_texture_bgra(uint32_t texture, int width, int height) {
    gl_clear_errors();
    glBindTexture(TARGET, texture);
    glTexParameteri(TARGET, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(TARGET, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // An unsized internal format lets the driver pick its storage by the uploads' order: a
    // sized GL_RGBA8 makes Mesa keep R, G, B, A and swap every texel of every upload.
    glTexImage2D(TARGET, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 nullptr);
    return gl_ok();
}

bool gl_update_texture_bgra(uint32_t texture, int x, int y, int width, int height,
                            const uint8_t* bgra, int rowPixels) {
    gl_clear_errors();
    glBindTexture(TARGET, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    glTexSubImage2D(TARGET, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bgra);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return gl_ok();
}

bool gl_read_frame_rgb_rows(int x, int y, int width, int height, uint8_t* out, int rowPixels) {
    gl_clear_errors();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return gl_ok();
}

void gl_finish() {
    glFinish();
}

void gl_draw_quad(uint32_t texture, const float corners[8], const float texels[8], float alpha,
                  bool blend) {
    glBindTexture(TARGET, texture);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // An unblended quad at full strength takes its texels as they are: the same pixels as
    // multiplying by white, through a shorter program on a software rasteriser.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
              !blend && alpha == 1.0f ? GL_REPLACE : GL_MODULATE);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(texels[2 * i], texels[2 * i + 1]);
        glVertex3f(corners[2 * i], corners[2 * i + 1], 0.0f);
    }
    glEnd();
}

void gl_end_quads() {
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

#include "platform/gl_draw.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/quad_log.h"

namespace {

// One linked program and where its inputs live.
struct Program {
    GLuint name;
    GLint viewScale, textureSize, alpha;
};

// One corner of a queued quad: where it goes (context pixels) and the texel it shows.
struct QuadVertex {
    float x, y, s, t;
};

// Quads are queued while they share a texture, its size, the blending and the alpha, and drawn
// as one call when anything else is asked of the GL: each draw call costs a software
// rasteriser a round of state set-up in every tile it touches, so a frame's runs of quads from
// one texture (the canvas's rectangles, a flock of the same bird) go as one.
struct QuadBatch {
    GLuint texture;
    int width, height;
    float alpha;
    bool blend;
    // Six a quad: its triangles (0, 1, 2) and (0, 2, 3) of its corners, as a fan of them
    // makes them.
    std::vector<QuadVertex> vertices;
};

// The quad programs of the current context (blended and opaque, the same vertex program), and
// the state the quads leave; names 0 while there are none.
struct QuadPrograms {
    Program blended, opaque;
    GLuint vertexArray;
    GLuint vertexBuffer;
    GLuint readFramebuffer;  // made on the first texture read-back
    const Program* inUse;
    QuadBatch batch;
};
QuadPrograms quads{};

// Corner and texel of each vertex come from the queued quads' vertex buffer. Texel coordinates
// become the texture's own, 0 to 1 across it. The texture's size comes with the batch: a
// vertex program that samples no texture keeps no hold on one.
constexpr const char* VERTEX_SHADER = R"(
uniform vec2 viewScale;
uniform vec2 textureSize;
in vec2 corner;
in vec2 texel;
out vec2 place;
void main() {
    place = texel / textureSize;
    gl_Position = vec4(corner * viewScale - 1.0, 0.0, 1.0);
}
)";

// Two fragment programs of the plainest form, which a software rasteriser runs on its fast
// paths: blended quads take the texel with its alpha scaled; replacing ones the texel's colour,
// opaque.
constexpr const char* BLENDED_SHADER = R"(
precision highp float;
uniform highp sampler2D picture;
uniform float alpha;
in vec2 place;
out vec4 colour;
void main() {
    colour = texture(picture, place) * vec4(1.0, 1.0, 1.0, alpha);
}
)";
constexpr const char* OPAQUE_SHADER = R"(
precision highp float;
uniform highp sampler2D picture;
in vec2 place;
out vec4 colour;
void main() {
    colour = vec4(texture(picture, place).rgb, 1.0);
}
)";

// An ES 3 context (and WebGL 2) takes GLSL ES 3.00; a desktop core context the same program
// as GLSL 3.30.
const char* shader_version() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool es = version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
    return es ? "#version 300 es\n" : "#version 330 core\n";
}

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    if (shader == 0) return 0;
    const char* parts[2] = {shader_version(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint done = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (done != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Pixel rows of 3 components at the alignment, as bytes per row.
size_t row_bytes(int width, GlPixels layout) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(layout.components);
    const size_t align = layout.alignment > 1 ? static_cast<size_t>(layout.alignment) : 1;
    return (bytes + align - 1) / align * align;
}

std::unique_ptr<uint8_t[]> rgba_buffer(int width, int height) {
    return std::unique_ptr<uint8_t[]>(
        new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height) * 4]);
}

// Reads the rectangle of the bound read framebuffer as tight RGBA rows, or narrows it into
// 3-component rows of the layout.
bool read_pixels(int x, int y, int width, int height, uint8_t* out, GlPixels layout) {
    if (layout.components == 4) {
        glPixelStorei(GL_PACK_ALIGNMENT, layout.alignment);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return gl_ok();
    }
    const std::unique_ptr<uint8_t[]> rgba = rgba_buffer(width, height);
    if (!rgba) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (!gl_ok()) return false;
    const size_t pitch = row_bytes(width, layout);
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = rgba.get() + static_cast<size_t>(row) * width * 4;
        uint8_t* to = out + static_cast<size_t>(row) * pitch;
        for (int i = 0; i < width; ++i, in += 4, to += 3) std::memcpy(to, in, 3);
    }
    return true;
}

void set_quad_filters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The most quads one call draws (a bound on the queue's memory, about 400 KB).
constexpr size_t BATCH_QUADS = 4096;

// Draws the queued quads as one call and empties the queue.
void draw_batch() {
    QuadBatch& b = quads.batch;
    const size_t count = b.vertices.size() / 6;
    if (count == 0) return;
    const Program& program = b.blend ? quads.blended : quads.opaque;
    if (&program != quads.inUse) {
        glUseProgram(program.name);
        if (b.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        quads.inUse = &program;
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glUniform2f(program.textureSize, static_cast<float>(b.width), static_cast<float>(b.height));
    if (b.blend) glUniform1f(program.alpha, b.alpha);
    // Fresh storage each time, so that filling it never waits for a draw still reading the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(QuadVertex)),
                 b.vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count * 6));
    b.vertices.clear();
}

}  // namespace

void gl_flush_quads() {
    if (quads.inUse != nullptr) draw_batch();
}

uint32_t gl_new_texture() {
    gl_flush_quads();
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

void gl_delete_texture(uint32_t texture) {
    gl_flush_quads();
    GLuint name = texture;
    if (name != 0) glDeleteTextures(1, &name);
}

int gl_max_texture_size() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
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
                       GlPixels layout) {
    gl_flush_quads();
    gl_clear_errors();
    std::unique_ptr<uint8_t[]> widened;
    if (layout.components == 3 && width > 0 && height > 0) {
        widened = rgba_buffer(width, height);
        if (!widened) return false;
        const size_t pitch = row_bytes(width, layout);
        uint8_t* to = widened.get();
        for (int row = 0; row < height; ++row) {
            const uint8_t* in = pixels + static_cast<size_t>(row) * pitch;
            for (int i = 0; i < width; ++i, in += 3, to += 4) {
                std::memcpy(to, in, 3);
                to[3] = 255;
            }
        }
        pixels = widened.get();
        layout = GlPixels{4, 1};
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    set_quad_filters();
    glPixelStorei(GL_UNPACK_ALIGNMENT, layout.alignment);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    quad_log_texture(texture, width, height, 4, true);
    return gl_ok();
}

bool gl_read_texture(uint32_t texture, int width, int height, uint8_t* out, GlPixels layout) {
    gl_flush_quads();
    gl_clear_errors();
    if (quads.readFramebuffer == 0) glGenFramebuffers(1, &quads.readFramebuffer);
    if (quads.readFramebuffer == 0) return false;
    GLint drawnFrom = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &drawnFrom);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, quads.readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool read = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                read_pixels(0, 0, width, height, out, layout);
    // Let go of the texture, so that deleting it later frees it at once.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawnFrom));
    return read && gl_ok();
}

bool gl_read_frame(int x, int y, int width, int height, uint8_t* out, GlPixels layout) {
    gl_flush_quads();
    gl_clear_errors();
    return read_pixels(x, y, width, height, out, layout);
}

bool gl_read_frame_rows(int x, int y, int width, int height, uint8_t* out, int rowPixels) {
    gl_flush_quads();
    gl_clear_errors();
    glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return gl_ok();
}

bool gl_allocate_texture(uint32_t texture, int width, int height) {
    gl_flush_quads();
    gl_clear_errors();
    glBindTexture(GL_TEXTURE_2D, texture);
    set_quad_filters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    quad_log_texture(texture, width, height, 4, true);
    return gl_ok();
}

bool gl_update_texture(uint32_t texture, int x, int y, int width, int height, const uint8_t* rgba,
                       int rowPixels) {
    gl_flush_quads();
    gl_clear_errors();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return gl_ok();
}

void gl_finish() {
    gl_flush_quads();
    glFinish();
}

void gl_draw_quad(uint32_t texture, int width, int height, const float corners[8],
                  const float texels[8], float alpha, bool blend) {
    if (width <= 0 || height <= 0) return;
    if (quads.inUse == nullptr) return;
    quad_log_quad(texture, corners, texels, alpha, blend);
    QuadBatch& b = quads.batch;
    // An opaque quad does not use its alpha.
    const float a = blend ? alpha : 1.0f;
    const bool same = b.texture == texture && b.width == width && b.height == height &&
                      b.blend == blend && (b.alpha == a || !blend);
    if (!b.vertices.empty() && (!same || b.vertices.size() / 6 >= BATCH_QUADS)) draw_batch();
    if (b.vertices.empty()) {
        b.texture = texture;
        b.width = width;
        b.height = height;
        b.blend = blend;
        b.alpha = a;
    }
    try {
        for (int i : {0, 1, 2, 0, 2, 3})
            b.vertices.push_back(
                {corners[2 * i], corners[2 * i + 1], texels[2 * i], texels[2 * i + 1]});
    } catch (const std::bad_alloc&) {
        // No room to queue it: what is queued is drawn, and this quad is lost with its frame.
        b.vertices.resize(b.vertices.size() / 6 * 6);
        draw_batch();
    }
}

void gl_end_quads() {
    if (quads.inUse == nullptr) return;
    draw_batch();
    glDisable(GL_BLEND);
    glUseProgram(quads.opaque.name);
    quads.inUse = &quads.opaque;
}

namespace {

// Links the vertex program with the fragment one; name 0 when the driver refuses.
Program link(const char* fragmentSource) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint name = vertex != 0 && fragment != 0 ? glCreateProgram() : 0;
    if (name != 0) {
        glAttachShader(name, vertex);
        glAttachShader(name, fragment);
        glBindAttribLocation(name, 0, "corner");
        glBindAttribLocation(name, 1, "texel");
        glLinkProgram(name);
    }
    // The program keeps what it was linked from.
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    if (name != 0) glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        if (name != 0) glDeleteProgram(name);
        return Program{};
    }
    Program p{name, glGetUniformLocation(name, "viewScale"),
              glGetUniformLocation(name, "textureSize"), glGetUniformLocation(name, "alpha")};
    glUseProgram(name);
    glUniform1i(glGetUniformLocation(name, "picture"), 0);
    return p;
}

}  // namespace

bool gl_make_quad_program() {
    // Whatever there was went with its context.
    quads = QuadPrograms{};
    QuadPrograms made{};
    made.blended = link(BLENDED_SHADER);
    made.opaque = link(OPAQUE_SHADER);
    // No more programs are compiled: the compiler's tables (megabytes in Mesa) can go.
    glReleaseShaderCompiler();
    if (made.blended.name == 0 || made.opaque.name == 0) {
        if (made.blended.name != 0) glDeleteProgram(made.blended.name);
        if (made.opaque.name != 0) glDeleteProgram(made.opaque.name);
        return false;
    }
    // The queued quads' corners and texels.
    glGenVertexArrays(1, &made.vertexArray);
    glBindVertexArray(made.vertexArray);
    glGenBuffers(1, &made.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, made.vertexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    glUseProgram(made.opaque.name);
    quads = made;
    quads.inUse = &quads.opaque;
    return gl_ok();
}

void gl_delete_quad_program() {
    if (quads.inUse != nullptr) {
        glDeleteProgram(quads.blended.name);
        glDeleteProgram(quads.opaque.name);
        glDeleteVertexArrays(1, &quads.vertexArray);
        glDeleteBuffers(1, &quads.vertexBuffer);
        if (quads.readFramebuffer != 0) glDeleteFramebuffers(1, &quads.readFramebuffer);
    }
    quads = QuadPrograms{};
}

void gl_set_quad_view(int width, int height) {
    if (quads.inUse == nullptr || width <= 0 || height <= 0) return;
    draw_batch();
    const float sx = static_cast<float>(2.0 / width), sy = static_cast<float>(2.0 / height);
    for (const Program* p : {&quads.blended, &quads.opaque}) {
        glUseProgram(p->name);
        glUniform2f(p->viewScale, sx, sy);
    }
    glUseProgram(quads.inUse->name);
}

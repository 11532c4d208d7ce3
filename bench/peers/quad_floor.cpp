// The same-quads floor of the play-cost measurement: a bare SDL2 + GL program that draws again,
// frame after frame, the quads a recorded stretch of the game drew (a quad log, see
// platform/quad_log.h): the same window and view, the same textures' sizes, channels and
// filters, the same quads with their blending, alpha and order over one clear to the frame's
// sky colour, presented with the game's own 10 ms wait and without waiting for the refresh.
// It does the least any program drawing those quads must: every texture is made once, before
// the first frame, and never uploaded again; a frame's quads go into a vertex buffer as the
// frame is drawn (a few kilobytes), and the frame is one draw call for each run of quads with
// the same texture and blending, through one small shader, on the kind of context the game draws on
// (OpenGL ES 3.0, or GL 3.3 core without ES). At the end of the log it starts again at its first
// kept frame. It runs until it is asked to quit, receives SIGTERM, or has drawn --frames frames
// (--frames=0 reads the log, prints what it keeps and ends).
//
//   quad_floor LOG [FROM_NS TO_NS] [--frames=N]
//   quad_floor --one-quad [--frames=N]
//
// FROM_NS and TO_NS keep only the frames the game presented within that stretch of wall-clock
// time (nanoseconds since the epoch, as the log notes them). --one-quad draws, instead of a
// log, what bench/peers/bare_gl_window.cpp --quad draws (one 128 x 128 texture blended at half
// strength over a white clear, moving along), but on the game's kind of context and through
// this program's shader: the least a program drawing anything the way the game draws asks.
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/quad_log.h"

namespace {

volatile std::sig_atomic_t stop = 0;
void on_signal(int) {
    stop = 1;
}

// The shaders' bodies; each gets the version line of the context's language first.
const char* const VERTEX_SHADER = R"(
uniform vec2 viewSize;
in vec2 corner;
in vec2 texel;
in float alpha;
out vec2 uv;
out float strength;
void main() {
    gl_Position = vec4(corner / viewSize * 2.0 - 1.0, 0.0, 1.0);
    uv = texel;
    strength = alpha;
}
)";
const char* const FRAGMENT_SHADER = R"(
precision mediump float;
uniform sampler2D image;
in vec2 uv;
in float strength;
out vec4 colour;
void main() {
    colour = texture(image, uv) * vec4(1.0, 1.0, 1.0, strength);
}
)";

GLuint compile(GLenum kind, const char* version, const char* source) {
    GLuint shader = glCreateShader(kind);
    const char* parts[2] = {version, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "quad_floor: shader: %s\n", log);
        return 0;
    }
    return shader;
}

// A texture of the logged size and channels, filled with a soft-edged pattern (opaque where it
// has no alpha), made once.
GLuint make_texture(const LoggedTexture& t) {
    const int channels = t.components == 3 ? 3 : 4;
    std::vector<unsigned char> pixels(size_t(t.width) * size_t(t.height) * size_t(channels));
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            unsigned char* p =
                &pixels[(size_t(y) * size_t(t.width) + size_t(x)) * size_t(channels)];
            p[0] = static_cast<unsigned char>(x * 3);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = 160;
            if (channels == 4) p[3] = ((x / 8 + y / 8) % 3) == 0 ? 0 : 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = t.nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, channels == 3 ? GL_RGB8 : GL_RGBA8, t.width, t.height, 0,
                 channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

// A frame's vertices (x, y, u, v, alpha per vertex; two triangles per quad), written into
// vertices, which keeps its memory from frame to frame.
void frame_vertices(const QuadLogReplay& log, const LoggedFrame& frame,
                    std::vector<float>& vertices) {
    vertices.clear();
    for (const LoggedQuad& q : frame.quads) {
        const LoggedTexture& t = log.textures[size_t(q.slot)];
        for (int corner : {0, 1, 2, 0, 2, 3}) {
            vertices.push_back(q.corners[2 * corner]);
            vertices.push_back(q.corners[2 * corner + 1]);
            vertices.push_back(q.texels[2 * corner] / float(t.width));
            vertices.push_back(q.texels[2 * corner + 1] / float(t.height));
            vertices.push_back(q.alpha);
        }
    }
}

// The one-quad window's frames: a 128 x 128 texture at half strength over white, moving one
// pixel a frame along 300 places.
QuadLogReplay one_quad() {
    constexpr float SIDE = 128;
    QuadLogReplay log{{0, 0, 640, 480}, {{int(SIDE), int(SIDE), 4, true}}, {}};
    for (int frame = 0; frame < 300; ++frame) {
        const float x = float(100 + frame), y = 100;
        LoggedQuad q{0,
                     {x, y, x + SIDE, y, x + SIDE, y + SIDE, x, y + SIDE},
                     {0, 0, SIDE, 0, SIDE, SIDE, 0, SIDE},
                     0.5f,
                     true};
        log.frames.push_back({0, {1, 1, 1, 1}, 1, {q}});
    }
    return log;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    long frameLimit = -1;
    bool oneQuad = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frameLimit = std::strtol(argv[i] + 9, nullptr, 10);
        else if (std::strcmp(argv[i], "--one-quad") == 0)
            oneQuad = true;
        else
            positional.emplace_back(argv[i]);
    }
    if (oneQuad ? !positional.empty() : positional.size() != 1 && positional.size() != 3) {
        std::fprintf(stderr,
                     "usage: quad_floor LOG [FROM_NS TO_NS] [--frames=N]\n"
                     "       quad_floor --one-quad [--frames=N]\n");
        return 2;
    }
    int64_t from = INT64_MIN, to = INT64_MAX;
    if (positional.size() == 3) {
        from = std::strtoll(positional[1].c_str(), nullptr, 10);
        to = std::strtoll(positional[2].c_str(), nullptr, 10);
    }
    QuadLogReplay log;
    std::string error;
    if (oneQuad) {
        log = one_quad();
    } else if (!quad_log_read(positional[0], from, to, log, error)) {
        std::fprintf(stderr, "quad_floor: %s\n", error.c_str());
        return 1;
    }
    size_t quads = 0;
    for (const LoggedFrame& f : log.frames) quads += f.quads.size();
    std::fprintf(stderr, "quad_floor: %zu frames, %.1f quads a frame, %zu textures\n",
                 log.frames.size(), double(quads) / double(log.frames.size()), log.textures.size());

    std::signal(SIGTERM, on_signal);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // The context the game draws on: OpenGL ES 3.0, or GL 3.3 core where there is no ES.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int width = log.view[2] > 0 ? log.view[0] + log.view[2] : 640;
    const int height = log.view[3] > 0 ? log.view[1] + log.view[3] : 480;
    SDL_Window* window = SDL_CreateWindow("same-quads floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context = SDL_GL_CreateContext(window);
    }
    if (!context) return 1;
    SDL_GL_SetSwapInterval(0);
    const auto* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* version = glVersion && std::strncmp(glVersion, "OpenGL ES", 9) == 0
                              ? "#version 300 es\n"
                              : "#version 330 core\n";

    GLuint vs = compile(GL_VERTEX_SHADER, version, VERTEX_SHADER);
    GLuint fs = compile(GL_FRAGMENT_SHADER, version, FRAGMENT_SHADER);
    if (!vs || !fs) return 1;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "corner");
    glBindAttribLocation(program, 1, "texel");
    glBindAttribLocation(program, 2, "alpha");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return 1;
    glUseProgram(program);
    const int viewWidth = log.view[2] > 0 ? log.view[2] : width;
    const int viewHeight = log.view[3] > 0 ? log.view[3] : height;
    glUniform2f(glGetUniformLocation(program, "viewSize"), float(viewWidth), float(viewHeight));
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glViewport(log.view[0], log.view[1], viewWidth, viewHeight);

    std::vector<GLuint> textures;
    for (const LoggedTexture& t : log.textures) textures.push_back(make_texture(t));
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = GLsizei(5 * sizeof(float));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    std::vector<float> vertices;

    for (long drawn = 0; !stop && drawn != frameLimit; ++drawn) {
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT) stop = 1;
        const LoggedFrame& frame = log.frames[size_t(drawn) % log.frames.size()];
        // The frame's few vertices go into fresh buffer storage, so that no upload waits for
        // the frame before, which may still be drawing from the old.
        frame_vertices(log, frame, vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STREAM_DRAW);
        glClearColor(frame.clear[0], frame.clear[1], frame.clear[2], frame.clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        bool blending = false;
        glDisable(GL_BLEND);
        // One draw call for each run of quads with the same texture and blending.
        const size_t quads = frame.quads.size();
        for (size_t first = 0, end; first < quads; first = end) {
            const LoggedQuad& q = frame.quads[first];
            for (end = first + 1; end < quads && frame.quads[end].slot == q.slot &&
                                  frame.quads[end].blend == q.blend;
                 ++end) {
            }
            if (q.blend != blending) {
                blending = q.blend;
                if (blending)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            glBindTexture(GL_TEXTURE_2D, textures[size_t(q.slot)]);
            glDrawArrays(GL_TRIANGLES, GLint(6 * first), GLsizei(6 * (end - first)));
        }
        SDL_GL_SwapWindow(window);
        SDL_Delay(10);
    }
    const bool ok = glGetError() == GL_NO_ERROR;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}

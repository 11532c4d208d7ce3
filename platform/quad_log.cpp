/*
 * Records what is drawn, frame by frame, to a binary log and reads a span of such a log back for
 * replay. The quad_log_ writers share one global log, which opens on an explicit start or on the
 * first call that finds SKYFLOATER_QUAD_LOG set. Each record is a kind byte followed by fixed-size
 * little-endian fields, and a frame record closes the clears and quads before it. The reader walks
 * the records in order, carrying texture definitions, view and clear colour across frames, and
 * keeps the frames whose time lies in the span.
 */
#include "platform/quad_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace {

constexpr char MAGIC[4] = {'S', 'F', 'Q', 'L'};
constexpr uint32_t VERSION = 1;

struct Log {
    bool asked = false;  // the environment was looked at
    std::FILE* file = nullptr;
    std::string path;
};
Log lg;

// Needs an open file. The message comes before fclose, which could change errno. Clearing the
// pointer turns later writes into no-ops, so a failure is reported once.
void write_failed() {
    std::fprintf(stderr, "skyfloater: quad log %s: %s; logging stops\n", lg.path.c_str(),
                 std::strerror(errno));
    std::fclose(lg.file);
    lg.file = nullptr;
}

// With no file open this does nothing, so a record whose first bytes failed drops its remaining
// fields quietly.
void put_bytes(const void* bytes, size_t size) {
    if (lg.file && std::fwrite(bytes, 1, size, lg.file) != size) write_failed();
}

// Little-endian, whatever the host's order.
void put_u32(uint32_t v) {
    // For example, 0x01020304 is stored as the bytes 04 03 02 01.
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    put_bytes(b, 4);
}
void put_i64(int64_t v) {
    put_u32(uint32_t(uint64_t(v)));
    put_u32(uint32_t(uint64_t(v) >> 32));
}
// The float's bits are copied unchanged, so the reader gets back exactly the value that was drawn.
void put_f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(bits);
}
void put_u8(unsigned v) {
    const auto b = static_cast<unsigned char>(v);
    put_bytes(&b, 1);
}

// A cursor over the bytes of a log being read.
struct Reader {
    // Holds a reference, so the string must outlive the reader.
    const std::string& bytes;
    size_t at = 0;
    // The cursor stays within the bytes, so the subtraction cannot wrap. The getters below do no
    // checks of their own: call this first with the full size to be read.
    bool has(size_t n) const { return bytes.size() - at >= n; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
        at += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    int64_t i64() {
        // Two statements fix the order, low half first as put_i64 writes it; inside one expression
        // the two calls could run in either order.
        uint64_t lo = u32();
        uint64_t hi = u32();
        return int64_t(hi << 32 | lo);
    }
    float f32() {
        uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    uint8_t u8() { return uint8_t(bytes[at++]); }
};

// Field sizes of each record after its kind byte.
size_t record_size(char kind) {
    switch (kind) {
        case 'T':
            return 4 + 4 + 4 + 1 + 1;
        case 'V':
            return 16;
        case 'C':
            return 16;
        case 'Q':
            return 4 + 32 + 32 + 4 + 1;
        case 'F':
            return 8;
        default:
            return 0;
    }
}

}  // namespace

bool quad_log_start(const char* path) {
    quad_log_stop();
    // An explicit start, even a failed one, settles the question, so quad_log_on no longer
    // consults the environment.
    lg.asked = true;
    std::FILE* f = path && *path ? std::fopen(path, "wbe") : nullptr;
    if (!f) return false;
    lg.file = f;
    lg.path = path;
    put_bytes(MAGIC, 4);
    put_u32(VERSION);
    // The header writes may have failed and closed the file, so the pointer is tested again.
    return lg.file != nullptr;
}

void quad_log_stop() {
    if (lg.file) std::fclose(lg.file);
    lg.file = nullptr;
}

// The environment is looked at once at most; after a failed open or a later stop, this stays false
// until quad_log_start is called.
bool quad_log_on() {
    if (!lg.asked) {
        lg.asked = true;
        if (const char* path = std::getenv("SKYFLOATER_QUAD_LOG"); path && *path)
            if (!quad_log_start(path))
                std::fprintf(stderr, "skyfloater: quad log %s: %s; not logging\n", path,
                             std::strerror(errno));
    }
    return lg.file != nullptr;
}

void quad_log_texture(uint32_t texture, int width, int height, int components, bool nearest) {
    if (!quad_log_on()) return;
    put_u8('T');
    put_u32(texture);
    put_u32(uint32_t(width));
    put_u32(uint32_t(height));
    put_u8(unsigned(components));
    put_u8(nearest ? 1 : 0);
}

void quad_log_view(int x, int y, int width, int height) {
    if (!quad_log_on()) return;
    put_u8('V');
    // Negative values survive the cast: -1 is written as four FF bytes and i32 reads it as -1
    // again.
    for (int v : {x, y, width, height}) put_u32(uint32_t(v));
}

void quad_log_clear(float red, float green, float blue, float alpha) {
    if (!quad_log_on()) return;
    put_u8('C');
    for (float v : {red, green, blue, alpha}) put_f32(v);
}

void quad_log_quad(uint32_t texture, const float corners[8], const float texels[8], float alpha,
                   bool blend) {
    if (!quad_log_on()) return;
    put_u8('Q');
    put_u32(texture);
    for (int i = 0; i < 8; ++i) put_f32(corners[i]);
    for (int i = 0; i < 8; ++i) put_f32(texels[i]);
    put_f32(alpha);
    put_u8(blend ? 1 : 0);
}

void quad_log_frame() {
    if (!quad_log_on()) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    put_u8('F');
    // Nanoseconds since the epoch, widened to 64 bits before multiplying; the reader's fromNs and
    // toNs are on the same scale.
    put_i64(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec);
    // Flushing at each frame hands finished frames to the system, so they survive if the program
    // dies later.
    if (lg.file && std::fflush(lg.file) != 0) write_failed();
}

// Both time bounds are inclusive. On a false return, out may already hold frames read before the
// error, so use it only after true.
bool quad_log_read(const std::string& path, int64_t fromNs, int64_t toNs, QuadLogReplay& out,
                   std::string& error) {
    out = QuadLogReplay{};
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rbe")) {
        char chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) {
            error = path + ": cannot be read";
            return false;
        }
    } else {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    Reader in{bytes};
    if (!in.has(8) || std::memcmp(bytes.data(), MAGIC, 4) != 0) {
        error = path + ": not a quad log";
        return false;
    }
    in.at = 4;
    if (uint32_t version = in.u32(); version != VERSION) {
        error = path + ": quad log version " + std::to_string(version) + ", not " +
                std::to_string(VERSION);
        return false;
    }

    // The current definition of each texture name; the definitions the quads of the frame being
    // read use; and the slot of each name that a kept frame used.
    std::map<uint32_t, LoggedTexture> defined;
    std::vector<std::pair<uint32_t, LoggedTexture>> used;
    std::map<uint32_t, int> slots;
    int view[4] = {0, 0, 0, 0};
    LoggedFrame frame{};
    float sky[4] = {0, 0, 0, 1};
    while (in.has(1)) {
        const char kind = char(in.u8());
        const size_t size = record_size(kind);
        if (size == 0) {
            error = path + ": unknown record at byte " + std::to_string(in.at - 1);
            return false;
        }
        if (!in.has(size)) break;  // cut off: the frame it belongs to is incomplete
        switch (kind) {
            case 'T': {
                const uint32_t name = in.u32();
                LoggedTexture t{};
                t.width = in.i32();
                t.height = in.i32();
                t.components = in.u8();
                t.nearest = in.u8() != 0;
                defined[name] = t;
                break;
            }
            case 'V':
                for (int& v : view) v = in.i32();
                break;
            case 'C': {
                float c[4];
                for (float& v : c) v = in.f32();
                // Only the first clear of a frame sets the colour; later ones are just counted.
                if (frame.clears++ == 0) std::memcpy(sky, c, sizeof sky);
                break;
            }
            case 'Q': {
                const uint32_t name = in.u32();
                LoggedQuad q{};
                for (float& c : q.corners) c = in.f32();
                for (float& t : q.texels) t = in.f32();
                q.alpha = in.f32();
                q.blend = in.u8() != 0;
                auto d = defined.find(name);
                if (d == defined.end()) {
                    error = path + ": a quad of texture " + std::to_string(name) +
                            ", which was never defined";
                    return false;
                }
                q.slot = int(used.size());  // made a slot once the frame is kept
                // Copies the definition as it stands now, so redefining the texture later in the
                // frame does not alter this quad.
                used.emplace_back(name, d->second);
                frame.quads.push_back(q);
                break;
            }
            case 'F': {
                frame.presentedNs = in.i64();
                std::memcpy(frame.clear, sky, sizeof sky);  // a frame with no clear keeps the last
                // Frames outside the span are still parsed, because their definitions, view and
                // clear colour can carry into a kept frame.
                if (frame.presentedNs >= fromNs && frame.presentedNs <= toNs) {
                    if (out.frames.empty()) std::memcpy(out.view, view, sizeof view);
                    for (LoggedQuad& q : frame.quads) {
                        const auto& [name, t] = used[size_t(q.slot)];
                        // Slots are numbered by first use in kept frames. If the first kept frame
                        // draws textures 7, 9, 7, its quads hold 0, 1, 2 as indexes into used and
                        // leave with slots 0, 1, 0.
                        auto [slot, added] = slots.try_emplace(name, int(out.textures.size()));
                        if (added) {
                            out.textures.push_back(t);
                        } else {
                            LoggedTexture& kept = out.textures[size_t(slot->second)];
                            // A name redefined between uses keeps one slot, with the largest width
                            // and height seen and the latest components and filter.
                            kept.width = std::max(kept.width, t.width);
                            kept.height = std::max(kept.height, t.height);
                            kept.components = t.components;
                            kept.nearest = t.nearest;
                        }
                        q.slot = slot->second;
                    }
                    out.frames.push_back(std::move(frame));
                }
                // Starts afresh for kept and skipped frames alike; quad indexes count from the
                // start of used, so both must be emptied together.
                frame = LoggedFrame{};
                used.clear();
                break;
            }
        }
    }
    if (out.frames.empty()) {
        error = path + ": no complete frame in the time asked";
        return false;
    }
    return true;
}

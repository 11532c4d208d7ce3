#include "world/data_stream.h"

#include <cstring>

#include "system/numeric.h"
#include "world/game_state.h"

namespace {

std::span<const uint8_t> stream_bytes() {
    return game.dataStream ? game.dataStream->bytes : std::span<const uint8_t>{};
}

// The 4 bytes at the cursor as a little-endian word; 0 (cursor unmoved) past the end.
uint32_t read_word() {
    auto bytes = stream_bytes();
    if (game.dataCursor + 4 > bytes.size()) return 0;
    const uint8_t* p = bytes.data() + game.dataCursor;
    game.dataCursor += 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

void set_data_cursor(DataLabel label) {
    game.dataCursor = game.dataStream ? game.dataStream->labels[static_cast<int>(label)] : 0;
}

std::string read_text() {
    auto bytes = stream_bytes();
    if (game.dataCursor >= bytes.size()) return {};
    const auto* start = reinterpret_cast<const char*>(bytes.data() + game.dataCursor);
    const size_t room = bytes.size() - game.dataCursor;
    const size_t length = strnlen(start, room);
    // A text runs up to its zero byte; one cut off by the end of the stream ends there.
    game.dataCursor += static_cast<uint32_t>(length < room ? length + 1 : length);
    return std::string(start, length);
}

float read_real() {
    return float_from_bits(read_word());
}

int32_t read_integer() {
    return static_cast<int32_t>(read_word());
}

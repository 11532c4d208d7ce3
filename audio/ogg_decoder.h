// The Ogg Vorbis sound decoder, on vorbisfile: a whole stream from a file or from memory,
// decoded to 16-bit signed little-endian samples at the stream's own rate and channel count.
#pragma once

#include "audio/sound_decoder.h"

// Appends the Ogg decoder to the decoder list on the first call; later calls do nothing.
// Returns nonzero.
int enable_ogg_decoder();

// The decoder record itself, for callers that want to open it directly.
const SoundDecoder& ogg_decoder();

// The one audio output of the program: a pull-model device at 44100 Hz, 16-bit signed
// little-endian, stereo interleaved. The platform's audio thread calls the render function for
// every buffer it wants; the buffer's byte size is always a multiple of 4. Built on SDL2's audio
// callback (the only place that includes SDL for sound). SDL_AUDIODRIVER picks the driver, so
// tests can run the real path through SDL's "disk" or "dummy" drivers.
#pragma once

#include <cstdint>

inline constexpr int AUDIO_RATE = 44100;
inline constexpr int AUDIO_CHANNELS = 2;
inline constexpr int AUDIO_FRAME_BYTES = 4;

using AudioRenderFn = void (*)(void* context, uint8_t* buffer, int byteCount);

// Opens and starts the output; the render function is called from then on. Returns 0 when no
// output could be opened (no driver, no device) or one is already open.
int audio_output_open(AudioRenderFn render, void* context);

// Stops and closes the output. When it returns, the render function runs no more.
void audio_output_close();

int audio_output_is_open();

// Byte size of the buffers the render function is asked for (0 while closed).
int audio_output_buffer_bytes();

// Holds the audio thread between two buffers until the matching unlock (nesting is allowed).
// Only for callers that must make several voice changes land in the same buffer, such as tests;
// the render function itself never calls these.
void audio_output_lock();
void audio_output_unlock();

// Holds the output (1) or lets it run again (0). While held the render function is not called,
// so every voice stays where it is; the device plays silence.
void audio_output_hold(int hold);

// SDL's own mixing routine on the output format, for comparison in benchmarks: adds `byteCount`
// bytes of `source` into `destination`, scaled by volume 0..128, clipped to 16 bits.
void audio_output_reference_mix(uint8_t* destination, const uint8_t* source, int byteCount,
                                int volume);

// Sound effects: numbered sounds whose samples sit in memory in the output format (44100 Hz,
// 16-bit signed little-endian, stereo interleaved), loaded from WAV files or from any data a
// registered decoder understands, and played on the mixer's voices. A sound is named by a
// number the caller picks or by the handle a load with -1 returned. Every operation does
// nothing and returns 0 while the sound system is off.
#pragma once

#include <cstdint>

#include "display/registry.h"

struct DecoderContext;

inline constexpr int SOUND_LOOP = 1;     // play flag: start again from the beginning at the end
inline constexpr int SOUND_OVERLAP = 2;  // play flag: keep the sound's other voices playing
inline constexpr int SOUND_STREAM = 1;   // load flag: decode while playing (see music_stream.h)

// The sounds' table element. `live` comes first: the registry takes a nonzero first word for a
// live element, which a pointer's low half cannot promise.
struct SoundEffect {
    int32_t live;    // 1 while the element holds a sound
    int32_t size;    // bytes of data (the ring size for a streamed sound)
    int32_t volume;  // 0..100, 100 after loading; copied into each voice it starts
    // 1: data holds one sample per frame, heard on both channels: a WAV whose two channels are
    // the same in every frame is kept so, in half the memory, and plays exactly as its file
    // would (2 * size bytes of output). 0: data is in the output format.
    int32_t mono;
    uint8_t* data;            // samples, or a streamed sound's ring buffer (malloc'd)
    DecoderContext* decoder;  // null for a sound in memory; the open decoder of a stream
};

// Loads a file: a WAV or decoder data whole into memory, or with SOUND_STREAM a stream that is
// decoded while it plays. Returns the handle for number -1, nonzero otherwise, 0 on failure;
// a failed load leaves a sound already held by the number untouched.
int load_sound(ObjectId number, const char* path, int flags = 0);

// Loads a sound from `length` bytes: a RIFF WAV ("fmt " at offset 12, the samples in the first
// "data" chunk after it, all within the bytes given) or data a decoder accepts, decoded whole.
// The WAV's header is not read: its samples are taken to be in the output format. Samples that
// are whole frames with the same left and right sample each are kept once (SoundEffect::mono).
int load_sound_from_memory(ObjectId number, const void* data, int length);

// Starts the sound on the lowest free voice. Without SOUND_OVERLAP the sound's other voices stop
// first and the result is 1; with it the result is the voice handle (voice number + 2). A
// volume other than -1 becomes the sound's volume (clamped to 0..100) before it starts. 0 when
// there is no such sound or every voice is busy.
int play_sound(ObjectId number, int flags = 0, int volume = -1);

// Stops every voice of the sound (voice below 2) or the one voice of that handle.
void stop_sound(ObjectId number, int voice = 0);

// Sets the sound's volume (clamped to 0..100) for later plays, and in every voice it plays on
// (voice below 2) or in the one voice of that handle. A handle of 34 or more changes nothing.
void sound_volume(ObjectId number, int volume, int voice = 0);

int sound_exists(ObjectId number);

// Stops the sound's voices and releases it. Also the table's release function.
void free_sound(ObjectId number);

// The sound's record, or null (valid until the next load or free).
const SoundEffect* find_sound(ObjectId number);

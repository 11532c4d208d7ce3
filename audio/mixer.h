// The sound output and its 32-voice mixer. init_sound opens the output; from then on the
// platform's audio thread calls render_voices for every buffer, which sums each active voice
// into the buffer, scaled by the voice's volume and clipped to 16 bits after every voice.
//
// A Voice is shared by three threads (main, audio, a stream's refill thread) without locks.
// Its progress lives in one atomic word, `state`: a generation count in the high half and the
// bytes still to play in the low half (0 = the voice is free). The play position is never
// stored; it is always `data + length - remaining`. Starting a voice writes the other fields,
// then publishes a new generation with its remaining count; stopping publishes a new
// generation with 0. The render callback checks that the fields it read belong to the state it
// read, and writes its advance back with a compare-and-swap on that state, so a stop or a
// restart made while a buffer is being mixed always wins and is never torn or undone.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/registry.h"

inline constexpr int VOICE_COUNT = 32;

struct DecoderContext;

struct Voice {
    std::atomic<uint64_t> state;       // generation << 32 | remaining bytes
    std::atomic<const uint8_t*> data;  // first byte; also where a loop starts again
    std::atomic<int32_t> length;       // bytes of one pass; also the loop length
    std::atomic<int32_t> volume;       // 0..100; read afresh for every buffer
    std::atomic<int32_t> loop;         // nonzero: start again from data at the end
    // Nonzero: data holds one sample per frame, heard on both channels (a sound whose channels
    // are the same, kept in half the memory). length and the remaining count still count bytes
    // of output, four per frame; the frame at output byte o is the sample at data + o / 2.
    std::atomic<int32_t> mono;
    std::atomic<uint32_t> playFlags;  // the flags given to play_sound
    // Main thread only.
    ObjectId sound;  // the sound that started the voice
    // Streamed voices (see music_stream.h).
    DecoderContext* decoder;             // null for a sound held in memory
    std::atomic<int32_t> refillRunning;  // 1 while the refill thread runs
    std::atomic<int32_t> streamActive;   // 1 while the decoder still feeds the ring
    std::atomic<uint32_t> ringFills;     // bumped after each refill, read before each mix
    int32_t ringSize;
};

// Bytes a voice still has to play in its current pass (0 = free).
int32_t voice_remaining(const Voice& voice);
// Where the next byte to mix comes from (null when the voice is free).
const uint8_t* voice_position(const Voice& voice);

// Fills the voice and makes it audible from the next buffer on. `length` is rounded down to
// whole 16-bit samples, so that a loop never lands between the two bytes of a sample; for a
// mono voice (see Voice::mono) it counts output bytes and is rounded down to whole frames.
void voice_start(Voice& voice, const uint8_t* data, int32_t length, int32_t volume, bool loop,
                 uint32_t playFlags, bool mono = false);
// Same, but leaves the voice silent (remaining 0) until voice_publish gives it its count.
void voice_prepare(Voice& voice, const uint8_t* data, int32_t length, int32_t volume, bool loop,
                   uint32_t playFlags, bool mono = false);
void voice_publish(Voice& voice, int32_t remaining);
// Silences the voice from the next buffer on.
void voice_stop(Voice& voice);

// Adds byteCount / 2 samples of source into destination (both signed 16-bit little-endian):
// each sample times f / 128, truncated toward zero, added and clipped to -32768..32767.
// f = 0 adds nothing. An odd last byte is ignored.
void mix_samples(uint8_t* destination, const uint8_t* source, int byteCount, int f);

// Adds byteCount / 4 frames into destination from byteCount / 4 samples of source, each one
// to both samples of its frame, with the arithmetic of mix_samples. A partial last frame is
// ignored.
void mix_samples_mono(uint8_t* destination, const uint8_t* source, int byteCount, int f);

// The volume factor 0..128 of a volume 0..100.
inline int volume_factor(int volume) {
    return volume * 128 / 100;
}

// Silences the buffer and mixes `count` voices into it, in order, advancing each; a looping
// voice that ends inside the buffer goes on from its start in the same buffer without a gap.
// byteCount must be a multiple of 4.
void render_voice_table(Voice* voices, int count, uint8_t* buffer, int byteCount);

// The render callback of the output: render_voice_table over the module's 32 voices. Returns 0.
int render_voices(uint8_t* buffer, int byteCount);

// Opens the output. On success creates the sounds' table, frees every voice, turns the sound
// system on and returns the table; on failure returns the current table (null when no earlier
// call succeeded). A call while the system is on returns its table and changes nothing.
ObjectTable* init_sound();

// Stops and closes the output, releases every sound and turns the sound system off.
void end_sound();

// Pauses (1) or resumes (0) every sound at once: while paused no voice advances, and resuming
// goes on with the very next sample of each. Sounds started meanwhile wait with the rest.
void pause_sounds(int paused);

int sound_system_on();
ObjectTable* sound_table();
Voice* voice_table();  // the module's 32 voices

// Number of buffers rendered since the output opened (a progress counter, not a clock).
uint64_t rendered_buffers();

// Returns once the buffer being mixed at the time of the call (if any) is finished. A voice
// stopped before the call is then read by no render any more, so its sample memory may be
// overwritten. Returns at once while no buffer is being mixed or the output is closed.
void await_running_render();

// Sample memory that a voice may still be reading: freed only once no render that could have
// seen it is still running. Memory from malloc/calloc.
void retire_sample_memory(void* block);
// Frees retired memory that is safe to free now. Called by the loading and freeing operations.
void collect_retired_memory();

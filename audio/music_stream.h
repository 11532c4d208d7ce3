// Streamed sounds: a sound loaded with SOUND_STREAM keeps its decoder open and plays from a
// 65536-byte ring buffer. While a voice plays it, a refill thread of its own decodes the half of
// the ring that the voice is not in. Without the loop flag the voice plays to the end of the
// stream, then a stretch of silence to the end of the ring, and stops.
//
// A streamed sound plays on one voice at a time (it has one ring and one decoder), and each new
// play starts the stream from its beginning. The voice is reserved from the moment it is chosen
// until its refill thread has been joined, so no other sound can take it meanwhile.
#pragma once

#include <cstdint>

#include "audio/sound.h"

inline constexpr int STREAM_RING_BYTES = 65536;

// Starts voice `voiceIndex` (free and not reserved) on the streamed sound: decodes the first
// half of the ring here, then starts the refill thread, which makes the voice audible.
// `number` is the sound's number or handle. Returns 0 when the thread cannot be started.
int start_stream_voice(int voiceIndex, ObjectId number, const SoundEffect& sound, int flags,
                       int volume);

// Silences a voice. For a streamed voice this first ends its refill thread, so that neither the
// thread nor the decoder is in use any more when it returns.
void end_voice(int voiceIndex);

// One look at every streamed voice without a refill thread: decodes the half of its ring that
// it has left. The mixer's render calls it before each buffer; nothing where threads refill.
void refill_streams_in_place();

// True while a voice may not be handed out although it is silent: its refill thread has not
// been joined yet. Joins a thread that has finished by itself.
bool voice_reserved(int voiceIndex);

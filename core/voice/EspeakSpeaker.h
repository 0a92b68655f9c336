#pragma once

#include "Speaker.h"

#include <functional>

namespace tavrel::voice {

// Whether this machine can play sound at all. The synthesizer's own start succeeds without a
// device and only its playback fails, noisily, for every text; asking first keeps a machine
// without sound (a server, a remote session) quiet.
using AudioProbe = std::function<bool()>;

// A playback device or a sound server this user can reach (Linux); elsewhere always true.
bool SystemHasAudioOutput();

// espeak-ng speaking through the system's audio output, asynchronously: each text is queued
// and played while the voice thread goes on. Chinese text takes the Mandarin voice, other text
// the English one. Without an audio output, or when the synthesizer cannot start, the speaker
// says so in one log line and skips every text.
//
// espeak-ng keeps one synthesizer per process: one such speaker at a time (the voice thread's).
std::unique_ptr<Speaker> MakeEspeakSpeaker(const AudioProbe& hasAudio = &SystemHasAudioOutput);

} // namespace tavrel::voice

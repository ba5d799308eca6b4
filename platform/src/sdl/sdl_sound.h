// The sound device over SDL's audio: our own mixer of up to 64 voices.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/sound.h"

namespace plat {

// Null when the audio subsystem or the audio device cannot be opened.
std::unique_ptr<SoundDevice> OpenSdlSoundDevice();

// The samples of a WAV file's bytes (any rate, 8 or 16 bits, mono or stereo) in the mix
// format: interleaved left and right 16-bit samples at 22050 Hz. False, with the reason in
// `error`, when the bytes are no WAV file SDL reads or converting them would take more than
// 256 MiB (eleven minutes of 8 kHz 8-bit sound).
bool DecodeWavForMix(const std::string& bytes, std::vector<std::int16_t>& frames,
                     std::string& error);

// The voices the open device plays now; 0 when none is open.
int SdlSoundVoicesPlaying();

}  // namespace plat

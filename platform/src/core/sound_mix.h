// The sound device's mixing: voices of 16-bit stereo frames, each with a gain per channel, summed
// into one block of output frames. Plain arithmetic over the voices handed in: no device, no
// lock, no allocation, so that the audio thread can call it and a test can check it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

// Gains are fixed point: kMixUnityGain is 1 (the sample unchanged), 0 is silence.
inline constexpr std::int32_t kMixUnityGain = 1 << 16;

// A linear gain from 0 to 1 in the mixer's fixed point, clamped to that range.
std::int32_t MixGain(double gain);

struct MixVoice {
    const std::int16_t* frames = nullptr;  // interleaved left and right samples
    std::size_t length = 0;                // in frames
    std::size_t position = 0;              // the next frame to play
    bool playing = false;
    bool loop = false;
    std::int32_t left_gain = kMixUnityGain;
    std::int32_t right_gain = kMixUnityGain;
};

// Fills `out` (interleaved left and right, out.size() / 2 frames) with the sum of the playing
// voices, each channel scaled by its gain, saturated to 16 bits; silence where none plays. Each
// playing voice moves on by the frames mixed: a looping one starts again from its first frame
// when it reaches its end, another stops there (and plays no more).
void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out);

}  // namespace plat

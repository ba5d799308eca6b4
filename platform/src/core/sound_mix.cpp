#include "core/sound_mix.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

// Frames summed at a time, in 32 bits: 64 voices at full scale stay far from overflow.
constexpr std::size_t kStepFrames = 256;

std::int16_t Saturate(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
}

// Adds `count` frames of the voice from its position to `sum`, moving the voice on.
void AddVoice(MixVoice& voice, std::int32_t* sum, std::size_t count) {
    const std::int32_t lg = voice.left_gain;
    const std::int32_t rg = voice.right_gain;
    while (count > 0) {
        if (voice.position >= voice.length) {
            if (!voice.loop || voice.length == 0) {
                voice.playing = false;
                return;
            }
            voice.position = 0;
        }
        std::size_t n = std::min(count, voice.length - voice.position);
        const std::int16_t* in = voice.frames + 2 * voice.position;
        for (std::size_t i = 0; i < n; ++i) {
            sum[2 * i] += (in[2 * i] * lg) >> 16;
            sum[2 * i + 1] += (in[2 * i + 1] * rg) >> 16;
        }
        sum += 2 * n;
        count -= n;
        voice.position += n;
    }
    // A sound that ended exactly at the block's end is over now, not one block later.
    if (voice.position >= voice.length && !voice.loop) voice.playing = false;
}

}  // namespace

std::int32_t MixGain(double gain) {
    if (!(gain > 0.0)) return 0;
    if (gain >= 1.0) return kMixUnityGain;
    return static_cast<std::int32_t>(std::lround(gain * kMixUnityGain));
}

void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out) {
    std::int32_t sum[2 * kStepFrames];
    std::size_t frames = out.size() / 2;
    std::int16_t* dst = out.data();
    while (frames > 0) {
        std::size_t n = std::min(frames, kStepFrames);
        std::fill_n(sum, 2 * n, 0);
        for (MixVoice& voice : voices)
            if (voice.playing) AddVoice(voice, sum, n);
        for (std::size_t i = 0; i < 2 * n; ++i)
            dst[i] = Saturate(sum[i]);
        dst += 2 * n;
        frames -= n;
    }
    if (out.size() % 2) out.back() = 0;
}

}  // namespace plat

// The mixing arithmetic, from tables of voices and the block they make.
#include "core/sound_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<std::int16_t>;  // interleaved left, right

// Half of full gain in the mixer's fixed point; GainsInFixedPoint checks that MixGain(0.5) gives
// it.
constexpr std::int32_t kHalf = plat::kMixUnityGain / 2;
constexpr std::int32_t kUnity = plat::kMixUnityGain;

// One voice as a table row: its samples, where it starts in frames, its flags and its two gains.
// The last two fields are what the voice must show once the block is mixed.
struct VoiceSetup {
    Frames frames;
    std::size_t position = 0;
    bool playing = true;
    bool loop = false;
    std::int32_t left = kUnity;
    std::int32_t right = kUnity;
    // After the block:
    bool playing_after = true;
    std::size_t position_after = 0;
};

// The output block's length, in frames, is out.size() / 2, so each case sets how long a block the
// mixer fills.
struct MixCase {
    const char* name;
    std::vector<VoiceSetup> voices;
    Frames out;
};

// Each row is traced by hand. For example, in the first row the right gain is kHalf, so the right
// samples 3000 and -4000 come out as 1500 and -2000. In the saturating row, 30000 + 10000 clamps
// to 32767.
TEST(SoundMix, BlocksFromTablesOfVoices) {
    const MixCase cases[] = {
        {"each channel takes its own gain",
         {{{1000, 3000, -2000, -4000}, 0, true, false, kUnity, kHalf, false, 2}},
         {1000, 1500, -2000, -2000}},
        {"no voice: silence", {}, {0, 0, 0, 0}},
        {"two voices add",
         {{{1000, -1000, 5, 6}, 0, true, false, kUnity, kUnity, false, 2},
          {{2000, -500, 7, 8}, 0, true, false, kUnity, kUnity, false, 2}},
         {3000, -1500, 12, 14}},
        {"the sum saturates at both ends",
         {{{30000, -30000, 32767, -32768}, 0, true, false, kUnity, kUnity, false, 2},
          {{10000, -10000, 1, -1}, 0, true, false, kUnity, kUnity, false, 2}},
         {32767, -32768, 32767, -32768}},
        {"a once-sound ends inside the block: the rest is silent and the voice is free",
         {{{1, 2, 3, 4, 5, 6}, 0, true, false, kUnity, kUnity, false, 3}},
         {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
        {"a once-sound ending with the block is over after it",
         {{{1, 2, 3, 4}, 0, true, false, kUnity, kUnity, false, 2}},
         {1, 2, 3, 4}},
        {"a once-sound longer than the block goes on from where it stopped",
         {{{1, 2, 3, 4, 5, 6, 7, 8}, 1, true, false, kUnity, kUnity, true, 3}},
         {3, 4, 5, 6}},
        {"a looping sound wraps inside the block",
         {{{1, 2, 3, 4, 5, 6}, 0, true, true, kUnity, kUnity, true, 1}},
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}},
        {"a looping sound wraps from where it was",
         {{{1, 2, 3, 4, 5, 6}, 2, true, true, kUnity, kUnity, true, 3}},
         {5, 6, 1, 2, 3, 4, 5, 6}},
        {"a stopped voice is silent and stays where it was",
         {{{9, 9, 9, 9}, 1, false, false, kUnity, kUnity, false, 1},
          {{1, 2, 3, 4}, 0, true, false, kUnity, kUnity, false, 2}},
         {1, 2, 3, 4}},
        {"zero gain is silence", {{{1000, 2000}, 0, true, true, 0, 0, true, 1}}, {0, 0, 0, 0}},
        {"an empty looping sound stops instead of spinning",
         {{{}, 0, true, true, kUnity, kUnity, false, 0}},
         {0, 0}},
    };
    for (const MixCase& c : cases) {
        std::vector<plat::MixVoice> voices;
        for (const VoiceSetup& s : c.voices) {
            plat::MixVoice v;
            v.frames = s.frames.data();
            // MixVoice counts its length in frames, and a frame is a left and right pair.
            v.length = s.frames.size() / 2;
            v.position = s.position;
            v.playing = s.playing;
            v.loop = s.loop;
            v.left_gain = s.left;
            v.right_gain = s.right;
            voices.push_back(v);
        }
        // The block starts filled with 12345 rather than zeros, so a sample the mixer never writes
        // shows up as a mismatch, even where silence is expected.
        Frames out(c.out.size(), 12345);
        plat::MixVoices(voices, out);
        EXPECT_EQ(out, c.out) << c.name;
        // The voices were pushed in the table's order, so index i names the same voice in both.
        for (std::size_t i = 0; i < voices.size(); ++i) {
            EXPECT_EQ(voices[i].playing, c.voices[i].playing_after) << c.name << ", voice " << i;
            EXPECT_EQ(voices[i].position, c.voices[i].position_after) << c.name << ", voice " << i;
        }
    }
}

// The device's blocks are longer than the mixer's inner step: a loop and a once-sound across
// many steps come out as one continuous sum, sample by sample.
TEST(SoundMix, LongBlockIsOneContinuousSum) {
    // A 1024-frame block runs many times through the 7-frame loop and past the end of the
    // 700-frame once-sound.
    const std::size_t kLoopFrames = 7, kOnceFrames = 700, kBlock = 1024;
    Frames loop(2 * kLoopFrames), once(2 * kOnceFrames);
    for (std::size_t i = 0; i < loop.size(); ++i)
        loop[i] = static_cast<std::int16_t>(100 * (i + 1));
    for (std::size_t i = 0; i < once.size(); ++i)
        once[i] = static_cast<std::int16_t>(i % 2 ? -static_cast<int>(i) : static_cast<int>(i));
    plat::MixVoice voices[2];
    // The aggregate's order is frames, length, position, playing, loop, left gain, right gain: the
    // loop starts at frame 3 with its right channel at half gain.
    voices[0] = {loop.data(), kLoopFrames, 3, true, true, kUnity, kHalf};
    voices[1] = {once.data(), kOnceFrames, 0, true, false, kUnity, kUnity};
    Frames out(2 * kBlock);
    plat::MixVoices(voices, out);
    for (std::size_t f = 0; f < kBlock; ++f) {
        // The loop frame heard at block frame f wraps from its start of 3: f = 4 gives (3 + 4) % 7
        // = 0.
        std::size_t lf = (3 + f) % kLoopFrames;
        int left = loop[2 * lf] + (f < kOnceFrames ? once[2 * f] : 0);
        // Half gain halves the sample with truncation; for example, loop frame 3's right sample
        // loop[7] = 800 comes out as 400. The sums stay far below the int16 limits, so nothing
        // saturates.
        int right = loop[2 * lf + 1] / 2 + (f < kOnceFrames ? once[2 * f + 1] : 0);
        ASSERT_EQ(out[2 * f], left) << "frame " << f;
        ASSERT_EQ(out[2 * f + 1], right) << "frame " << f;
    }
    EXPECT_TRUE(voices[0].playing);
    // (3 + 1024) % 7 = 5.
    EXPECT_EQ(voices[0].position, (3 + kBlock) % kLoopFrames);
    // The once-sound's 700 frames end inside the 1024-frame block, so its voice is freed.
    EXPECT_FALSE(voices[1].playing);
}

// MixGain turns a linear gain into fixed point. It clamps to the range from zero up to full gain,
// and NaN gives zero.
TEST(SoundMix, GainsInFixedPoint) {
    const struct {
        double gain;
        std::int32_t fixed;
    } cases[] = {
        {1.0, kUnity}, {0.5, kHalf},
        {0.0, 0},      {std::pow(10.0, -2.5), 207},  // -50 dB, a seat's far side
        {2.0, kUnity},                               // no gain above full
        {-1.0, 0},     {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::MixGain(c.gain), c.fixed) << c.gain;
}

}  // namespace

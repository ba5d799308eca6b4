/*
 * Renders the table's sound effects, background loop and dealer voice lines as mono 16-bit PCM WAV
 * byte buffers. A Track is a buffer of samples at kSampleRate, set to zero when built; Note, Slide
 * and Noise each add an enveloped voice into it, so overlapping calls mix by summing. Wav then
 * normalises the mix and serialises it, which is why every voice must be placed before Wav is
 * called. TableSounds and BankerVoices compose tracks this way and pair each result with its
 * resource path.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace mkres {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Returns one sample of the waveform at a phase measured in cycles, wrapped into [0, 1). Triangle
// goes -1 at p=0, +1 at p=0.5, and back toward -1. Noise ignores the phase and advances the
// caller's generator state instead.
double Osc(Wave wave, double phase, std::uint32_t& noise) {
    double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * p);
        case Wave::Triangle:
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Square:
            return p < 0.5 ? 0.6 : -0.6;
        case Wave::Noise:
            // Linear congruential step; the top 24 bits are scaled by 2^23, so 0 maps to -1 and
            // the maximum to just under +1.
            noise = noise * 1664525u + 1013904223u;
            return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    }
    return 0;
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

double Semitone(int fromA4) {
    // Equal-tempered pitch relative to 440 Hz: Semitone(12) is 880, Semitone(-12) is 220.
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// One extra sample is added, and a negative duration gives a one-sample silent track.
Track::Track(double seconds)
    : samples_(static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate) + 1, 0.0) {}

void Track::Note(double start, double length, double freq, double level, Wave wave, double decay) {
    // Fixed seed, so every noise-wave note repeats the same sequence.
    std::uint32_t noise = 12345;
    const std::size_t first = static_cast<std::size_t>(start * kSampleRate);
    const std::size_t count = static_cast<std::size_t>(length * kSampleRate);
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = std::min(1.0, t / 0.004);      // attack
        // A linear ramp to zero over the last 10 ms. For notes shorter than that, the gain never
        // reaches 1.
        env *= std::min(1.0, (length - t) / 0.01);  // release, no click
        if (decay > 0) env *= std::exp(-t / decay);
        // Adds to what is already there; samples past the track's end are dropped by the loop
        // bound.
        samples_[first + i] += level * env * Osc(wave, freq * t, noise);
    }
}

// Linear frequency sweep from f0 to f1. The phase is accumulated per sample rather than computed
// as f*t, so the pitch glides without jumps.
void Track::Slide(double start, double length, double f0, double f1, double level) {
    const std::size_t first = static_cast<std::size_t>(start * kSampleRate);
    const std::size_t count = static_cast<std::size_t>(length * kSampleRate);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double f = f0 + (f1 - f0) * (t / length);
        phase += f / kSampleRate;
        double env = std::min(1.0, t / 0.004) * std::min(1.0, (length - t) / 0.02);
        samples_[first + i] += level * env * std::sin(kTwoPi * phase);
    }
}

void Track::Noise(double start, double length, double level, double brightness, double decay) {
    // Seeded from the start time so separate bursts differ; OR-ing in 1 keeps the seed nonzero.
    std::uint32_t noise = static_cast<std::uint32_t>(start * 1e6) | 1u;
    const std::size_t first = static_cast<std::size_t>(start * kSampleRate);
    const std::size_t count = static_cast<std::size_t>(length * kSampleRate);
    double low = 0;
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double white = Osc(Wave::Noise, 0, noise);
        // A lower brightness smooths more and gives a duller sound. The 0.01 floor keeps the
        // filter from stalling at zero.
        low += (white - low) * std::clamp(brightness, 0.01, 1.0);  // one-pole low pass
        // The decay is floored at 1 ms so the exponent never divides by zero.
        double env = std::min(1.0, t / 0.002) * std::exp(-t / std::max(decay, 0.001));
        samples_[first + i] += level * env * low;
    }
}

std::vector<std::uint8_t> Track::Wav() const {
    double peak = 0;
    for (double s : samples_)
        peak = std::max(peak, std::abs(s));
    // Scales the loudest sample to 85% of full scale; for example, a peak of 2.0 gives a scale of
    // about 13926. A silent track gets scale 0 and writes all zeros.
    const double scale = peak > 0 ? 0.85 * 32767 / peak : 0;
    std::vector<std::uint8_t> out;
    // Two bytes per mono 16-bit sample.
    const std::uint32_t data = static_cast<std::uint32_t>(samples_.size() * 2);
    out.reserve(44 + std::size_t{data});  // the header, then the samples
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size excludes its own 8-byte tag and size: the 36 remaining header bytes plus the
    // data.
    Put32(out, 36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kSampleRate);
    // Byte rate, then block align 2 and 16 bits per sample, all for one 16-bit channel.
    Put32(out, kSampleRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, data);
    for (double s : samples_) {
        long v = std::lround(s * scale);
        Put16(out,
              static_cast<unsigned>(static_cast<std::uint16_t>(std::clamp(v, -32768L, 32767L))));
    }
    return out;
}

namespace {

// A rising arpeggio of semitones (from A4), each note step seconds after the one before.
Track Arpeggio(std::initializer_list<int> notes, double step, double ring, Wave wave) {
    // The length covers every onset plus one full ring; five notes at 0.04 s with a 0.25 s ring
    // make 0.45 s.
    Track t(step * static_cast<double>(notes.size()) + ring);
    double at = 0;
    for (int n : notes) {
        t.Note(at, ring, Semitone(n), 0.5, wave, ring / 3);
        // A quieter sine one octave up brightens each note.
        t.Note(at, ring, Semitone(n + 12), 0.15, Wave::Sine, ring / 4);
        at += step;
    }
    return t;
}

// Eight seconds of a quiet lounge loop: a walking bass under four seventh chords.
Track Music() {
    const double bar = 2.0;
    Track t(4 * bar);
    // Am7, D7, Gmaj7, Cmaj7 (semitones from A4).
    const int chords[4][4] = {
        {-12, -9, -5, -2}, {-7, -3, 0, 3}, {-14, -10, -7, -3}, {-9, -5, -2, 2}};
    const int bass[4][4] = {
        {-24, -17, -19, -20}, {-19, -15, -12, -13}, {-26, -22, -19, -21}, {-21, -17, -14, -15}};
    for (int b = 0; b < 4; ++b) {
        double start = b * bar;
        for (int n : chords[b]) {
            t.Note(start, bar * 0.48, Semitone(n), 0.12, Wave::Triangle, 0.9);
            // Each chord is struck on the bar and again half a bar later, each hit lasting 0.96 s.
            t.Note(start + bar * 0.5, bar * 0.48, Semitone(n), 0.09, Wave::Triangle, 0.7);
        }
        // Four 0.5 s bass notes per bar.
        for (int beat = 0; beat < 4; ++beat)
            t.Note(start + beat * bar / 4, bar / 4, Semitone(bass[b][beat]), 0.35, Wave::Sine,
                   0.25);
        // A soft brush on the off-beats.
        for (int beat = 0; beat < 4; ++beat)
            t.Noise(start + beat * bar / 4 + bar / 8, 0.08, 0.04, 0.6, 0.03);
    }
    return t;
}

}  // namespace

std::vector<SoundFile> TableSounds() {
    std::vector<SoundFile> out;
    // Renders each track to WAV bytes at once, so a track can be reused or changed after it is
    // added.
    auto add = [&out](const char* name, const Track& t) { out.push_back({name, t.Wav()}); };

    Track button(0.06);
    button.Note(0, 0.05, 1900, 0.6, Wave::Sine, 0.012);
    button.Noise(0, 0.02, 0.2, 0.9, 0.005);
    add("sound/pk_button.wav", button);

    Track button2(0.12);
    button2.Note(0, 0.05, 1400, 0.5, Wave::Sine, 0.015);
    button2.Note(0.05, 0.06, 2100, 0.5, Wave::Sine, 0.02);
    add("sound/pk_button2.wav", button2);

    add("sound/pk_bgmnormal.wav", Music());

    Track emotion(0.2);
    emotion.Slide(0, 0.18, 600, 1250, 0.5);
    add("sound/pk_emotion.wav", emotion);

    Track deal(0.16);  // a card sliding over the felt
    deal.Noise(0, 0.15, 0.7, 0.35, 0.05);
    add("sound/pk_deal.wav", deal);

    Track shuffle(0.8);  // a riffle: many small card snaps
    for (int i = 0; i < 26; ++i)
        shuffle.Noise(0.02 + i * 0.027, 0.03, 0.5 + 0.02 * (i % 5), 0.55, 0.008);
    add("sound/pk_shuffle.wav", shuffle);

    add("sound/pk_face.wav", Arpeggio({12, 16, 19, 24, 28}, 0.04, 0.25, Wave::Sine));
    add("sound/bj_sbj.wav", Arpeggio({3, 7, 10, 15}, 0.09, 0.35, Wave::Triangle));
    add("sound/bj_bbj.wav", Arpeggio({-2, 3, 7, 10, 15}, 0.08, 0.4, Wave::Square));
    add("sound/bj_777.wav", Arpeggio({7, 7, 7, 19}, 0.12, 0.3, Wave::Triangle));
    add("sound/bj_pass5.wav", Arpeggio({0, 2, 4, 5, 7}, 0.07, 0.25, Wave::Triangle));

    Track countdown(0.07);
    countdown.Note(0, 0.06, 1000, 0.6, Wave::Square, 0.02);
    add("sound/pk_countdown.wav", countdown);

    Track jackpot(1.4);
    int fanfare[] = {3, 7, 10, 15, 10, 15, 19, 22};
    // Eight notes 0.1 s apart. The last, held 0.6 s from 0.7 s, ends at 1.3 s.
    for (int i = 0; i < 8; ++i)
        jackpot.Note(i * 0.1, i == 7 ? 0.6 : 0.12, Semitone(fanfare[i]), 0.45, Wave::Square,
                     i == 7 ? 0.3 : 0.06);
    add("sound/bj_jp.wav", jackpot);

    Track roll(1.0);  // a rolling counter
    for (int i = 0; i < 20; ++i)
        roll.Note(i * 0.05, 0.03, 1500 + 40 * (i % 4), 0.4, Wave::Square, 0.01);
    add("sound/pkjp_roll.wav", roll);

    add("sound/bj_win.wav", Arpeggio({3, 7, 10, 15}, 0.08, 0.3, Wave::Sine));
    add("sound/bj_lose.wav", Arpeggio({3, -1, -5, -9}, 0.12, 0.3, Wave::Triangle));
    add("sound/bj_draw.wav", Arpeggio({3, 3}, 0.15, 0.25, Wave::Sine));

    Track money(0.16);  // chips clinking
    money.Note(0, 0.12, 3200, 0.4, Wave::Sine, 0.03);
    money.Note(0.035, 0.12, 4100, 0.35, Wave::Sine, 0.03);
    money.Noise(0, 0.03, 0.2, 1.0, 0.006);
    add("sound/bj_money.wav", money);

    Track warning(0.5);  // the table is silent: two low beeps
    warning.Note(0, 0.15, 330, 0.6, Wave::Square, 0.2);
    warning.Note(0.25, 0.15, 262, 0.6, Wave::Square, 0.2);
    add("sound/m04.wav", warning);
    return out;
}

std::string BankerVoiceName(int set, int line) {
    char name[40];
    std::snprintf(name, sizeof name, "sound/banker%d_%02d.wav", set, line);
    return name;
}

std::vector<SoundFile> BankerVoices() {
    // Each dealer speaks at a pitch of his own; a line is one to four syllables whose pitch
    // falls for a statement and rises for a question (lines 2 and 3 ask about insurance).
    const double voice[kBankerSets] = {165, 260, 130};
    std::vector<SoundFile> out;
    for (int set = 0; set < kBankerSets; ++set)
        for (int line = 0; line < kBankerLines; ++line) {
            const int syllables = 1 + (line * 7 + set) % 4;
            const bool question = line == 2 || line == 3 || line == 41;
            const double step = 0.11;
            Track t(syllables * step + 0.06);
            for (int k = 0; k < syllables; ++k) {
                // A question starts at the base pitch and climbs 12% per syllable. A statement
                // starts 12% high and drops 6% per syllable.
                const double rise = question ? 1.0 + 0.12 * k : 1.12 - 0.06 * k;
                const double f = voice[set] * rise * (1.0 + 0.04 * ((line + k) % 3));
                // Each syllable fills 90% of its slot, leaving a gap, and glides 8% up for a
                // question or 6% down otherwise.
                t.Slide(k * step, step * 0.9, f, f * (question ? 1.08 : 0.94), 0.5);
                t.Note(k * step, step * 0.9, f * 2, 0.25, Wave::Triangle, 0.05);
                // A short noise burst marks the start of each syllable.
                t.Noise(k * step, 0.02, 0.08, 0.6, 0.01);
            }
            out.push_back({BankerVoiceName(set, line), t.Wav()});
        }
    return out;
}

}  // namespace mkres

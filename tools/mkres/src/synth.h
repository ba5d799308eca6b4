// The pack's sounds: short pieces synthesised from tones and noise, written as 16-bit mono PCM
// WAV files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkres {

inline constexpr int kSampleRate = 22050;

enum class Wave { Sine, Triangle, Square, Noise };

class Track {
public:
    explicit Track(double seconds);
    // A note from start for length seconds, with a short attack and an exponential decay
    // (decay: seconds for the level to fall to about a third).
    void Note(double start, double length, double freq, double level, Wave wave = Wave::Sine,
              double decay = 0.0);
    // A tone whose pitch slides from f0 to f1.
    void Slide(double start, double length, double f0, double f1, double level);
    // A noise burst, darker for a lower brightness (0..1).
    void Noise(double start, double length, double level, double brightness, double decay);
    // The WAV file, scaled so that the loudest sample sits just below full scale.
    std::vector<std::uint8_t> Wav() const;

private:
    std::vector<double> samples_;
};

// The frequency of a note given as semitones from A4 (440 Hz).
double Semitone(int fromA4);

struct SoundFile {
    std::string name;  // path inside the game folder, e.g. "sound/pk_deal.wav"
    std::vector<std::uint8_t> bytes;
};
// Every sound of the table.
std::vector<SoundFile> TableSounds();

// The banker's voice: three dealers of 42 lines each (phrases and spoken totals), tones in the
// dealer's own pitch rather than speech.
inline constexpr int kBankerSets = 3;
inline constexpr int kBankerLines = 42;
std::string BankerVoiceName(int set, int line);  // "sound/banker<set>_<line>.wav"
std::vector<SoundFile> BankerVoices();

// The sound of each of the seven miracles, named by the miracle control's script.
std::string MiracleSoundName(int kind);  // "sound/miracle<kind>.wav"
std::vector<SoundFile> MiracleSounds();

}  // namespace mkres

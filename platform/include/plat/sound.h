// Sound output in the manner of the CDX sound kit over DirectSound: one device, and sound
// buffers that each load one WAV file and play it, looping or once, placed in the stereo field
// by a pan and attenuated by a volume, both in hundredths of a decibel.
//
// A buffer is one voice: playing it again cuts what it was playing, and deleting it silences
// it. Buffers of different owners mix freely. Nothing here ever waits for a sound to end.
//
// Paths take the Windows spelling as in files.h ("sound//pk_deal.wav", "sound\\m04.wav").
#pragma once
#include <functional>
#include <memory>
#include <string_view>

namespace plat {

// DirectSound's ranges: pan from -10000 (right channel silent) to 10000 (left silent), volume
// from -10000 (silent) to 0 (full).
inline constexpr int kSoundPanLeft = -10000;
inline constexpr int kSoundPanRight = 10000;
inline constexpr int kSoundVolumeMin = -10000;
inline constexpr int kSoundVolumeMax = 0;

// Linear gains of the two channels, 0 to 1.
struct StereoGain {
    double left = 1.0;
    double right = 1.0;
};
// The volume attenuates both channels; a positive pan attenuates the left channel by pan/100
// dB, a negative one the right channel. Values outside the ranges are clamped; the minimum of
// either range is silence.
StereoGain GainFromPanVolume(int pan, int volume);

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    // Loads a WAV file (any rate, 8 or 16 bits, mono or stereo). False, and silent on every
    // play, when the file is missing or unreadable. A device reads and decodes each file once
    // for all its buffers, and again only a file that failed and has changed since.
    virtual bool Load(std::string_view path) = 0;
    // Starts the loaded sound from its beginning, cutting what this buffer played before.
    virtual bool Play(bool loop, int pan, int volume) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // True when sounds are really heard (false for the null device).
    virtual bool IsAudible() const = 0;
    // A new empty buffer; null only when none can be made.
    virtual std::unique_ptr<SoundBuffer> CreateBuffer() = 0;
    // The plain player: plays a WAV file once, without a buffer of the caller's; a new call or
    // StopFile ends the previous one. False when the file cannot be played.
    virtual bool PlayFile(std::string_view path) = 0;
    virtual void StopFile() = 0;
};

// The machine's sound device (SDL's audio; SDL_AUDIODRIVER chooses the driver, "dummy" for
// tests), or the null device when no audio can be opened. A factory installed with
// SetSoundDeviceFactory is used instead when set.
std::unique_ptr<SoundDevice> OpenSoundDevice();
// A device that plays nothing: buffers load and play nothing; PlayFile fails.
std::unique_ptr<SoundDevice> CreateNullSoundDevice();

using SoundDeviceFactory = std::function<std::unique_ptr<SoundDevice>()>;
// Tests install a recording device; an empty function restores the machine's.
void SetSoundDeviceFactory(SoundDeviceFactory factory);

}  // namespace plat

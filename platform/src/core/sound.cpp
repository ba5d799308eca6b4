/*
 * Turns a volume and pan given in hundredths of a decibel into linear gains for the left and right
 * channels, and picks the sound device. That device comes from a factory set through
 * SetSoundDeviceFactory, else the SDL device, else a silent device whose buffers load only when
 * the file exists and never play. The factory is state shared under one mutex.
 */
#include "plat/sound.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "plat/files.h"
#include "sdl/sdl_sound.h"

namespace plat {
namespace {

// Hundredths of a decibel to a linear gain; the range's minimum and anything below is silence.
double GainOf(int hundredths_db) {
    if (hundredths_db <= kSoundVolumeMin) return 0.0;
    if (hundredths_db >= 0) return 1.0;
    // For example, -2000 gives 10^(-2000/2000) = 0.1, which is -20 dB.
    return std::pow(10.0, hundredths_db / 2000.0);
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

class NullSoundBuffer : public SoundBuffer {
public:
    // Loading succeeds exactly when the file exists, while Play always fails.
    bool Load(std::string_view path) override {
        loaded_ = FileExists(path);
        return loaded_;
    }
    bool Play(bool, int, int) override { return false; }
    void Stop() override {}
    bool IsPlaying() const override { return false; }

private:
    bool loaded_ = false;
};

class NullSoundDevice : public SoundDevice {
public:
    bool IsAudible() const override { return false; }
    std::unique_ptr<SoundBuffer> CreateBuffer() override {
        return std::make_unique<NullSoundBuffer>();
    }
    bool PlayFile(std::string_view) override { return false; }
    void StopFile() override {}
};

std::mutex g_factory_mutex;
SoundDeviceFactory g_factory;

}  // namespace

StereoGain GainFromPanVolume(int pan, int volume) {
    pan = Clamp(pan, kSoundPanLeft, kSoundPanRight);
    volume = Clamp(volume, kSoundVolumeMin, kSoundVolumeMax);
    if (volume == kSoundVolumeMin) return {0.0, 0.0};
    // A pan towards one side attenuates the other side only.
    int left = volume - (pan > 0 ? pan : 0);
    int right = volume + (pan < 0 ? pan : 0);
    // Taking volume -1000 and pan 500, both inside the clamped ranges: left = -1500 gives about
    // 0.178, and right = -1000 gives about 0.316.
    return {GainOf(left), GainOf(right)};
}

std::unique_ptr<SoundDevice> CreateNullSoundDevice() {
    return std::make_unique<NullSoundDevice>();
}

void SetSoundDeviceFactory(SoundDeviceFactory factory) {
    std::lock_guard<std::mutex> lock(g_factory_mutex);
    g_factory = std::move(factory);
}

std::unique_ptr<SoundDevice> OpenSoundDevice() {
    SoundDeviceFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factory_mutex);
        // The factory is copied under the lock and called outside it, so a factory that calls
        // SetSoundDeviceFactory itself does not deadlock on the non-recursive mutex. A set
        // factory's result is returned as it is, with no fallback.
        factory = g_factory;
    }
    if (factory) return factory();
    if (auto device = OpenSdlSoundDevice()) return device;
    return CreateNullSoundDevice();
}

}  // namespace plat

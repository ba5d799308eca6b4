#include "sdl/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "plat/files.h"
#include "plat/trace.h"

namespace plat {
namespace {

constexpr int kChannels = 64;
// The rate of the table's sound files: loading them converts nothing but mono to stereo, and
// the mixer mixes half the frames that 44.1 kHz would take. Files of other rates are converted.
constexpr int kMixRate = 22050;
// Frames the mixer fills at a time: 46 ms. The audio thread wakes once per fill while the
// device is open (always, with the table's music).
constexpr int kMixFrames = 1024;
// Sound files of the table are short; music is at most a few minutes of PCM.
constexpr std::size_t kMaxWavBytes = 64u << 20;

// The opened mixer. Buffers keep it alive, so that no chunk outlives the audio device even when
// a buffer is deleted after its device.
class Mixer {
public:
    static std::shared_ptr<Mixer> Open() {
        // The audio subsystem starts SDL's events, which would take SIGINT and SIGTERM over and
        // turn them into quit events nobody reads: the programs handle their own signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietSoundLibrary();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Trace("sound: no audio subsystem: %s", SDL_GetError());
            SayNoSound();
            return nullptr;
        }
        if (Mix_OpenAudio(kMixRate, AUDIO_S16SYS, 2, kMixFrames) != 0) {
            Trace("sound: cannot open the mixer: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SayNoSound();
            return nullptr;
        }
        Mix_AllocateChannels(kChannels);
        return std::shared_ptr<Mixer>(new Mixer());
    }
    ~Mixer() {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A channel that plays nothing, or -1. Choosing it here (rather than letting the mixer pick)
    // lets the panning be set before the first sample is mixed.
    static int FreeChannel() {
        int count = Mix_AllocateChannels(-1);
        for (int ch = 0; ch < count; ++ch)
            if (!Mix_Playing(ch)) return ch;
        return -1;
    }

private:
    Mixer() = default;

    // ALSA prints its own lines (eight of them) on standard error when the machine has no sound
    // card; SDL loads it by name at run time. Its printer is silenced here, with the library
    // kept loaded so that the setting stays, and the failure is said once in our own words.
    static void QuietSoundLibrary() {
        static const bool done = [] {
            void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
            if (!alsa) return false;
            using Printer = void (*)(const char*, int, const char*, int, const char*, ...);
            auto set = reinterpret_cast<int (*)(Printer)>(dlsym(alsa, "snd_lib_error_set_handler"));
            if (set) set(&SilentPrinter);
            return true;
        }();
        (void)done;
    }
    static void SilentPrinter(const char*, int, const char*, int, const char*, ...) {}
    static void SayNoSound() {
        static bool said = false;
        if (!said) std::fprintf(stderr, "sound: no sound device; playing without sound\n");
        said = true;
    }
};

std::uint8_t Level(double gain) {
    long v = std::lround(gain * 255.0);
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

class SdlSoundBuffer : public SoundBuffer {
public:
    explicit SdlSoundBuffer(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~SdlSoundBuffer() override { Free(); }

    bool Load(std::string_view path) override {
        Free();
        auto bytes = ReadWholeFile(path, kMaxWavBytes);
        if (!bytes || bytes->empty()) return false;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (!rw) return false;
        // Closed here rather than by the mixer, which does not close it on every failure.
        chunk_ = Mix_LoadWAV_RW(rw, 0);  // decodes into its own memory
        SDL_RWclose(rw);
        if (!chunk_)
            Trace("sound: cannot load %.*s: %s", static_cast<int>(path.size()), path.data(),
                  Mix_GetError());
        return chunk_ != nullptr;
    }

    bool Play(bool loop, int pan, int volume) override {
        if (!chunk_) return false;
        Stop();
        int ch = Mixer::FreeChannel();
        if (ch < 0) return false;
        StereoGain gain = GainFromPanVolume(pan, volume);
        Mix_Volume(ch, MIX_MAX_VOLUME);
        Mix_SetPanning(ch, Level(gain.left), Level(gain.right));
        if (Mix_PlayChannel(ch, chunk_, loop ? -1 : 0) < 0) return false;
        channel_ = ch;
        return true;
    }

    void Stop() override {
        if (OwnsChannel()) Mix_HaltChannel(channel_);
        channel_ = -1;
    }

    bool IsPlaying() const override { return OwnsChannel() && Mix_Playing(channel_) != 0; }

private:
    // The channel still plays this buffer's chunk: channels are only started from this
    // thread, so a channel that shows our chunk cannot have been taken by another buffer.
    bool OwnsChannel() const { return chunk_ && channel_ >= 0 && Mix_GetChunk(channel_) == chunk_; }
    void Free() {
        Stop();
        if (chunk_) Mix_FreeChunk(chunk_);  // halts any channel still on it
        chunk_ = nullptr;
    }

    std::shared_ptr<Mixer> mixer_;
    Mix_Chunk* chunk_ = nullptr;
    int channel_ = -1;
};

class SdlSoundDevice : public SoundDevice {
public:
    explicit SdlSoundDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~SdlSoundDevice() override { plain_.reset(); }

    bool IsAudible() const override { return true; }
    std::unique_ptr<SoundBuffer> CreateBuffer() override {
        return std::make_unique<SdlSoundBuffer>(mixer_);
    }
    bool PlayFile(std::string_view path) override {
        plain_ = std::make_unique<SdlSoundBuffer>(mixer_);
        bool ok = plain_->Load(path) && plain_->Play(false, 0, 0);
        if (!ok) plain_.reset();
        return ok;
    }
    void StopFile() override { plain_.reset(); }

private:
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<SdlSoundBuffer> plain_;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSdlSoundDevice() {
    auto mixer = Mixer::Open();
    if (!mixer) return nullptr;
    return std::make_unique<SdlSoundDevice>(std::move(mixer));
}

}  // namespace plat

#include "sdl/sdl_sound.h"

#include <SDL.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/sound_mix.h"
#include "plat/files.h"
#include "plat/trace.h"

namespace plat {
namespace {

constexpr int kVoices = 64;
// The rate of the table's sound files: loading them converts nothing but mono to stereo, and
// the mixer mixes half the frames that 44.1 kHz would take. Files of other rates are converted.
constexpr int kMixRate = 22050;
constexpr int kMixChannels = 2;
// Frames the mixer fills at a time: 46 ms. The audio thread wakes once per fill while the
// device is open (always, with the table's music).
constexpr int kMixFrames = 1024;
// Sound files of the table are short; music is at most a few minutes of PCM.
constexpr std::size_t kMaxWavBytes = 64u << 20;
// Converting a file takes up to this much memory: a file that needs more (eleven minutes of 8 kHz
// 8-bit sound, or a header naming a very low rate) is refused.
constexpr std::size_t kMaxConvertBytes = 256u << 20;

// A loaded sound: stereo 16-bit frames at the mix rate.
using Samples = std::vector<std::int16_t>;

// The open audio device and its voices. The audio thread mixes the voices under the device's
// lock; the main thread changes them under it too. Buffers keep the mixer alive, so that no
// voice outlives the device even when a buffer is deleted after its device; every device opened
// while one is open shares it.
class Mixer {
public:
    static std::shared_ptr<Mixer> Open() {
        std::lock_guard<std::mutex> lock(open_mutex_);
        if (auto mixer = open_.lock()) return mixer;
        // The audio subsystem starts SDL's events, which would take SIGINT and SIGTERM over and
        // turn them into quit events nobody reads: the programs handle their own signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietSoundLibrary();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Trace("sound: no audio subsystem: %s", SDL_GetError());
            SayNoSound();
            return nullptr;
        }
        std::shared_ptr<Mixer> mixer(new Mixer());
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_S16SYS;
        want.channels = kMixChannels;
        want.samples = kMixFrames;
        want.callback = &Mixer::Fill;
        want.userdata = mixer.get();
        // No changes allowed: SDL converts the mix to whatever the hardware takes.
        mixer->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (mixer->device_ == 0) {
            Trace("sound: cannot open the audio device: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SayNoSound();
            return nullptr;
        }
        SDL_PauseAudioDevice(mixer->device_, 0);
        open_ = mixer;
        return mixer;
    }
    ~Mixer() {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);  // waits for the audio thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts `samples` on a free voice for `owner`: the voice's number, or -1 when all play.
    int Start(const void* owner, const Samples& samples, bool loop, StereoGain gain) {
        Locked lock(device_);
        for (int v = 0; v < kVoices; ++v) {
            if (voices_[v].playing) continue;
            MixVoice& voice = voices_[v];
            voice.frames = samples.data();
            voice.length = samples.size() / kMixChannels;
            voice.position = 0;
            voice.loop = loop;
            voice.left_gain = MixGain(gain.left);
            voice.right_gain = MixGain(gain.right);
            voice.playing = true;
            owners_[v] = owner;
            return v;
        }
        return -1;
    }
    // Silences the voice when it still plays `owner`'s sound.
    void Stop(int v, const void* owner) {
        Locked lock(device_);
        if (Owns(v, owner)) {
            voices_[v].playing = false;
            voices_[v].frames = nullptr;
        }
    }
    bool Playing(int v, const void* owner) {
        Locked lock(device_);
        return Owns(v, owner);
    }
    int PlayingVoices() {
        Locked lock(device_);
        int n = 0;
        for (const MixVoice& voice : voices_)
            n += voice.playing ? 1 : 0;
        return n;
    }

    static std::shared_ptr<Mixer> Current() {
        std::lock_guard<std::mutex> lock(open_mutex_);
        return open_.lock();
    }

private:
    Mixer() = default;

    class Locked {
    public:
        explicit Locked(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device); }
        ~Locked() { SDL_UnlockAudioDevice(device_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        SDL_AudioDeviceID device_;
    };

    // A voice is only started from the main thread, so one that shows `owner` and plays has
    // not been taken by another buffer since.
    bool Owns(int v, const void* owner) const {
        return v >= 0 && v < kVoices && owners_[v] == owner && voices_[v].playing;
    }

    // The audio thread, with the device locked.
    static void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
        auto* mixer = static_cast<Mixer*>(userdata);
        std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(len) / sizeof(std::int16_t));
        MixVoices(mixer->voices_, out);
    }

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

    static inline std::mutex open_mutex_;
    static inline std::weak_ptr<Mixer> open_;

    SDL_AudioDeviceID device_ = 0;
    std::array<MixVoice, kVoices> voices_{};
    std::array<const void*, kVoices> owners_{};
};

std::uint32_t LoadLE32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// False when the file's data chunk claims more bytes than follow it. SDL takes that claim as
// it stands and allocates it before it reads: a few bytes that claim 4 GiB would make every
// load ask for 4 GiB. The chunks are walked as SDL walks them, to the first data chunk;
// anything else wrong with the file is SDL's to say.
bool DataChunkFits(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return true;
    std::uint64_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = LoadLE32(bytes, static_cast<std::size_t>(at) + 4);
        if (bytes.compare(static_cast<std::size_t>(at), 4, "data") == 0)
            return size <= bytes.size() - (at + 8);
        at += 8 + std::uint64_t{size} + (size & 1);  // chunks are padded to even sizes
    }
    return true;
}

}  // namespace

bool DecodeWavForMix(const std::string& bytes, std::vector<std::int16_t>& frames,
                     std::string& error) {
    frames.clear();
    if (!DataChunkFits(bytes)) {
        error = "the data chunk claims more than the file holds";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec file{};
    Uint8* wav = nullptr;
    Uint32 wav_len = 0;
    bool loaded = SDL_LoadWAV_RW(rw, 0, &file, &wav, &wav_len) != nullptr;
    SDL_RWclose(rw);
    if (!loaded) {
        error = SDL_GetError();
        return false;
    }
    if (file.freq == kMixRate && file.format == AUDIO_S16SYS &&
        (file.channels == 1 || file.channels == kMixChannels)) {
        // The table's own files: the samples as they are, a mono one on both sides.
        std::size_t samples = wav_len / sizeof(std::int16_t) / file.channels * file.channels;
        if (file.channels == kMixChannels) {
            frames.resize(samples);
            std::memcpy(frames.data(), wav, samples * sizeof(std::int16_t));
        } else {
            frames.resize(samples * kMixChannels);
            for (std::size_t i = 0; i < samples; ++i) {
                std::int16_t v;
                std::memcpy(&v, wav + i * sizeof v, sizeof v);
                frames[2 * i] = v;
                frames[2 * i + 1] = v;
            }
        }
        SDL_FreeWAV(wav);
        return true;
    }
    SDL_AudioCVT cvt{};
    int built = SDL_BuildAudioCVT(&cvt, file.format, file.channels, file.freq, AUDIO_S16SYS,
                                  kMixChannels, kMixRate);
    bool ok = false;
    if (built < 0) {
        error = SDL_GetError();
    } else if (cvt.len_mult <= 0 ||
               wav_len > kMaxConvertBytes / static_cast<std::size_t>(cvt.len_mult)) {
        error = "too long";
    } else {
        // Converted in place in a buffer of the converter's worst size, then cut to the whole
        // frames it made.
        std::vector<Uint8> work(static_cast<std::size_t>(wav_len) * cvt.len_mult);
        if (wav_len) std::memcpy(work.data(), wav, wav_len);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(wav_len);
        if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
            std::size_t made = built == 0 ? wav_len : static_cast<std::size_t>(cvt.len_cvt);
            std::size_t frame_bytes = kMixChannels * sizeof(std::int16_t);
            frames.resize(made / frame_bytes * kMixChannels);
            if (!frames.empty())
                std::memcpy(frames.data(), work.data(), frames.size() * sizeof(std::int16_t));
            ok = true;
        } else {
            error = SDL_GetError();
        }
    }
    SDL_FreeWAV(wav);
    return ok;
}

namespace {

// What a file on the disk was at one moment: its identity, size and time of change.
struct FileStamp {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t changed = 0;
    long changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(std::string_view path) {
    struct stat st;
    if (stat(ResolvePath(path).c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The sounds of a device's files, each decoded once: the table plays the same few dozen files
// over and over, each on a fresh buffer, and reading and converting a file costs far more than
// playing it. A sound stays decoded while its device or one of the device's buffers lives. A
// file that fails is not read again while it stays as it was; once it is put in place or
// replaced, its next play reads it again.
class SoundCache {
public:
    // The file's sound; null when it cannot be played.
    std::shared_ptr<const Samples> Load(std::string_view path) {
        const std::string key = NormalizePath(path);
        auto known = entries_.find(key);
        if (known != entries_.end()) {
            if (known->second.sound) return known->second.sound;
            if (known->second.failed == StampOf(key)) return nullptr;
        }
        // Taken before the read: a file that changes while it is read is read again next time.
        const FileStamp stamp = StampOf(key);
        std::shared_ptr<const Samples> sound = Decode(path);
        entries_[key] = {sound, sound ? FileStamp{} : stamp};
        return sound;
    }

private:
    static std::shared_ptr<const Samples> Decode(std::string_view path) {
        auto bytes = ReadWholeFile(path, kMaxWavBytes);
        if (!bytes || bytes->empty()) return nullptr;
        auto samples = std::make_shared<Samples>();
        std::string error;
        if (DecodeWavForMix(*bytes, *samples, error)) return samples;
        Trace("sound: cannot load %.*s: %s", static_cast<int>(path.size()), path.data(),
              error.c_str());
        return nullptr;
    }

    struct Entry {
        std::shared_ptr<const Samples> sound;  // null: the file failed
        FileStamp failed;                      // the file as it was when it failed
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

class SdlSoundBuffer : public SoundBuffer {
public:
    SdlSoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SoundCache> cache)
        : mixer_(std::move(mixer)), cache_(std::move(cache)) {}
    ~SdlSoundBuffer() override { Stop(); }

    bool Load(std::string_view path) override {
        Stop();  // the voice must not outlive the samples it plays from
        sound_ = cache_->Load(path);
        return sound_ != nullptr;
    }

    bool Play(bool loop, int pan, int volume) override {
        if (!sound_) return false;
        Stop();
        voice_ = mixer_->Start(this, *sound_, loop, GainFromPanVolume(pan, volume));
        return voice_ >= 0;
    }

    void Stop() override {
        if (voice_ >= 0) mixer_->Stop(voice_, this);
        voice_ = -1;
    }

    bool IsPlaying() const override { return voice_ >= 0 && mixer_->Playing(voice_, this); }

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<SoundCache> cache_;
    std::shared_ptr<const Samples> sound_;  // what the voice plays from
    int voice_ = -1;
};

class SdlSoundDevice : public SoundDevice {
public:
    explicit SdlSoundDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~SdlSoundDevice() override { plain_.reset(); }

    bool IsAudible() const override { return true; }
    std::unique_ptr<SoundBuffer> CreateBuffer() override {
        return std::make_unique<SdlSoundBuffer>(mixer_, cache_);
    }
    bool PlayFile(std::string_view path) override {
        plain_ = std::make_unique<SdlSoundBuffer>(mixer_, cache_);
        bool ok = plain_->Load(path) && plain_->Play(false, 0, 0);
        if (!ok) plain_.reset();
        return ok;
    }
    void StopFile() override { plain_.reset(); }

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<SoundCache> cache_ = std::make_shared<SoundCache>();
    std::unique_ptr<SdlSoundBuffer> plain_;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSdlSoundDevice() {
    auto mixer = Mixer::Open();
    if (!mixer) return nullptr;
    return std::make_unique<SdlSoundDevice>(std::move(mixer));
}

int SdlSoundVoicesPlaying() {
    auto mixer = Mixer::Current();
    return mixer ? mixer->PlayingVoices() : 0;
}

}  // namespace plat

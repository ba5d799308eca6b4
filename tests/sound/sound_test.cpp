#include "plat/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include "sdl/sdl_sound.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bounded_wait.h"
#include "pipe_watch.h"
#include "plat/files.h"

namespace {

struct GainCase {
    int pan;
    int volume;
    double left;
    double right;
};

TEST(SoundGain, PanAndVolumeInHundredthsOfDecibel) {
    const double m5db = std::pow(10.0, -0.25);  // -5 dB
    const double m50db = std::pow(10.0, -2.5);  // -50 dB
    const GainCase cases[] = {
        {0, 0, 1.0, 1.0},
        {5000, 0, m50db, 1.0},                      // seat 1: from the right
        {-5000, 0, 1.0, m50db},                     // seat 3: from the left
        {0, -500, m5db, m5db},                      // seat 2: 5 dB quieter
        {10000, 0, 0.0, 1.0},                       // hard right: left silent
        {-10000, 0, 1.0, 0.0},                      // hard left
        {0, -10000, 0.0, 0.0},                      // the minimum is silence
        {25000, 0, 0.0, 1.0},                       // clamped
        {0, 300, 1.0, 1.0},                         // no gain above full
        {-5000, -6000, std::pow(10.0, -3.0), 0.0},  // attenuations add; past the minimum: silent
    };
    for (const auto& c : cases) {
        plat::StereoGain g = plat::GainFromPanVolume(c.pan, c.volume);
        EXPECT_NEAR(g.left, c.left, 1e-9) << c.pan << " " << c.volume;
        EXPECT_NEAR(g.right, c.right, 1e-9) << c.pan << " " << c.volume;
    }
}

TEST(SoundNullDevice, LoadsButNeverPlays) {
    auto device = plat::CreateNullSoundDevice();
    EXPECT_FALSE(device->IsAudible());
    EXPECT_FALSE(device->PlayFile("no/such.wav"));
    auto buffer = device->CreateBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_FALSE(buffer->Load("no/such.wav"));
    EXPECT_FALSE(buffer->Play(false, 0, 0));
    EXPECT_FALSE(buffer->IsPlaying());
}

// A PCM WAV file: `samples` interleaved by channel, each of `bits` bits (8-bit ones unsigned).
std::string Wav(int rate, int bits, int channels, const std::vector<int>& samples) {
    std::string w;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint32_t v) {
        w.push_back(static_cast<char>(v));
        w.push_back(static_cast<char>(v >> 8));
    };
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * bits / 8);
    const int block = channels * bits / 8;
    w += "RIFF";
    u32(36 + bytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * block);
    u16(block);
    u16(bits);
    w += "data";
    u32(bytes);
    for (int v : samples) {
        if (bits == 8)
            w.push_back(static_cast<char>(v));
        else
            u16(static_cast<std::uint16_t>(v));
    }
    return w;
}

// A mono 8-bit WAV of silence.
std::string Silence(int rate, int samples) {
    return Wav(rate, 8, 1, std::vector<int>(samples, 128));
}

// Frames of the mix format (interleaved left, right) as ints, for comparing.
std::vector<int> Decoded(const std::string& wav) {
    std::vector<std::int16_t> frames;
    std::string error;
    EXPECT_TRUE(plat::DecodeWavForMix(wav, frames, error)) << error;
    return std::vector<int>(frames.begin(), frames.end());
}

TEST(SoundDecode, SixteenBitFilesAtTheMixRateKeepTheirSamples) {
    EXPECT_EQ(Decoded(Wav(22050, 16, 1, {100, -200, 32767, -32768})),
              (std::vector<int>{100, 100, -200, -200, 32767, 32767, -32768, -32768}));
    EXPECT_EQ(Decoded(Wav(22050, 16, 2, {1, 2, -3, 4, 5, -6})),
              (std::vector<int>{1, 2, -3, 4, 5, -6}));
}

TEST(SoundDecode, EightBitFilesAreCentredAndWidened) {
    // Unsigned 8-bit: 128 is silence; each step is 256 of the 16-bit scale (SDL's conversion
    // may land one or two off).
    const std::vector<int> expected_mono = {0, 0, 32512, 32512, -32768, -32768, 2560, 2560};
    std::vector<int> mono = Decoded(Wav(22050, 8, 1, {128, 255, 0, 138}));
    ASSERT_EQ(mono.size(), expected_mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        EXPECT_NEAR(mono[i], expected_mono[i], 2) << i;
    std::vector<int> stereo = Decoded(Wav(22050, 8, 2, {255, 0, 128, 138}));
    const std::vector<int> expected_stereo = {32512, -32768, 0, 2560};
    ASSERT_EQ(stereo.size(), expected_stereo.size());
    for (std::size_t i = 0; i < stereo.size(); ++i)
        EXPECT_NEAR(stereo[i], expected_stereo[i], 2) << i;
}

TEST(SoundDecode, OtherRatesAreResampledToTheMixRate) {
    const struct {
        int rate;
        int bits;
        int channels;
        int value;  // as stored
        int level;  // in the mix
    } cases[] = {
        {44100, 16, 1, 1000, 1000}, {44100, 16, 2, -1000, -1000}, {11025, 8, 1, 160, 8192},
        {8000, 16, 1, 3000, 3000},  {48000, 8, 2, 96, -8192},
    };
    for (const auto& c : cases) {
        const int seconds_tenth = c.rate / 10;  // a tenth of a second: 2205 frames in the mix
        std::vector<int> samples(static_cast<std::size_t>(seconds_tenth * c.channels), c.value);
        std::vector<int> mix = Decoded(Wav(c.rate, c.bits, c.channels, samples));
        std::size_t frames = mix.size() / 2;
        EXPECT_NEAR(static_cast<double>(frames), 2205.0, 8.0) << c.rate;
        // A steady level stays that level away from the ends, in both channels.
        ASSERT_GT(frames, 2000u) << c.rate;
        for (std::size_t f = 500; f < 1500; ++f) {
            ASSERT_NEAR(mix[2 * f], c.level, 40) << c.rate << " frame " << f;
            ASSERT_NEAR(mix[2 * f + 1], c.level, 40) << c.rate << " frame " << f;
        }
    }
}

// The file with its data chunk's size field (the last field of the header Wav writes) set.
std::string DataClaims(std::string wav, std::uint32_t size) {
    for (int i = 0; i < 4; ++i)
        wav[40 + i] = static_cast<char>(size >> (8 * i));
    return wav;
}

// The file with a chunk of `size` bytes put in front of its data chunk (and its pad byte when
// the size is odd), counted in the RIFF chunk's size.
std::string WithChunkBeforeData(std::string wav, const char* id, std::uint32_t size) {
    std::string chunk = id;
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<char>(size >> (8 * i)));
    chunk += std::string(size + (size & 1), 'x');
    const std::uint32_t riff = static_cast<std::uint32_t>(wav.size() - 8 + chunk.size());
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = static_cast<char>(riff >> (8 * i));
    return wav.insert(36, chunk);
}

TEST(SoundDecode, BadFilesAreRefusedWithAReason) {
    std::string no_channels = Wav(22050, 16, 1, {1, 2});
    no_channels[22] = 0;  // the format's channel count
    std::string odd_bits = Wav(22050, 16, 1, {1, 2});
    odd_bits[34] = 12;
    const std::string four = Wav(22050, 16, 1, {1, 2, 3, 4});  // 8 bytes of data
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a wave", "not a wave"},
        {"header cut short", Wav(22050, 16, 1, {1, 2}).substr(0, 30)},
        {"no channels", no_channels},
        {"12-bit samples", odd_bits},
        // One sample a second: converting 1600 of them would take 560 MB.
        {"too long once converted", Wav(1, 8, 1, std::vector<int>(1600, 128))},
        // The decoder would take the claim's memory before it found the bytes missing.
        {"data claimed past the file's end", DataClaims(four, 10)},
        {"4 GiB of data claimed", DataClaims(four, 0xfffffff0u)},
        {"data claimed past the end, behind another chunk",
         WithChunkBeforeData(DataClaims(four, 12), "LIST", 5)},
    };
    for (const auto& c : cases) {
        std::vector<std::int16_t> frames{1, 2};
        std::string error;
        EXPECT_FALSE(plat::DecodeWavForMix(c.bytes, frames, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(frames.empty()) << c.name;
    }
}

TEST(SoundDecode, ChunksAroundTheDataAreSkipped) {
    const std::vector<int> samples = {100, -200, 300};
    const std::string plain = Wav(22050, 16, 1, samples);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"an odd-sized chunk before the data", WithChunkBeforeData(plain, "LIST", 5)},
        {"an empty chunk before the data", WithChunkBeforeData(plain, "fact", 0)},
        {"a chunk after the data", plain + "LIST" + std::string("\4\0\0\0abcd", 8)},
        {"data that fills the file exactly", plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decoded(c.bytes), (std::vector<int>{100, 100, -200, -200, 300, 300})) << c.name;
}

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = std::filesystem::temp_directory_path() / ("qnv_sound_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "sound");
        // 30 s: still playing whatever the machine's load
        ASSERT_TRUE(
            plat::WriteFileAtomic((dir_ / "sound/long.wav").string(), Silence(8000, 8000 * 30)));
        ASSERT_TRUE(plat::WriteFileAtomic((dir_ / "sound/short.wav").string(),
                                          Wav(22050, 16, 1, std::vector<int>(2205, 0))));
        ASSERT_TRUE(plat::WriteFileAtomic((dir_ / "sound/junk.wav").string(), "not a wave"));
        device_ = plat::OpenSoundDevice();
        ASSERT_TRUE(device_);
        if (!device_->IsAudible()) GTEST_SKIP() << "no dummy audio driver";
    }
    void TearDown() override {
        device_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const char* windows_name) { return dir_.string() + "/" + windows_name; }

    std::filesystem::path dir_;
    std::unique_ptr<plat::SoundDevice> device_;
};

TEST_F(SdlSoundTest, SecondPlayOfOneBufferCutsTheFirst) {
    auto a = device_->CreateBuffer();
    auto b = device_->CreateBuffer();
    ASSERT_TRUE(a->Load(Path("sound\\long.wav")));  // Windows spelling
    ASSERT_TRUE(b->Load(Path("sound//long.wav")));
    ASSERT_TRUE(a->Play(false, 5000, 0));
    ASSERT_TRUE(b->Play(true, -5000, -500));
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 2);  // different buffers mix
    ASSERT_TRUE(a->Play(false, 0, 0));
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 2);  // the replay replaced a's voice
    EXPECT_TRUE(a->IsPlaying());
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 1);
    b.reset();  // deleting a buffer silences it
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 0);
}

TEST_F(SdlSoundTest, UnreadableFilesStaySilent) {
    testing_support::PipeWatch pipe(Path("sound/pipe.wav"));
    ASSERT_TRUE(pipe.Made());
    auto buffer = device_->CreateBuffer();
    for (const char* name : {"sound/missing.wav", "sound/junk.wav", "sound/pipe.wav", "sound"}) {
        EXPECT_FALSE(buffer->Load(Path(name))) << name;
        EXPECT_FALSE(buffer->Play(false, 0, 0)) << name;
        EXPECT_FALSE(device_->PlayFile(Path(name))) << name;
    }
    EXPECT_FALSE(pipe.Waited());
}

// A file is read and decoded once for all the buffers of its device, whichever way its path is
// spelt, and kept while the device or one of its buffers lives.
TEST_F(SdlSoundTest, EachFileIsDecodedOnceWhileTheSoundsLive) {
    auto first = device_->CreateBuffer();
    ASSERT_TRUE(first->Load(Path("sound/short.wav")));
    std::filesystem::remove(dir_ / "sound/short.wav");
    auto again = device_->CreateBuffer();
    EXPECT_TRUE(again->Load(Path("sound\\short.wav")));
    EXPECT_TRUE(again->Play(false, 0, 0));
    EXPECT_TRUE(device_->PlayFile(Path("sound//short.wav")));
    // With the sounds released, the next device reads the file anew: it is gone.
    first.reset();
    again.reset();
    device_.reset();
    device_ = plat::OpenSoundDevice();
    EXPECT_FALSE(device_->CreateBuffer()->Load(Path("sound/short.wav")));
}

// A file that failed is not read again while it stays as it was; once it is put in place or
// replaced, its next load reads it.
TEST_F(SdlSoundTest, AFailedFileIsReadAgainOnceItChanges) {
    const std::string good = Wav(22050, 16, 1, {1, 2, 3});
    auto buffer = device_->CreateBuffer();
    ASSERT_FALSE(buffer->Load(Path("sound/junk.wav")));
    ASSERT_FALSE(buffer->Load(Path("sound/later.wav")));
    // Good bytes under the same names, where only a read would find them.
    const plat::MemoryFiles files{{Path("sound/junk.wav"), good}, {Path("sound/later.wav"), good}};
    plat::UseMemoryFiles(&files);
    EXPECT_FALSE(buffer->Load(Path("sound/junk.wav")));
    EXPECT_FALSE(buffer->Load(Path("sound/later.wav")));
    plat::UseMemoryFiles(nullptr);
    ASSERT_TRUE(plat::WriteFileAtomic(Path("sound/junk.wav"), good));
    ASSERT_TRUE(plat::WriteFileAtomic(Path("sound/later.wav"), good));
    EXPECT_TRUE(buffer->Load(Path("sound/junk.wav")));
    EXPECT_TRUE(buffer->Load(Path("sound/later.wav")));
}

// A file that failed and is then mended where it lies (the same file, written over) is read
// again: a new size is a change, and so is a new time of change at the same size.
TEST_F(SdlSoundTest, AFailedFileMendedInPlaceIsReadAgain) {
    const std::string good = Wav(22050, 16, 1, {1, 2, 3});
    const struct {
        const char* file;
        std::string broken;
        long later_ns;  // added to the time of change; 0 keeps it
    } cases[] = {
        {"sound/smaller.wav", "not a wave", 0},
        {"sound/same_size.wav", std::string(good.size(), 'x'), 1000000},
    };
    auto buffer = device_->CreateBuffer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Path(c.file);
        ASSERT_TRUE(plat::WriteFileAtomic(path, c.broken));
        ASSERT_FALSE(buffer->Load(path));
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);

        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, good.data(), good.size()), static_cast<ssize_t>(good.size()));
        // The write's own time may fall in the clock tick of the first one: the time is set.
        timespec times[2] = {before.st_atim, before.st_mtim};
        times[1].tv_nsec += c.later_ns;
        if (times[1].tv_nsec >= 1000000000) {
            times[1].tv_nsec -= 1000000000;
            ++times[1].tv_sec;
        }
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
        struct stat after;
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);  // mended in place
        ASSERT_EQ(after.st_size == before.st_size, c.later_ns != 0);

        EXPECT_TRUE(buffer->Load(path));
        EXPECT_TRUE(buffer->Play(false, 0, 0));
    }
}

TEST_F(SdlSoundTest, PlainPlayerPlaysOneFileAtATime) {
    ASSERT_TRUE(device_->PlayFile(Path("sound/long.wav")));
    ASSERT_TRUE(device_->PlayFile(Path("sound/long.wav")));
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 1);
    device_->StopFile();
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 0);
}

TEST_F(SdlSoundTest, SixtyFourVoicesAtMost) {
    std::vector<std::unique_ptr<plat::SoundBuffer>> buffers;
    for (int i = 0; i < 65; ++i) {
        buffers.push_back(device_->CreateBuffer());
        ASSERT_TRUE(buffers.back()->Load(Path("sound/short.wav")));
    }
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(buffers[i]->Play(true, 0, 0)) << i;
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 64);
    EXPECT_FALSE(buffers[64]->Play(true, 0, 0));
    EXPECT_FALSE(buffers[64]->IsPlaying());
    buffers[10]->Stop();  // a voice comes free
    ASSERT_TRUE(buffers[64]->Play(true, 0, 0));
    EXPECT_TRUE(buffers[64]->IsPlaying());
    EXPECT_FALSE(buffers[10]->IsPlaying());  // its old voice is another buffer's now
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 64);
}

// A once-sound plays until its end, and then its voice is free for the next sound: the buffer
// that played it says it plays no more, whoever took the voice.
TEST_F(SdlSoundTest, AnEndedSoundsVoiceGoesToTheNextPlay) {
    auto once = device_->CreateBuffer();
    auto next = device_->CreateBuffer();
    ASSERT_TRUE(once->Load(Path("sound/short.wav")));  // a tenth of a second
    ASSERT_TRUE(next->Load(Path("sound/long.wav")));
    ASSERT_TRUE(once->Play(false, 0, 0));
    EXPECT_TRUE(once->IsPlaying());
    testing_support::Within(
        testing_support::kHangMs, [] { return plat::SdlSoundVoicesPlaying() == 0; }, 10);
    ASSERT_EQ(plat::SdlSoundVoicesPlaying(), 0);
    EXPECT_FALSE(once->IsPlaying());
    ASSERT_TRUE(next->Play(false, 0, 0));
    EXPECT_TRUE(next->IsPlaying());
    EXPECT_FALSE(once->IsPlaying());
}

TEST_F(SdlSoundTest, BuffersOutliveTheirDevice) {
    auto buffer = device_->CreateBuffer();
    ASSERT_TRUE(buffer->Load(Path("sound/long.wav")));
    ASSERT_TRUE(buffer->Play(true, 0, 0));
    device_.reset();
    EXPECT_TRUE(buffer->IsPlaying());
    ASSERT_TRUE(buffer->Load(Path("sound/long.wav")));  // reloading silences it
    EXPECT_FALSE(buffer->IsPlaying());
    ASSERT_TRUE(buffer->Play(false, 0, 0));
    buffer.reset();
    EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 0);  // the device closed with its last buffer
}

// Every sound the table plays loads and plays.
TEST_F(SdlSoundTest, TheTablesSoundsPlay) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QNV_GAME_PACK "/sound")) {
        if (entry.path().extension() != ".wav") continue;
        ++files;
        auto buffer = device_->CreateBuffer();
        ASSERT_TRUE(buffer->Load(entry.path().string())) << entry.path();
        ASSERT_TRUE(buffer->Play(false, 5000, -500)) << entry.path();
        EXPECT_TRUE(buffer->IsPlaying()) << entry.path();
    }
    EXPECT_GT(files, 0);
}

// SDL's disk driver writes what the device is given to a file: the mix as a listener would
// hear it. Each test opens the device in SetUp and reads the file back after closing it.
class SdlSoundHeard : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qnv_heard_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir_ / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);  // ms a block: quicker than real time
        device_ = plat::OpenSoundDevice();
        ASSERT_TRUE(device_ && device_->IsAudible());
    }
    void TearDown() override {
        device_.reset();
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        std::filesystem::remove_all(dir_);
    }

    // A 16-bit mono WAV file of these samples in the test's folder: its path.
    std::string WavFile(const char* name, const std::vector<int>& samples) {
        std::string path = (dir_ / name).string();
        EXPECT_TRUE(plat::WriteFileAtomic(path, Wav(22050, 16, 1, samples)));
        return path;
    }
    static void WaitUntilSilent(const plat::SoundBuffer& buffer) {
        testing_support::Within(
            testing_support::kHangMs, [&] { return !buffer.IsPlaying(); }, 10);
    }
    // Closes the device (every buffer must be gone or silent) and gives what it was handed:
    // interleaved left and right samples.
    std::vector<std::int16_t> Heard() {
        device_.reset();
        auto bytes = plat::ReadWholeFile((dir_ / "out.raw").string(), 64u << 20);
        EXPECT_TRUE(bytes);
        std::vector<std::int16_t> heard(bytes ? bytes->size() / 2 : 0);
        if (!heard.empty()) std::memcpy(heard.data(), bytes->data(), heard.size() * 2);
        return heard;
    }

    std::filesystem::path dir_;
    std::unique_ptr<plat::SoundDevice> device_;
};

// A rise of samples from `first` by `step`: every frame tells where in its sound it lies.
std::vector<int> Rise(std::size_t n, int first, int step) {
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = first + static_cast<int>(i) * step;
    return v;
}

// Where the mono sound `samples` starts in the left channel of `heard`, searching from frame
// `from`: the frame index, or -1 when it is not heard whole.
long FindWhole(const std::vector<std::int16_t>& heard, const std::vector<int>& samples,
               std::size_t from) {
    const std::size_t frames = heard.size() / 2;
    for (std::size_t f = from; f + samples.size() <= frames; ++f) {
        if (heard[2 * f] != samples[0]) continue;
        std::size_t i = 0;
        while (i < samples.size() && heard[2 * (f + i)] == samples[i] &&
               heard[2 * (f + i) + 1] == samples[i])
            ++i;
        if (i == samples.size()) return static_cast<long>(f);
    }
    return -1;
}

TEST_F(SdlSoundHeard, OnceSoundReachesTheDeviceWithItsGainsThenEnds) {
    // A tenth of a second of a 16-bit mono rise, and a quarter-volume copy from the right.
    const std::vector<int> rise = Rise(2205, 400, 8);
    {
        auto buffer = device_->CreateBuffer();
        ASSERT_TRUE(buffer->Load(WavFile("rise.wav", rise)));
        ASSERT_TRUE(buffer->Play(false, -10000, -1204));  // left only, -12.04 dB: a quarter
        WaitUntilSilent(*buffer);
        EXPECT_FALSE(buffer->IsPlaying());
    }
    std::vector<std::int16_t> heard = Heard();
    std::size_t start = 0;
    while (start < heard.size() && heard[start] == 0)
        ++start;
    ASSERT_EQ(start % 2, 0u) << "the sound starts on the left";
    ASSERT_GE(heard.size(), start + 2 * rise.size() + 2) << "the sound is cut short";
    for (std::size_t i = 0; i < rise.size(); ++i) {
        ASSERT_NEAR(heard[start + 2 * i], rise[i] / 4, 1) << "frame " << i;
        ASSERT_EQ(heard[start + 2 * i + 1], 0) << "frame " << i;
    }
    for (std::size_t i = start + 2 * rise.size(); i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << "after its end, sample " << i;
}

// The voice an ended sound leaves is the next sound's, which plays from its own beginning,
// whether the same buffer plays again or another one does.
TEST_F(SdlSoundHeard, ShortSoundsOneAfterTheOtherAreEachHeardWhole) {
    const std::vector<int> first = Rise(1500, 1000, 3);
    const std::vector<int> second = Rise(1000, -9000, 5);  // shorter than the first
    const std::vector<int> third = Rise(500, 20000, -7);
    {
        auto a = device_->CreateBuffer();
        auto b = device_->CreateBuffer();
        ASSERT_TRUE(a->Load(WavFile("first.wav", first)));
        ASSERT_TRUE(a->Play(false, 0, 0));
        WaitUntilSilent(*a);
        ASSERT_TRUE(b->Load(WavFile("second.wav", second)));
        ASSERT_TRUE(b->Play(false, 0, 0));
        WaitUntilSilent(*b);
        ASSERT_TRUE(a->Load(WavFile("third.wav", third)));
        ASSERT_TRUE(a->Play(false, 0, 0));
        WaitUntilSilent(*a);
        ASSERT_EQ(plat::SdlSoundVoicesPlaying(), 0);
    }
    std::vector<std::int16_t> heard = Heard();
    long at_first = FindWhole(heard, first, 0);
    ASSERT_GE(at_first, 0) << "the first sound";
    long at_second = FindWhole(heard, second, at_first + first.size());
    ASSERT_GE(at_second, 0) << "the second sound";
    EXPECT_GE(FindWhole(heard, third, at_second + second.size()), 0) << "the third sound";
}

// A buffer whose sound has ended no longer owns the voice it played on: stopping or deleting it
// leaves the sound that took the voice playing to its end.
TEST_F(SdlSoundHeard, StaleStopLeavesTheNewerSoundPlaying) {
    const std::vector<int> blip = Rise(300, 3000, 1);
    const std::vector<int> newer = Rise(4000, -4000, 2);
    for (bool by_delete : {false, true}) {
        SCOPED_TRACE(by_delete ? "deleted" : "stopped");
        auto old_buffer = device_->CreateBuffer();
        auto new_buffer = device_->CreateBuffer();
        ASSERT_TRUE(old_buffer->Load(WavFile("blip.wav", blip)));
        ASSERT_TRUE(new_buffer->Load(WavFile("newer.wav", newer)));
        ASSERT_TRUE(old_buffer->Play(false, 0, 0));
        WaitUntilSilent(*old_buffer);
        ASSERT_TRUE(new_buffer->Play(false, 0, 0));  // on the voice the blip left
        if (by_delete)
            old_buffer.reset();
        else
            old_buffer->Stop();
        EXPECT_TRUE(new_buffer->IsPlaying());
        EXPECT_EQ(plat::SdlSoundVoicesPlaying(), 1);
        WaitUntilSilent(*new_buffer);
    }
    std::vector<std::int16_t> heard = Heard();
    long at = 0;
    for (int round = 0; round < 2; ++round) {
        at = FindWhole(heard, blip, at);
        ASSERT_GE(at, 0) << "round " << round;
        at = FindWhole(heard, newer, at + blip.size());
        ASSERT_GE(at, 0) << "round " << round << ": the newer sound is cut";
        at += newer.size();
    }
}

// Without a sound card the sound library prints its own lines on stderr (eight of them); the
// device says it once in the table's words instead. The card asked for does not exist, so the
// case is the same on a machine with a sound card.
TEST(SdlSoundNoCard, SaysSoOnceInsteadOfTheSoundLibrarysLines) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "qnv_no_such_card", 1);
    testing::internal::CaptureStderr();
    auto first = plat::OpenSoundDevice();
    auto second = plat::OpenSoundDevice();
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CARD");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->IsAudible());
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    EXPECT_EQ(err, "sound: no sound device; playing without sound\n");
}

TEST(SoundFactory, InstalledFactoryIsUsed) {
    int made = 0;
    plat::SetSoundDeviceFactory([&made] {
        ++made;
        return plat::CreateNullSoundDevice();
    });
    auto device = plat::OpenSoundDevice();
    plat::SetSoundDeviceFactory({});
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(device->IsAudible());
}

}  // namespace

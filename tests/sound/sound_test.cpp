#include "plat/sound.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// A mono 8-bit PCM WAV of silence.
std::vector<std::uint8_t> Wav(int rate, int samples) {
    std::vector<std::uint8_t> w;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        w.push_back(static_cast<std::uint8_t>(v));
        w.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    u32(36 + samples);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    u32(samples);
    w.insert(w.end(), samples, 128);
    return w;
}

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = std::filesystem::temp_directory_path() / ("qnv_sound_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "sound");
        auto wav = Wav(8000, 8000 * 30);  // 30 s: still playing whatever the machine's load
        ASSERT_TRUE(plat::WriteFileAtomic((dir_ / "sound/long.wav").string(),
                                          std::string(wav.begin(), wav.end())));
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
    EXPECT_EQ(Mix_Playing(-1), 2);  // different buffers mix
    ASSERT_TRUE(a->Play(false, 0, 0));
    EXPECT_EQ(Mix_Playing(-1), 2);  // the replay replaced a's voice
    EXPECT_TRUE(a->IsPlaying());
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 1);
    b.reset();  // deleting a buffer silences it
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlSoundTest, UnreadableFilesStaySilent) {
    auto buffer = device_->CreateBuffer();
    EXPECT_FALSE(buffer->Load(Path("sound/missing.wav")));
    EXPECT_FALSE(buffer->Play(false, 0, 0));
    EXPECT_FALSE(buffer->Load(Path("sound/junk.wav")));
    EXPECT_FALSE(buffer->Play(false, 0, 0));
    EXPECT_FALSE(device_->PlayFile(Path("sound/junk.wav")));
}

TEST_F(SdlSoundTest, PlainPlayerPlaysOneFileAtATime) {
    ASSERT_TRUE(device_->PlayFile(Path("sound/long.wav")));
    ASSERT_TRUE(device_->PlayFile(Path("sound/long.wav")));
    EXPECT_EQ(Mix_Playing(-1), 1);
    device_->StopFile();
    EXPECT_EQ(Mix_Playing(-1), 0);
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

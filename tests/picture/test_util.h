// Shared helpers of the picture tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture/pic16.h"

namespace pictest {

// Deleter that frees a picture through PicFree_, so a Pic releases it when it goes out of scope.
struct FreePic {
    void operator()(SPic16_* p) const { PicFree_(p); }
};
using Pic = std::unique_ptr<SPic16_, FreePic>;

// A test that runs inside its own empty working folder.
class InTempDir : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place with a fresh directory name; the test then runs with
    // that directory as its working directory, the old one remembered.
    void SetUp() override {
        char tmpl[] = "/tmp/qnvpicXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // The old working directory is restored before the folder is removed, so the process never
        // sits in a deleted directory.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static std::string Slurp(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // An unreadable file yields "<missing>" rather than empty text, so a comparison shows that
        // it is absent.
        if (!f) return "<missing>";
        std::string s;
        char buf[4096];
        // Reads 4096-byte chunks until fread returns 0.
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
            s.append(buf, n);
        std::fclose(f);
        return s;
    }
    static void Spit(const std::string& path, const void* data, std::size_t n) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Zero bytes still leave an empty file; only the write is skipped.
        if (n) {
            ASSERT_EQ(std::fwrite(data, 1, n, f), n);
        }
        std::fclose(f);
    }
    static void Spit(const std::string& path, const std::vector<std::uint8_t>& v) {
        Spit(path, v.data(), v.size());
    }
    std::filesystem::path dir_, old_;
};

// A destination of w x h pixels inside a band of guard pixels on every side; the guard must
// never change.
class GuardedBuffer {
public:
    static constexpr int kBand = 8;
    static constexpr std::uint16_t kGuard = 0xBEEF;
    GuardedBuffer(int w, int h, std::uint32_t seed)
        : w_(w), h_(h), all_((w + 2 * kBand) * (h + 2 * kBand), kGuard) {
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x, y) = static_cast<std::uint16_t>(rng() & 0x7FFF);
    }
    // Coordinates are relative to the interior, so negative values down to -kBand reach the guard
    // band.
    std::uint16_t& At(int x, int y) { return all_[(y + kBand) * Pitch() + x + kBand]; }
    std::uint16_t* Origin() { return &At(0, 0); }
    int Pitch() const { return w_ + 2 * kBand; }  // pixels
    // Pitch in bytes for drawing calls, 2 bytes per pixel.
    int PitchBytes() const { return Pitch() * 2; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    bool GuardIntact() const {
        for (int y = 0; y < h_ + 2 * kBand; ++y)
            for (int x = 0; x < w_ + 2 * kBand; ++x) {
                bool inside = x >= kBand && x < w_ + kBand && y >= kBand && y < h_ + kBand;
                if (!inside && all_[y * Pitch() + x] != kGuard) return false;
            }
        return true;
    }
    // Compares all storage, guard band included.
    bool operator==(const GuardedBuffer& o) const { return all_ == o.all_; }
    std::string Diff(const GuardedBuffer& o) const {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                std::uint16_t a = all_[(y + kBand) * Pitch() + x + kBand];
                std::uint16_t b = o.all_[(y + kBand) * Pitch() + x + kBand];
                if (a != b)
                    return "first difference at (" + std::to_string(x) + "," + std::to_string(y) +
                           "): " + std::to_string(a) + " vs " + std::to_string(b);
            }
        // With no interior difference, the mismatch lies in a guard band: if this buffer's band is
        // intact it must be the other's.
        return GuardIntact() ? "guards differ" : "guard band written";
    }

private:
    int w_, h_;
    std::vector<std::uint16_t> all_;
};

}  // namespace pictest

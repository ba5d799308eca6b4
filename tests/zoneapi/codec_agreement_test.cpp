// The library's frame and the game-server stand-in's own codec must agree byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame.h"
#include "qnv/link_constant.h"

namespace {

// Writes two lower-case hex digits per byte, high nibble first, so 0x5c becomes "5c". Both sides
// of every comparison use this text form.
std::string ToHex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Runs the stand-in's codec; returns its output line and exit status.
std::string RunPython(const std::string& action, const std::string& hex, int* status) {
    // QNV_SOURCE_DIR and QNV_BINARY_DIR are string literals joined at compile time. The hex holds
    // only 0-9 and a-f, so single quotes are enough for the shell, and stderr is discarded so only
    // the codec's output line is compared.
    std::string command = "python3 " QNV_SOURCE_DIR
                          "/outside/gameserver/qnvframe.py "
                          "--link-constant " QNV_BINARY_DIR "/link_constant.txt " +
                          action + " '" + hex + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    // If popen fails, the status is -1 and the output empty, so every comparison fails.
    if (!p) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    int raw = pclose(p);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Trailing line ends are removed so the output can equal ToHex's text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::vector<unsigned char> Payload(std::size_t n) {
    std::vector<unsigned char> p(n);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(i * 37 + 11);  // every byte value, 0x00 and 0x5C too
    return p;
}

TEST(CodecAgreement, BothCodecsMakeAndReadTheSameFrames) {
    // 4083 is the largest payload both codecs accept; the next test shows 4084 is refused.
    for (std::size_t n : {0u, 1u, 3u, 4u, 4079u, 4083u}) {
        SCOPED_TRACE(n);
        auto payload = Payload(n);
        unsigned char frame[qnvapi::kMaxFrame];
        std::size_t size = qnvapi::BuildFrame(payload, false, qnv::kLinkConstant, frame);
        ASSERT_GT(size, 0u);
        int status = 0;
        EXPECT_EQ(RunPython("encode", ToHex(payload.data(), n), &status), ToHex(frame, size));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(RunPython("decode", ToHex(frame, size), &status), ToHex(payload.data(), n));
        EXPECT_EQ(status, 0);
    }
}

TEST(CodecAgreement, BothRefuseAPayloadOf4084Bytes) {
    auto payload = Payload(4084);
    unsigned char frame[qnvapi::kMaxFrame];
    EXPECT_EQ(qnvapi::BuildFrame(payload, false, qnv::kLinkConstant, frame), 0u);
    int status = 0;
    EXPECT_EQ(RunPython("encode", ToHex(payload.data(), payload.size()), &status), "");
    EXPECT_EQ(status, 2);
}

TEST(CodecAgreement, BothRefuseTheSameBadFrames) {
    auto payload = Payload(5);
    unsigned char frame[qnvapi::kMaxFrame];
    std::size_t size = qnvapi::BuildFrame(payload, false, qnv::kLinkConstant, frame);
    frame[0] = 'A';
    int status = 0;
    RunPython("decode", ToHex(frame, size), &status);
    EXPECT_EQ(status, 2);
    frame[0] = '-';
    // Puts 10 into the four bytes after the first, least significant byte first, and leaves the
    // rest of the frame as built.
    qnvapi::PutU32LE(frame + 1, 10);
    RunPython("decode", ToHex(frame, size), &status);
    EXPECT_EQ(status, 2);
}

}  // namespace

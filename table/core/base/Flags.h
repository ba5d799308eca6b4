// The frame's flag word and one-byte flags, and the flag numbers the table uses.
#pragma once
#include <cstdint>

// Flag numbers of the frame's FlagSet64 (m_FlagCtrl).
inline constexpr int FLAG_ANONYMOUS = 0;
inline constexpr int FLAG_DEALDONE = 1;
inline constexpr int FLAG_SPECTATOR = 6;
inline constexpr int FLAG_LIMITOUT = 8;
inline constexpr int FLAG_SOUND = 10;
inline constexpr int FLAG_NOSOUNDDEVICE = 11;
inline constexpr int FLAG_INROUND = 12;
inline constexpr int FLAG_AUTOPLAY = 16;
inline constexpr int FLAG_GAMEREADY = 24;
inline constexpr int FLAG_PINCHOPEN = 34;
inline constexpr int FLAG_FIRSTINSUR = 35;
inline constexpr int FLAG_RESERVED = 37;
inline constexpr int FLAG_BETSENT = 38;
inline constexpr int FLAG_SESSIONREADY = 40;

// 64 flags in two 32-bit words; flag n is bit (n mod 32) of word n / 32. Numbers outside
// 0..63 are ignored by On/Off and read as neither true nor false.
class FlagSet64 {
public:
    void On(int n) {
        if (Valid(n)) m_Word[n / 32] |= Bit(n);
    }
    void Off(int n) {
        if (Valid(n)) m_Word[n / 32] &= ~Bit(n);
    }
    bool IsTrue(int n) const { return Valid(n) && (m_Word[n / 32] & Bit(n)) != 0; }
    bool IsFalse(int n) const { return Valid(n) && (m_Word[n / 32] & Bit(n)) == 0; }
    std::uint32_t Word(int i) const { return (i == 0 || i == 1) ? m_Word[i] : 0; }

private:
    static bool Valid(int n) { return n >= 0 && n < 64; }
    static std::uint32_t Bit(int n) { return std::uint32_t{1} << (n % 32); }
    std::uint32_t m_Word[2] = {0, 0};
};

// One byte: 0 off, anything else on.
struct BoolFlag {
    std::uint8_t value = 0;
    void on() { value = 1; }
    void off() { value = 0; }
    bool isOn() const { return value != 0; }
};

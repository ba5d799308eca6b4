// The table's flag word, the frame's view of it and one-byte flags, and the flag numbers the
// table uses.
#pragma once
#include <cstdint>

// Flag numbers of the frame's FlagSet64 (m_FlagCtrl).
inline constexpr int FLAG_ANONYMOUS = 0;
inline constexpr int FLAG_DEALDONE = 1;
inline constexpr int FLAG_HANDSDEALT = 2;  // the hands are dealt (SC_HANDCARD, a dealt message)
inline constexpr int FLAG_RESTARTED = 5;   // SC_RESTART came; the next round clears it
inline constexpr int FLAG_SPECTATOR = 6;
inline constexpr int FLAG_LIMITOUT = 8;
inline constexpr int FLAG_SOUND = 10;
inline constexpr int FLAG_NOSOUNDDEVICE = 11;
inline constexpr int FLAG_INROUND = 12;
inline constexpr int FLAG_SENTAWAY = 13;  // the server sent the member away (kick-out, limit-out)
inline constexpr int FLAG_AUTOPLAY = 16;
// The two pause marks and a round mark: cleared as a round starts (the pauses also by
// SC_RESTART); nothing sets them.
inline constexpr int FLAG_PAUSE = 17;
inline constexpr int FLAG_PAUSE2 = 18;
inline constexpr int FLAG_ROUNDMARK = 23;
inline constexpr int FLAG_GAMEREADY = 24;
inline constexpr int FLAG_PINCHOPEN = 34;
inline constexpr int FLAG_FIRSTINSUR = 35;
inline constexpr int FLAG_JACKPOTDEAL = 36;  // the deal carries a jackpot win that counts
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

// The round's bits of the flag word, which the round's book alone sets: the deal done and the
// hands dealt, the round entered, the round's first insurance question, a jackpot deal, the
// reservation and the bets sent.
constexpr bool IsRoundFlag(int n) {
    return n == FLAG_DEALDONE || n == FLAG_HANDSDEALT || n == FLAG_INROUND ||
           n == FLAG_FIRSTINSUR || n == FLAG_JACKPOTDEAL || n == FLAG_RESERVED || n == FLAG_BETSENT;
}

// A flag the frame sets: one of its own bits (the session's, the sound's, the member's), named
// where it is set. Naming a round bit, or a number outside 0..63, does not compile.
class FrameFlag {
public:
    consteval FrameFlag(int n) : n_(n) {
        if (n < 0 || n >= 64 || IsRoundFlag(n)) throw "the round's flags are the book's to set";
    }
    int Number() const { return n_; }

private:
    int n_;
};

// The table's flag word as the frame holds it: every bit to read, its own bits to set.
class FrameFlags {
public:
    explicit FrameFlags(FlagSet64& word) : word_(&word) {}
    void On(FrameFlag flag) { word_->On(flag.Number()); }
    void Off(FrameFlag flag) { word_->Off(flag.Number()); }
    bool IsTrue(int n) const { return word_->IsTrue(n); }
    bool IsFalse(int n) const { return word_->IsFalse(n); }

private:
    FlagSet64* word_;
};

// One byte: 0 off, anything else on.
struct BoolFlag {
    std::uint8_t value = 0;
    void on() { value = 1; }
    void off() { value = 0; }
    bool isOn() const { return value != 0; }
};

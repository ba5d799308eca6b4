// The input device: the keyboard read as CDX key states, and the conventions of the mouse and
// character messages that the display device sends to its window.
//
// Mouse: msg::kMouseMove, kLButtonDown, kLButtonUp, kRButtonDown, kRButtonUp are posted to the
// display's window with the point in frame pixels in lparam (low word x, high word y) and the
// mk:: flags in wparam. Characters: msg::kChar is posted once per typed character, wparam being
// the character in CP950: a byte below 0x100, or a two-byte character as lead << 8 | trail, so
// that a two-byte character always arrives whole. Backspace, Tab, Enter and Escape arrive as the
// characters 8, 9, 13 and 27.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "plat/window.h"

namespace plat {

// Key codes of the CDX keyboard: ASCII for the keys that type one (letters lower case), then
// the named keys from 128 on.
namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kApostrophe = 39;
inline constexpr int kComma = 44;
inline constexpr int kMinus = 45;
inline constexpr int kPeriod = 46;
inline constexpr int kSlash = 47;
inline constexpr int k0 = 48;  // '0'..'9': 48..57
inline constexpr int kSemicolon = 59;
inline constexpr int kEquals = 61;
inline constexpr int kLeftBracket = 91;
inline constexpr int kBackslash = 92;
inline constexpr int kRightBracket = 93;
inline constexpr int kGrave = 96;
inline constexpr int kA = 97;  // 'a'..'z': 97..122
inline constexpr int kLeftShift = 128;
inline constexpr int kRightShift = 129;
inline constexpr int kLeftCtrl = 130;
inline constexpr int kRightCtrl = 131;
inline constexpr int kLeftAlt = 132;
inline constexpr int kRightAlt = 133;
inline constexpr int kLeft = 134;
inline constexpr int kRight = 135;
inline constexpr int kUp = 136;
inline constexpr int kDown = 137;
inline constexpr int kF1 = 138;  // F1..F12: 138..149
inline constexpr int kInsert = 150;
inline constexpr int kDelete = 151;
inline constexpr int kHome = 152;
inline constexpr int kEnd = 153;
inline constexpr int kPageUp = 154;
inline constexpr int kPageDown = 155;
inline constexpr int kPadSlash = 156;
inline constexpr int kPadStar = 157;
inline constexpr int kPadMinus = 158;
inline constexpr int kPadPlus = 159;
inline constexpr int kPadEnter = 160;
inline constexpr int kPadPeriod = 161;
inline constexpr int kPad0 = 162;  // keypad 0..9: 162..171
inline constexpr int kNumLock = 172;
inline constexpr int kCapsLock = 173;
inline constexpr int kScrollLock = 174;
inline constexpr int kPrintScreen = 175;
inline constexpr int kPause = 176;
inline constexpr int kCount = 256;
}  // namespace key

// The state byte of a key.
namespace keystate {
inline constexpr std::uint8_t kUp = 0;
inline constexpr std::uint8_t kReleased = 1;  // released since the last read
inline constexpr std::uint8_t kPressed = 2;   // pressed since the last read
inline constexpr std::uint8_t kHeld = 3;      // down at this read and at the one before
}  // namespace keystate

// wparam flags of the mouse messages.
namespace mk {
inline constexpr WParam kLButton = 0x0001;
inline constexpr WParam kRButton = 0x0002;
inline constexpr WParam kShift = 0x0004;
inline constexpr WParam kControl = 0x0008;
}  // namespace mk

inline LParam MakePointParam(int x, int y) {
    return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(x & 0xFFFF));
}
inline int PointParamX(LParam lparam) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(lparam) & 0xFFFF);
}
inline int PointParamY(LParam lparam) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(lparam) >> 16) & 0xFFFF);
}

// The keyboard. Key presses and releases are gathered as they happen; Update then sets each
// state byte from them, so that a key pressed and released between two reads is still seen
// (as released).
class Input {
public:
    virtual ~Input() = default;

    // Brings the state bytes up to date with the presses and releases since the last Update.
    void Update();
    // One byte per key code.
    const std::array<std::uint8_t, key::kCount>& KeyStates() const { return states_; }
    std::uint8_t KeyState(int code) const;
    // All state bytes to 0 (up), as after a handled key: a key still held reads as pressed again.
    void ClearKeyStates();

protected:
    Input() = default;
    // A press or release from the device.
    void KeyEvent(int code, bool down);

private:
    std::array<std::uint8_t, key::kCount> states_{};
    std::array<bool, key::kCount> down_{};
    std::array<bool, key::kCount> pressed_since_{};
};

// The keyboard of the program's display windows. Without a display it never sees a key.
std::unique_ptr<Input> CreateInput();

// An input device that tests drive.
class FakeInput : public Input {
public:
    void Press(int code) { KeyEvent(code, true); }
    void Release(int code) { KeyEvent(code, false); }
};

// The characters of a UTF-8 text as kChar values (see above); characters CP950 cannot hold are
// dropped.
std::vector<std::uint32_t> TypedCharacters(std::string_view utf8);

}  // namespace plat

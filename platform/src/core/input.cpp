/*
 * Turns raw key events into one state per key per frame. KeyEvent records whether each key is down
 * and whether it was newly pressed, and Update, run once per frame, derives Pressed, Held,
 * Released or Up from them. TypedCharacters maps UTF-8 text to CP950 codes.
 */
#include "plat/input.h"

#include "plat/codec.h"

namespace plat {

void Input::KeyEvent(int code, bool down) {
    // Code 0 and codes outside key::kCount are ignored.
    if (code <= 0 || code >= key::kCount) return;
    if (down && !down_[code]) pressed_since_[code] = true;  // key repeats are not presses
    down_[code] = down;
}

void Input::Update() {
    for (int c = 0; c < key::kCount; ++c) {
        const std::uint8_t prev = states_[c];
        const bool was_down = prev == keystate::kPressed || prev == keystate::kHeld;
        // A tap inside one frame (down, then up) gives Released, not Up. A release and a new press
        // inside one frame while down gives Pressed again rather than Held.
        if (down_[c])
            states_[c] = (!was_down || pressed_since_[c]) ? keystate::kPressed : keystate::kHeld;
        else
            states_[c] = (was_down || pressed_since_[c]) ? keystate::kReleased : keystate::kUp;
        pressed_since_[c] = false;
    }
}

// Codes out of range read as Up.
std::uint8_t Input::KeyState(int code) const {
    return code >= 0 && code < key::kCount ? states_[code] : keystate::kUp;
}

void Input::ClearKeyStates() {
    states_.fill(keystate::kUp);
}

// A one-byte result is kept as its byte; a two-byte result with a Big5 lead byte L and trail T
// becomes (L << 8) | T. Characters CP950 lacks, which come back as "?", are dropped, while '?'
// itself is kept.
std::vector<std::uint32_t> TypedCharacters(std::string_view utf8) {
    std::vector<std::uint32_t> out;
    for (char32_t c : Utf8ToUtf32(utf8)) {
        if (c == 0 || c == 0xFFFD) continue;  // NUL, or bytes that are no UTF-8
        std::string bytes = Utf32ToCp950(std::u32string_view(&c, 1));
        if (bytes == "?" && c != U'?') continue;  // not in CP950
        if (bytes.size() == 1)
            out.push_back(static_cast<unsigned char>(bytes[0]));
        else if (bytes.size() == 2 && IsBig5Lead(static_cast<unsigned char>(bytes[0])))
            out.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) << 8 |
                          static_cast<unsigned char>(bytes[1]));
    }
    return out;
}

}  // namespace plat

#include "plat/input.h"

#include "plat/codec.h"

namespace plat {

void Input::KeyEvent(int code, bool down) {
    if (code <= 0 || code >= key::kCount) return;
    if (down && !down_[code]) pressed_since_[code] = true;  // key repeats are not presses
    down_[code] = down;
}

void Input::Update() {
    for (int c = 0; c < key::kCount; ++c) {
        const std::uint8_t prev = states_[c];
        const bool was_down = prev == keystate::kPressed || prev == keystate::kHeld;
        if (down_[c])
            states_[c] = (!was_down || pressed_since_[c]) ? keystate::kPressed : keystate::kHeld;
        else
            states_[c] = (was_down || pressed_since_[c]) ? keystate::kReleased : keystate::kUp;
        pressed_since_[c] = false;
    }
}

std::uint8_t Input::KeyState(int code) const {
    return code >= 0 && code < key::kCount ? states_[code] : keystate::kUp;
}

void Input::ClearKeyStates() {
    states_.fill(keystate::kUp);
}

namespace {

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char b) {
    if (b >= 0xF0 && b <= 0xF4) return 4;
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::vector<std::uint32_t> TypedCharacters(std::string_view utf8) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
        if (n > utf8.size() - i) n = 1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) n = 1;
        std::string_view one = utf8.substr(i, n);
        i += n;
        if (one == std::string_view("\0", 1)) continue;
        std::string bytes = Utf8ToCp950(one);
        if (bytes == "?" && one != "?") continue;  // not in CP950, or not UTF-8
        if (bytes.size() == 1)
            out.push_back(static_cast<unsigned char>(bytes[0]));
        else if (bytes.size() == 2 && IsBig5Lead(static_cast<unsigned char>(bytes[0])))
            out.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) << 8 |
                          static_cast<unsigned char>(bytes[1]));
    }
    return out;
}

}  // namespace plat

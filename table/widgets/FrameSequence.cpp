#include "FrameSequence.h"

#include <cstdlib>
#include <string_view>

namespace {

// The standard string-to-integer rule on a field of at most seven characters: blanks, a sign,
// digits up to the first other character; no digits give 0.
std::int32_t FieldValue(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    std::int32_t v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        v = v * 10 + (field[i] - '0');
    return negative ? -v : v;
}

}  // namespace

void FrameSequence::Parse(const char* text) {
    if (!text) return;
    std::string_view t(text);
    if (t.size() > kMaxText) t = t.substr(0, kMaxText);
    std::size_t at = 0;
    // The next field up to its comma, cut to kMaxField; false when the text ends first.
    auto field = [&](std::string_view& out) {
        const std::size_t comma = t.find(',', at);
        if (comma == std::string_view::npos) return false;
        out = t.substr(at, std::min(comma - at, kMaxField));
        at = comma + 1;
        return true;
    };
    while (at < t.size()) {
        std::string_view frame, delay;
        if (!field(frame) || !field(delay)) return;
        frames.push_back(FieldValue(frame));
        delays.push_back(FieldValue(delay));
    }
}

void FrameSequence::Next() {
    if (frames.empty()) return;
    ++cursor;
    if (cursor > static_cast<std::int32_t>(frames.size())) cursor = 0;
}

std::int32_t FrameSequence::Frame() const {
    if (cursor < 0 || cursor >= static_cast<std::int32_t>(frames.size())) return 0;
    return frames[cursor];
}

std::int32_t FrameSequence::Delay() const {
    if (cursor < 0 || delays.empty()) return 100000;
    if (cursor >= static_cast<std::int32_t>(frames.size())) {
        const unsigned r = random ? random() : static_cast<unsigned>(std::rand());
        return static_cast<std::int32_t>(r % 10 + 1) * 1000;
    }
    return delays[cursor];
}

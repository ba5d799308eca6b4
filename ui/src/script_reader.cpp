/*
 * Reads widget scripts of "key = value" lines into a list of value lines and a map from each key
 * to the index of its latest line. A caller selects a line with Find or NextValue, then pulls
 * whitespace-separated items from it with the chained Read methods. Those reads stop at the first
 * failure until the next selection. Nothing here clears the stored lines, so each load adds to
 * what earlier loads stored.
 */
#include "ui/script_reader.h"

#include <cstring>
#include <limits>

#include "picture/wad.h"
#include "plat/codec.h"
#include "plat/files.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Characters that end a key, and that are passed over between the '=' and the value. A file
// read by Load also counts '\r' among them.
bool IsSeparator(char c, bool crSpecial) {
    return c == '#' || c == ' ' || c == '\n' || c == '\t' || c == '=' || (crSpecial && c == '\r');
}

std::string_view UpToNul(std::string_view s) {
    return s.substr(0, std::min(s.size(), s.find('\0')));
}

}  // namespace

bool ScriptReader::Load(const char* path) {
    // A null path parses nothing, so the result only reports keys stored by earlier loads.
    if (!path) return Parse({}, true);
    auto text = plat::ReadWholeFile(path);
    if (!text) return false;
    return Parse(*text, true);
}

bool ScriptReader::LoadText(const char* text) {
    if (!text) return false;
    return Parse(std::string_view(text), false);
}

bool ScriptReader::LoadText(std::string_view text) {
    return Parse(UpToNul(text), false);
}

bool ScriptReader::Parse(std::string_view text, bool crSpecial) {
    // Lines of any length are taken whole: cutting a long line would turn its tail into a
    // line of its own that could pass for a key.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ParseLine(UpToNul(line), crSpecial);
    }
    // True when any key is stored, earlier loads included, so a fresh reader given only '+' lines
    // or comments gives false.
    return !values_.empty();
}

// Examples: "speed = 3 4" stores "3 4" under "speed". "a#b = 1" stores "1" under "a", as '#' only
// ends the key. "+ = 5 6" stores "5 6" with no key, reachable only by NextValue. "+ 5 6" has no
// '=' and is dropped.
void ScriptReader::ParseLine(std::string_view line, bool crSpecial) {
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n && (line[i] == ' ' || line[i] == '\n' || line[i] == '\t'))
        ++i;
    // Empty lines, comments and lines with no key before their '=' store nothing.
    if (i == n || line[i] == '#' || line[i] == '=') return;

    const bool plus = line[i] == '+';
    std::size_t j = i;
    std::string_view key;
    if (!plus) {
        j = i + 1;  // the first character always belongs to the key
        while (j < n && !IsSeparator(line[j], crSpecial))
            ++j;
        key = line.substr(i, j - i);
    }
    while (j < n && line[j] != '=') {
        if (crSpecial && line[j] == '\r') return;
        ++j;
    }
    if (j == n) return;
    ++j;
    while (j < n && IsSeparator(line[j], crSpecial))
        ++j;
    if (j == n) return;

    // The value keeps its inner blanks and any trailing '\r', which the item readers treat as
    // space.
    list_.emplace_back(line.substr(j));
    if (!plus) {
        auto it = values_.find(key);
        if (it == values_.end())
            values_.emplace(std::string(key), list_.size() - 1);
        else
            it->second = list_.size() - 1;  // a key met again takes the later value
    }
}

void ScriptReader::Select(std::size_t index) {
    current_ = index;
    stream_ = list_[index];
    pos_ = 0;
    failed_ = false;
}

bool ScriptReader::Find(const char* key) {
    if (key) {
        auto it = values_.find(std::string_view(key));
        if (it != values_.end()) {
            Select(it->second);
            return true;
        }
    }
    // A missing key must not hand out the numbers of the key found before it.
    current_ = kNone;
    stream_.clear();
    pos_ = 0;
    failed_ = false;
    return false;
}

bool ScriptReader::NextValue() {
    if (current_ == kNone) return false;
    // Walks list_ in file order, so the next line may be a '+' line or the value of another key.
    if (current_ + 1 < list_.size()) {
        Select(current_ + 1);
        return true;
    }
    // Past the last stored line the widgets read that line again.
    current_ = kNone;
    pos_ = 0;
    failed_ = false;
    return false;
}

bool ScriptReader::NextItem(std::string_view* item) {
    // A failure is sticky: later reads return false and leave their targets alone until Select,
    // Find or NextValue resets it.
    if (failed_) return false;
    while (pos_ < stream_.size() && IsSpace(stream_[pos_]))
        ++pos_;
    std::size_t start = pos_;
    while (pos_ < stream_.size() && !IsSpace(stream_[pos_]))
        ++pos_;
    if (pos_ == start) {
        failed_ = true;
        return false;
    }
    *item = std::string_view(stream_).substr(start, pos_ - start);
    return true;
}

// Digits build a magnitude checked against high + 1 so the lowest value still passes: for int,
// "-2147483648" builds high + 1, then negates to low. No separator is needed after the digits, so
// "12abc" yields 12 and the next numeric read fails at 'a'.
bool ScriptReader::ReadInteger(std::int64_t low, std::int64_t high, std::int64_t* out) {
    if (failed_) return false;
    while (pos_ < stream_.size() && IsSpace(stream_[pos_]))
        ++pos_;
    bool negative = false;
    if (pos_ < stream_.size() && (stream_[pos_] == '+' || stream_[pos_] == '-'))
        negative = stream_[pos_++] == '-';
    std::int64_t value = 0;
    bool digits = false, overflow = false;
    while (pos_ < stream_.size() && stream_[pos_] >= '0' && stream_[pos_] <= '9') {
        digits = true;
        if (!overflow) {
            value = value * 10 + (stream_[pos_] - '0');
            if (value > high + 1) overflow = true;
        }
        ++pos_;
    }
    if (negative) value = -value;
    // The target keeps its old value when the item is no number or does not fit.
    if (!digits || overflow || value < low || value > high) {
        failed_ = true;
        return false;
    }
    *out = value;
    return true;
}

ScriptReader& ScriptReader::ReadInt(int& out) {
    std::int64_t v;
    if (ReadInteger(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &v))
        out = static_cast<int>(v);
    return *this;
}

ScriptReader& ScriptReader::ReadNumber(long& out) {
    std::int64_t v;
    if (ReadInteger(std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max(), &v))
        out = static_cast<long>(v);
    return *this;
}

ScriptReader& ScriptReader::ReadWord(char* buffer, int size) {
    if (!buffer || size <= 0) {
        failed_ = true;
        return *this;
    }
    std::string_view word;
    if (!NextItem(&word)) return *this;
    // size counts the terminating zero, so at most size - 1 bytes are kept; size 1 stores an empty
    // string yet still consumes the item.
    std::size_t keep = plat::Big5CutLength(word, static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, word.data(), keep);
    buffer[keep] = '\0';
    return *this;
}

ScriptReader& ScriptReader::ReadString(std::string& out) {
    std::string_view word;
    if (NextItem(&word)) out.assign(word);
    return *this;
}

bool OpenWidgetScript(const char* path, ScriptReader& reader, WadFile& wad) {
    if (!path) return false;
    std::string_view p(path);
    if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);  // a drive part
    const std::size_t slash = p.find_last_of("\\/");
    const std::string_view dir = slash == std::string_view::npos ? "" : p.substr(0, slash + 1);
    std::string_view file = slash == std::string_view::npos ? p : p.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    const std::string_view name = dot == std::string_view::npos ? file : file.substr(0, dot);

    const std::string base = std::string(dir) + std::string(name);
    // An archive that opens but lacks a usable entry fails without trying the loose file; on
    // success the archive stays open.
    if (wad.Open((base + ".wad").c_str())) {
        const std::string entry = std::string(name) + ".scp";
        const char* text = wad.ReadText(entry.c_str());
        if (text && reader.LoadText(text)) return true;
        wad.Close();
        return false;
    }
    return reader.Load((base + ".scp").c_str());
}

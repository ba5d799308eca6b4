// What the generator puts into an archive: named files (pictures and scripts), and the text of
// a widget script written key by key.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "layout.h"

namespace mkres {

struct PackFile {
    std::string name;  // the entry's name: file name only, lower case
    std::vector<std::uint8_t> bytes;
};
using PackFiles = std::vector<PackFile>;

// The picture base.bmp and its alpha basea.bmp.
void AddPair(PackFiles& out, const std::string& base, const Canvas& c);
void AddText(PackFiles& out, const std::string& name, const std::string& text);
// The file of that name, or null.
const PackFile* FindFile(const PackFiles& files, std::string_view name);

// A script: "KEY = values" and "+ = values" lines, LF ends. Values are integers, words, boxes
// (x y w h) and spots (x y), joined by blanks.
class ScriptText {
public:
    ScriptText& Comment(std::string_view text);
    template <typename... T>
    ScriptText& Key(std::string_view key, const T&... values) {
        return Line(key, Join(values...));
    }
    // A value line of the list that follows a key.
    template <typename... T>
    ScriptText& Plus(const T&... values) {
        return Line("+", Join(values...));
    }
    const std::string& Text() const { return text_; }

private:
    ScriptText& Line(std::string_view key, const std::string& value);
    static std::string Item(int v) { return std::to_string(v); }
    static std::string Item(std::string_view s) { return std::string(s); }
    static std::string Item(const char* s) { return s; }
    static std::string Item(const std::string& s) { return s; }
    static std::string Item(const Box& b);
    static std::string Item(const Spot& s);
    template <typename... T>
    static std::string Join(const T&... values) {
        std::string out;
        // Appended piece by piece: a literal + temporary string trips GCC's -Wrestrict at -O3.
        ((out += out.empty() ? "" : " ", out += Item(values)), ...);
        return out;
    }

    std::string text_;
};

// Puts the script first among the archive's files.
void PutScript(PackFiles& files, const std::string& name, const ScriptText& script);

// "resource/<name>.bmp resource/<name>a.bmp": the names a script gives for a pair.
std::string PairNames(const std::string& base);

}  // namespace mkres

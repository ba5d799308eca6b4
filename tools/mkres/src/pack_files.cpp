/*
 * Turns generated pictures and text into named PackFile entries for an archive and builds widget
 * scripts by appending lines to one string. Each picture becomes two entries, the colour BMP and
 * an alpha BMP whose name has an "a" added. PutScript inserts the finished script at the front, so
 * it comes first whether pictures are added before or after it.
 */
#include "pack_files.h"

namespace mkres {

void AddPair(PackFiles& out, const std::string& base, const Canvas& c) {
    out.push_back({base + ".bmp", c.ColourBmp()});
    out.push_back({base + "a.bmp", c.AlphaBmp()});
}

void AddText(PackFiles& out, const std::string& name, const std::string& text) {
    out.push_back({name, std::vector<std::uint8_t>(text.begin(), text.end())});
}

// A linear search that returns the first entry with that name. The pointer points into the vector,
// so any later push_back can invalidate it.
const PackFile* FindFile(const PackFiles& files, std::string_view name) {
    for (const PackFile& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

ScriptText& ScriptText::Comment(std::string_view text) {
    text_ += "# ";
    text_ += text;
    text_ += '\n';
    return *this;
}

ScriptText& ScriptText::Line(std::string_view key, const std::string& value) {
    text_ += key;
    text_ += " = ";
    text_ += value;
    text_ += '\n';
    return *this;
}

std::string ScriptText::Item(const Box& b) {
    return Join(b.x, b.y, b.w, b.h);
}

std::string ScriptText::Item(const Spot& s) {
    return Join(s.x, s.y);
}

void PutScript(PackFiles& files, const std::string& name, const ScriptText& script) {
    const std::string& text = script.Text();
    files.insert(files.begin(),
                 PackFile{name, std::vector<std::uint8_t>(text.begin(), text.end())});
}

std::string PairNames(const std::string& base) {
    return "resource/" + base + ".bmp resource/" + base + "a.bmp";
}

}  // namespace mkres

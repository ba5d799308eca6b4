#include "avatars.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "picture/wad.h"

namespace mkres {
namespace {

// Every layer covers the whole face picture; the library places them all at (0, 0).
constexpr int kFaceW = 96;
constexpr int kFaceH = 120;

struct Layer {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::string Code(int kind, int item, int variant) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%03d%d", kind, item, variant);
    return text;
}

// The mask's blue channel is the alpha: white where the layer is drawn.
std::vector<std::uint8_t> Mask(const Canvas& c) {
    Canvas mask(c.Width(), c.Height(), FromHex(0x000000), 1.0f);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            mask.Blend(x, y, FromHex(0xFFFFFF), c.Alpha(x, y));
    return mask.ColourBmp();
}

void Add(std::vector<Layer>& out, const std::string& code, const Canvas& c) {
    out.push_back({code + ".bmp", c.ColourBmp()});
    out.push_back({code + "m.bmp", Mask(c)});
}

// Kind 01: the head and shoulders, in four skin tones.
void Heads(std::vector<Layer>& out) {
    const std::uint32_t skins[] = {0xF2C8A0, 0xE0A878, 0xC08458, 0x8A5A3A};
    const std::uint32_t shirts[] = {0x2A4A8A, 0x8A2A2A, 0x2A7A4A, 0x5A3A7A};
    for (int i = 0; i < 4; ++i) {
        Canvas c(kFaceW, kFaceH);
        c.FillEllipse(48, 124, 46, 30, FromHex(shirts[i]));
        c.FillRect(40, 80, 16, 18, FromHex(skins[i]));
        c.FillEllipse(48, 56, 30, 36, FromHex(skins[i]));
        c.FillEllipse(18, 58, 5, 8, FromHex(skins[i]));
        c.FillEllipse(78, 58, 5, 8, FromHex(skins[i]));
        c.FillEllipse(48, 76, 9, 3, FromHex(0xA04040));  // mouth
        Add(out, Code(1, i, 0), c);
    }
}

// Kind 02: hair, four colours.
void Hair(std::vector<Layer>& out) {
    const std::uint32_t colours[] = {0x201810, 0x6A4020, 0xC8A050, 0x8A8A8A};
    for (int i = 0; i < 4; ++i) {
        Canvas c(kFaceW, kFaceH);
        c.FillEllipse(48, 36, 33, 22, FromHex(colours[i]));
        c.FillEllipse(22, 48, 8, 16, FromHex(colours[i]));
        c.FillEllipse(74, 48, 8, 16, FromHex(colours[i]));
        Add(out, Code(2, i, 0), c);
    }
}

// Kind 03: eyes that blink, a strip of three frames with its script (open most of the time).
void Eyes(std::vector<Layer>& out, std::vector<Layer>& texts) {
    const std::uint32_t irises[] = {0x3A2A1A, 0x2A5A8A};
    for (int i = 0; i < 2; ++i) {
        Canvas c(kFaceW * 3, kFaceH);
        for (int f = 0; f < 3; ++f) {
            float open = f == 0 ? 1.0f : (f == 1 ? 0.45f : 0.08f);
            for (int side : {-1, 1}) {
                float x = f * kFaceW + 48 + side * 12;
                c.FillEllipse(x, 56, 7, 6 * open + 0.5f, FromHex(0xFFFFFF));
                c.FillEllipse(x, 56, 3.5f, 3.5f * open + 0.3f, FromHex(irises[i]));
            }
        }
        std::string code = Code(3, i, 1);
        Add(out, code, c);
        std::string text = "frames=3\nscript=0,3000,1,80,2,80,1,80,\n";
        texts.push_back({code + ".txt", std::vector<std::uint8_t>(text.begin(), text.end())});
    }
}

}  // namespace

bool WriteAvatarPack(const std::string& folder) {
    std::vector<Layer> layers, texts;
    Heads(layers);
    Hair(layers);
    Eyes(layers, texts);
    layers.insert(layers.end(), texts.begin(), texts.end());
    std::vector<WadSource> entries;
    for (const auto& l : layers)
        entries.push_back({l.name, std::span<const std::uint8_t>(l.bytes)});
    const std::string path = folder + "/avatar.wad";
    if (!WadWriteFile(path.c_str(), entries)) {
        std::fprintf(stderr, "mkres: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace mkres

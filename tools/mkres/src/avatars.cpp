#include "avatars.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pack_files.h"
#include "picture/bmp.h"
#include "picture/wad.h"

namespace mkres {
namespace {

// The avatar is a whole figure; the seat panels show its bust, kAvatarBust from kAvatarView.
// Layers of the bust are pictures of that size placed there; the lower body lies below it.
constexpr int kW = kAvatarBust.x;
constexpr int kH = kAvatarBust.y;
constexpr Spot kBust = kAvatarView;
// Kinds 90 and 95 are drawn where they sit on the whole figure, which the panels lower by 30.
constexpr int kFigureLift = 30;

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

// An 8-bit picture of the pack as 0x00RRGGBB pixels.
PicBitmap Decode(const std::vector<std::uint8_t>& bytes) {
    PicBitmap out;
    BmpMemory bmp;
    if (!BmpParseMemory(bytes, bmp) || bmp.bits != 8) return out;
    out.width = bmp.width;
    out.height = bmp.height;
    out.pixels.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            const std::uint8_t* p = bmp.palette + 4 * bmp.Row(y)[x];
            out.pixels[static_cast<std::size_t>(y) * bmp.width + x] =
                static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
        }
    return out;
}

// The value of "key=" in a layer's text.
std::string Setting(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 1;
    return text.substr(start, text.find('\n', start) - start);
}

class Pack {
public:
    // A still layer at a place of the figure.
    void Still(int kind, int item, const Canvas& c, Spot at = kBust) {
        Add(Code(kind, item, 0), c, at, "");
    }
    // A strip of frames side by side with its frame script.
    void Strip(int kind, int item, const Canvas& c, int frames, const std::string& script) {
        Add(Code(kind, item, 1), c, kBust,
            "frames=" + std::to_string(frames) + "\nscript=" + script + "\n");
    }
    PackFiles layers;

private:
    void Add(const std::string& code, const Canvas& c, Spot at, const std::string& more) {
        layers.push_back({code + ".bmp", c.ColourBmp()});
        layers.push_back({code + "m.bmp", Mask(c)});
        const std::string text =
            "at=" + std::to_string(at.x) + "," + std::to_string(at.y) + "\n" + more;
        layers.push_back({code + ".txt", std::vector<std::uint8_t>(text.begin(), text.end())});
    }
};

// Kind 00: the card behind the bust.
void Backdrops(Pack& p) {
    const std::uint32_t colours[] = {0x2A4A7A, 0x6A2A4A, 0x2A6A5A, 0x5A4A2A};
    for (int i = 0; i < 4; ++i) {
        Canvas c(kW, kH);
        const Rgb top = FromHex(colours[i]);
        c.FillRoundRect(0, 0, kW, kH, 8, top);
        c.Shade([&](int, int y, Rgb rgb) { return Mix(rgb, FromHex(0x000000), y * 0.5f / kH); });
        c.StrokeRoundRect(0, 0, kW, kH, 8, 1.5f, FromHex(0xE8C25A));
        p.Still(0, i, c);
    }
}

// Kind 01: head and shoulders, four skin tones in four shirts.
void Heads(Pack& p) {
    const std::uint32_t skins[] = {0xF2C8A0, 0xE0A878, 0xC08458, 0x8A5A3A};
    const std::uint32_t shirts[] = {0x2A4A8A, 0x8A2A2A, 0x2A7A4A, 0x5A3A7A};
    for (int i = 0; i < 4; ++i) {
        Canvas c(kW, kH);
        const Rgb skin = FromHex(skins[i]);
        c.FillEllipse(38, 84, 34, 24, FromHex(shirts[i]));
        c.FillRect(32, 52, 12, 14, skin);
        c.FillEllipse(38, 38, 18, 21, skin);
        c.FillEllipse(20, 40, 3.5f, 5.5f, skin);
        c.FillEllipse(56, 40, 3.5f, 5.5f, skin);
        c.FillEllipse(38, 45, 2, 3, Mix(skin, FromHex(0x000000), 0.2f));  // nose
        c.FillEllipse(38, 51, 6, 2, FromHex(0xA04040));                   // mouth
        p.Still(1, i, c);
    }
}

// Kind 02: hair, five colours.
void Hair(Pack& p) {
    const std::uint32_t colours[] = {0x201810, 0x6A4020, 0xC8A050, 0x8A8A8A, 0x9A2A1A};
    for (int i = 0; i < 5; ++i) {
        Canvas c(kW, kH);
        const Rgb hair = FromHex(colours[i]);
        c.FillEllipse(38, 24, 20, 13, hair);
        c.FillEllipse(21, 32, 5, 11, hair);
        c.FillEllipse(55, 32, 5, 11, hair);
        if (i % 2) c.FillEllipse(30, 26, 10, 6, hair);  // a parting's sweep
        p.Still(2, i, c);
    }
}

// Kind 03: eyes that blink, a strip of three frames (open most of the time).
void Eyes(Pack& p) {
    const std::uint32_t irises[] = {0x3A2A1A, 0x2A5A8A, 0x3A6A2A};
    for (int i = 0; i < 3; ++i) {
        Canvas c(kW * 3, kH);
        for (int f = 0; f < 3; ++f) {
            const float open = f == 0 ? 1.0f : (f == 1 ? 0.45f : 0.08f);
            for (int side : {-1, 1}) {
                const float x = f * kW + 38 + side * 8.0f;
                c.FillEllipse(x, 38, 4.5f, 3.8f * open + 0.4f, FromHex(0xFFFFFF));
                c.FillEllipse(x, 38, 2.3f, 2.3f * open + 0.3f, FromHex(irises[i]));
            }
        }
        p.Strip(3, i, c, 3, "0,3000,1,80,2,80,1,80,");
    }
}

// Kinds 62, 63, 75 and 76: trousers, shoes, a cape over the shoulders and a pet at the feet.
// The bust view leaves them out.
void LowerBody(Pack& p) {
    const std::uint32_t trousers[] = {0x1A2A4A, 0x3A3A3A};
    for (int i = 0; i < 2; ++i) {
        Canvas c(kW, 44);
        c.FillRect(12, 0, 24, 44, FromHex(trousers[i]));
        c.FillRect(40, 0, 24, 44, FromHex(trousers[i]));
        p.Still(62, i, c, {kBust.x, kBust.y + kH});
    }
    Canvas shoes(kW, 12);
    shoes.FillEllipse(24, 6, 14, 6, FromHex(0x201410));
    shoes.FillEllipse(52, 6, 14, 6, FromHex(0x201410));
    p.Still(63, 0, shoes, {kBust.x, kBust.y + kH + 44});
    Canvas cape(kW, kH);
    cape.FillEllipse(38, 90, 38, 32, FromHex(0xB01818));
    p.Still(75, 0, cape);
    Canvas pet(40, 28);
    pet.FillEllipse(20, 18, 16, 9, FromHex(0xC89A5A));
    pet.FillEllipse(32, 10, 8, 7, FromHex(0xC89A5A));
    p.Still(76, 0, pet, {kBust.x + 60, kBust.y + kH + 40});
}

// Kind 90: glasses; kind 95: a medal on the chest whose glint moves across it. Both are drawn
// kFigureLift higher than where they sit on the bust.
void Accessories(Pack& p) {
    for (int i = 0; i < 2; ++i) {
        Canvas c(kW, kH);
        for (int side : {-1, 1}) {
            const float x = 38 + side * 8.0f, y = 38.0f - kFigureLift;
            if (i == 1) c.FillEllipse(x, y, 6.5f, 5, FromHex(0x101010), 0.85f);  // sunglasses
            c.FillRing(x, y, 6.5f, 5, 1.3f, FromHex(0x202020));
        }
        c.FillRect(36, 37 - kFigureLift, 4, 1, FromHex(0x202020));
        p.Still(90, i, c);
    }
    const std::uint32_t metals[] = {0xE8C25A, 0xC8CCD8, 0xC07A3A};
    for (int i = 0; i < 3; ++i) {
        Canvas c(kW * 4, kH);
        for (int f = 0; f < 4; ++f) {
            // On the left of the chest, on a short ribbon.
            const float x = f * kW + 52.0f, y = 68.0f - kFigureLift;
            c.FillPolygon(
                std::vector<Canvas::Vertex>{
                    {x - 4, y - 10}, {x + 4, y - 10}, {x + 2, y - 3}, {x - 2, y - 3}},
                FromHex(0x1A3A8A));
            c.FillEllipse(x, y, 5, 5, FromHex(metals[i]));
            c.FillRing(x, y, 5, 5, 1, FromHex(0x000000), 0.4f);
            if (f > 0) c.FillEllipse(x - 5 + f * 2.5f, y - 1.5f, 1.5f, 1.5f, FromHex(0xFFFFFF));
        }
        p.Strip(95, i, c, 4, "0,2400,1,90,2,90,3,90,");
    }
}

}  // namespace

PackFiles AvatarPack() {
    Pack pack;
    Backdrops(pack);
    Heads(pack);
    Hair(pack);
    Eyes(pack);
    LowerBody(pack);
    Accessories(pack);
    return std::move(pack.layers);
}

std::vector<AvatarLayerData> AvatarPackLayers() {
    const PackFiles pack = AvatarPack();
    std::vector<AvatarLayerData> layers;
    for (const PackFile& f : pack) {
        if (f.name.size() != 10 || f.name.compare(6, 4, ".bmp") != 0) continue;
        const std::string code = f.name.substr(0, 6);
        const PackFile* mask = FindFile(pack, code + "m.bmp");
        const PackFile* text = FindFile(pack, code + ".txt");
        if (!mask || !text) continue;
        AvatarLayerData l;
        l.code = std::stoi(code);
        l.picture = Decode(f.bytes);
        l.mask = Decode(mask->bytes);
        const std::string settings(text->bytes.begin(), text->bytes.end());
        std::sscanf(Setting(settings, "at").c_str(), "%d,%d", &l.x, &l.y);
        l.frames = std::atoi(Setting(settings, "frames").c_str());
        l.script = Setting(settings, "script");
        layers.push_back(std::move(l));
    }
    return layers;
}

bool WriteAvatarPack(const std::string& folder) {
    const PackFiles layers = AvatarPack();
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

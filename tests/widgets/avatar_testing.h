// An avatar library of the tests' own: layers of the generator's avatar pack (with their places,
// frame counts and scripts), or layers a test makes up; every call is written down.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "AvatarCtrl.h"
#include "avatars.h"
#include "picture/bmp.h"
#include "picture/text.h"
#include "ui/geometry.h"

namespace widget_testing {

class FakeAvatars : public AvatarLibrary {
public:
    struct Layer {
        PicBitmap picture, mask;
        Point at;
        int frames = 0;  // a strip's frame count; 0 for a still layer
        std::string script;
        bool noMask = false;
    };

    // A layer of one colour, w x h (a strip: frames of w side by side), opaque.
    static Layer Solid(int w, int h, std::uint32_t rgb, Point at, int frames = 0,
                       std::string script = "") {
        const int width = frames > 0 ? w * frames : w;
        Layer l;
        l.picture = PicBitmap{width, h, std::vector<std::uint32_t>(width * h, rgb)};
        l.mask = PicBitmap{width, h, std::vector<std::uint32_t>(width * h, 0xFFFFFF)};
        l.at = at;
        l.frames = frames;
        l.script = std::move(script);
        return l;
    }

    // Every layer of the generator's avatar pack.
    void LoadPack() {
        const mkres::PackFiles pack = mkres::AvatarPack();
        auto find = [&](const std::string& name) -> const mkres::PackFile* {
            return mkres::FindFile(pack, name);
        };
        for (const mkres::PackFile& f : pack) {
            if (f.name.size() != 10 || f.name.compare(6, 4, ".bmp") != 0) continue;
            const std::string code = f.name.substr(0, 6);
            Layer l;
            if (!Decode(f.bytes, l.picture)) continue;
            if (const mkres::PackFile* m = find(code + "m.bmp")) Decode(m->bytes, l.mask);
            if (const mkres::PackFile* t = find(code + ".txt")) {
                const std::string text(t->bytes.begin(), t->bytes.end());
                std::sscanf(Setting(text, "at").c_str(), "%d,%d", &l.at.x, &l.at.y);
                l.frames = std::atoi(Setting(text, "frames").c_str());
                l.script = Setting(text, "script");
            }
            layers[std::stoi(code)] = std::move(l);
        }
    }

    bool GetAvatarOrigBmp(int code, int part, PicBitmap& bitmap, Point& position) override {
        calls.push_back("orig " + std::to_string(code) + " " + std::to_string(part));
        auto it = layers.find(code);
        if (it == layers.end() || (part == 1 && it->second.noMask)) return false;
        bitmap = part == 0 ? it->second.picture : it->second.mask;
        position = it->second.at;
        return true;
    }
    bool GetAvatarOrigBmpSet(int code, int part, PicBitmap& bitmap, Point& position,
                             int& frameCount) override {
        calls.push_back("set " + std::to_string(code) + " " + std::to_string(part));
        auto it = layers.find(code);
        if (it == layers.end() || (part == 1 && it->second.noMask)) return false;
        bitmap = part == 0 ? it->second.picture : it->second.mask;
        position = it->second.at;
        frameCount = it->second.frames;
        return true;
    }
    void GetAvatarScript(int code, char* buffer, int size) override {
        calls.push_back("script " + std::to_string(code));
        auto it = layers.find(code);
        const std::string script = it == layers.end() ? "" : it->second.script;
        // A library that fills the whole buffer without its end: the caller must end it.
        for (int i = 0; i < size; ++i)
            buffer[i] = i < static_cast<int>(script.size()) ? script[i] : (overfill ? '9' : '\0');
    }

    std::map<int, Layer> layers;
    std::vector<std::string> calls;
    bool overfill = false;

private:
    static std::string Setting(const std::string& text, const std::string& key) {
        const std::size_t at = text.find(key + "=");
        if (at == std::string::npos) return {};
        const std::size_t start = at + key.size() + 1;
        return text.substr(start, text.find('\n', start) - start);
    }
    static bool Decode(const std::vector<std::uint8_t>& bytes, PicBitmap& out) {
        BmpMemory bmp;
        if (!BmpParseMemory(bytes, bmp) || bmp.bits != 8) return false;
        out.width = bmp.width;
        out.height = bmp.height;
        out.pixels.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x) {
                const std::uint8_t* p = bmp.palette + 4 * bmp.Row(y)[x];
                out.pixels[static_cast<std::size_t>(y) * bmp.width + x] =
                    static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
            }
        return true;
    }
};

}  // namespace widget_testing

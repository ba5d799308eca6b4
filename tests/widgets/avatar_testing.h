// An avatar library of the tests' own: layers of the generator's avatar pack (with their places,
// frame counts and scripts), or layers a test makes up; every call is written down.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "AvatarCtrl.h"
#include "avatars.h"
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
        for (mkres::AvatarLayerData& d : mkres::AvatarPackLayers()) {
            Layer& l = layers[d.code];
            l.picture = std::move(d.picture);
            l.mask = std::move(d.mask);
            l.at = Point{d.x, d.y};
            l.frames = d.frames;
            l.script = std::move(d.script);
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
};

}  // namespace widget_testing

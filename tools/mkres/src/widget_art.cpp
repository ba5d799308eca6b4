// Pieces the widget pictures share: plates, buttons, chips and digits.
#include <cmath>
#include <numbers>
#include <string>

#include "archives.h"

namespace mkres {

void Plate(Canvas& c, int x, int y, int w, int h, float radius, float opacity) {
    c.FillRoundRect(x, y, w, h, radius, kPlateGreen, opacity);
    c.StrokeRoundRect(x, y, w, h, radius, 2, kGold, 0.95f);
    c.StrokeRoundRect(x + 4, y + 4, w - 8, h - 8, radius - 3, 1, kGold, 0.4f);
}

Canvas ButtonStrip(int w, int h, std::string_view label, int textHeight) {
    // Every frame is opaque over its whole face, so the whole face takes the clicks.
    struct Look {
        std::uint32_t top, bottom, rim, text;
        int dy;
    };
    // The frames go down the strip in this order: normal, hover, pressed, disabled. Only pressed
    // shifts the label, by 1 pixel right and down.
    const Look looks[4] = {
        {0x2E5A3A, 0x173322, 0xE8C25A, 0xF4DE9A, 0},  // normal
        {0x3E7A4E, 0x1E4430, 0xFFE48A, 0xFFFFFF, 0},  // hover
        {0x143022, 0x1E4430, 0xB8923A, 0xE8C25A, 1},  // pressed
        {0x4A4A4A, 0x333333, 0x7A7A7A, 0x9A9A9A, 0},  // disabled
    };
    Canvas c(w, h * 4);
    for (int f = 0; f < 4; ++f) {
        const Look& l = looks[f];
        const int top = f * h;
        c.FillRoundRect(0, top, w, h, 6, FromHex(l.bottom));
        // The lighter top colour covers the upper half of the darker body, inset 1 pixel.
        c.FillRoundRect(1, top + 1, w - 2, h / 2, 5, FromHex(l.top), 0.9f);
        c.StrokeRoundRect(0, top, w, h, 6, 1.5f, FromHex(l.rim));
        // The label is centred vertically: for h 30 and textHeight 16, its top is 7 pixels below
        // the frame's.
        c.BoldTextCentred(label, w / 2 + l.dy, top + (h - textHeight) / 2 + l.dy, textHeight,
                          FromHex(l.text), kInk);
    }
    return c;
}

void AddButtonKeys(PackFiles& files, ScriptText& s, std::span<const ButtonKey> buttons,
                   int textHeight) {
    for (const ButtonKey& b : buttons) {
        // Each button gets its own strip, sized to its box, and one script key naming that box and
        // the strip's pair.
        AddPair(files, b.file, ButtonStrip(b.box.w, b.box.h, b.label, textHeight));
        s.Key(b.key, b.box, PairNames(b.file));
    }
}

Canvas ChipFace(int kind, int size) {
    Canvas c(size, size);
    const float r = size / 2.0f - 1, mid = size / 2.0f;
    const Rgb body = FromHex(kChipColours[kind]);
    // Kinds 0 and 6 have light bodies, so their marks are dark blue, their centre is not
    // lightened, and their value is dark on a white outline.
    const bool light = kind == 0 || kind == 6;
    const Rgb mark = light ? FromHex(0x1E3C9A) : FromHex(0xF6F6F6);
    c.FillEllipse(mid + 1, mid + 2, r, r, kInk, 0.45f);  // its shadow on the felt
    c.FillEllipse(mid, mid, r, r, body);
    // Six edge marks around the rim.
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k * std::numbers::pi / 3 + std::numbers::pi / 6);
        c.FillEllipse(mid + std::cos(a) * (r - 4), mid + std::sin(a) * (r - 4), r * 0.16f,
                      r * 0.16f, mark);
    }
    c.FillRing(mid, mid, r - 8, r - 8, 1.5f, mark, 0.8f);
    c.FillEllipse(mid, mid, r - 10, r - 10, Mix(body, FromHex(0xFFFFFF), light ? 0.0f : 0.18f));
    c.FillRing(mid, mid, r, r, 1.2f, kInk, 0.5f);
    const std::string value = std::to_string(kMoneyUnits[kind]);
    // Values with more than three digits drop to a quarter of the chip's size: at size 48, "1000"
    // is 12 pixels high and "500" is 16.
    const int th = value.size() > 3 ? size / 4 : size / 3;
    c.BoldTextCentred(value, static_cast<int>(mid), static_cast<int>(mid) - th / 2 - 1, th,
                      light ? FromHex(0x202020) : FromHex(0xFFFFFF),
                      light ? FromHex(0xFFFFFF) : kInk);
    return c;
}

Canvas StackChip(int kind) {
    const int w = kStackChip.x, h = kStackChip.y;
    Canvas c(w, h);
    const Rgb body = FromHex(kChipColours[kind]);
    const Rgb edge = Mix(body, kInk, 0.35f);
    const Rgb mark = kind == 0 || kind == 6 ? FromHex(0x1E3C9A) : FromHex(0xF6F6F6);
    const float rx = w / 2.0f, ry = 4.5f;
    // The rim: a band between the bottom ellipse and the top one, with the edge marks on it.
    c.FillEllipse(rx, h - ry - 0.5f, rx, ry, edge);
    // The band runs from row 4 (the top ellipse's centre) down to 4 rows above the bottom, joining
    // the two ellipses; the top face, drawn after it, covers its upper edge.
    c.FillRect(0, static_cast<int>(ry), w, h - 2 * static_cast<int>(ry), edge);
    for (int k = 0; k < 3; ++k)
        c.FillRect(4 + k * 9, static_cast<int>(ry) + 1, 4, h - static_cast<int>(ry) - 3, mark,
                   0.9f);
    c.FillEllipse(rx, ry, rx, ry, body);
    c.FillRing(rx, ry, rx - 4, ry - 1.5f, 1, mark, 0.7f);
    return c;
}

Canvas DigitStrip(Spot cell, int textHeight, Rgb colour) {
    Canvas c(cell.x * 10, cell.y);
    // Digit d is centred in cell d, so its cell starts at x = d * cell.x.
    for (int d = 0; d < 10; ++d)
        c.BoldTextCentred(std::to_string(d), d * cell.x + cell.x / 2, (cell.y - textHeight) / 2,
                          textHeight, colour, kInk);
    return c;
}

}  // namespace mkres

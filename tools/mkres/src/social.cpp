// The social widgets: the tool bar, the chat board, the phrase and emotion bubbles with the
// fourteen faces and their picker, the seat marks, the seven miracles with their menu and their
// sounds.
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "archives.h"
#include "synth.h"

namespace mkres {
namespace {

// The number of seats EffectCtrlArchive writes a box for under each of its seat keys.
constexpr int kSeats = 4;
const Rgb kWhite = FromHex(0xFFFFFF);
const Rgb kBubbleInk = FromHex(0x8A8A8A);
const Rgb kFaceYellow = FromHex(0xFFD23A);
const Rgb kFaceEdge = FromHex(0xC08A10);
const Rgb kDark = FromHex(0x3A2410);

// Moves a box given relative to a spot into screen coordinates, keeping its size.
Box Offset(Spot at, Box b) {
    return {at.x + b.x, at.y + b.y, b.w, b.h};
}

// Name("emo_face", 3) gives emo_face3.
std::string Name(const char* base, int n) {
    return base + std::to_string(n);
}

// A button of the tool bar.
Canvas ToolButtonStrip(const Box& b, std::string_view label) {
    // size() counts the label's bytes, so labels longer than four bytes get text height 12 and the
    // others 14.
    const int height = label.size() > 4 ? 12 : 14;  // four characters, or two
    return ButtonStrip(b.w, b.h, label, height);
}

// A speech bubble: a rounded body with a tail out of its left edge, a little downwards.
Canvas Bubble() {
    // kBubble is used as a size, x as width and y as height; the body starts kBubbleTail pixels in
    // so the tail can reach x 0.
    const int w = kBubble.x, h = kBubble.y, left = kBubbleTail;
    Canvas c(w, h);
    const float tip = kBubbleTailY, base = left + 2.0f;
    // The tail is a triangle from the body's left edge, spanning 14 above to 2 below tip, to a
    // point at x 0 on tip.
    const Canvas::Vertex tail[] = {{base, tip - 14}, {base, tip + 2}, {0, tip}};
    c.FillPolygon(tail, kBubbleInk);
    c.FillRoundRect(left, 0, w - left, h, 14, kBubbleInk);
    // The white inner tail and body repeat the ink shapes one pixel smaller, so the ink stays as a
    // one-pixel outline around both.
    const Canvas::Vertex inner[] = {{base + 1, tip - 12}, {base + 1, tip}, {2.5f, tip - 0.5f}};
    c.FillPolygon(inner, kWhite);
    c.FillRoundRect(left + 1, 1, w - left - 2, h - 2, 13, kWhite);
    // A faint pale band just inside the top edge.
    c.FillRoundRect(left + 4, 3, w - left - 8, 10, 6, FromHex(0xF2F6FF), 0.8f);
    return c;
}

// ---- Faces ----

// One of the fourteen faces in a square of size pixels.
Canvas Face(int kind, int size) {
    Canvas c(size, size);
    // Faces are laid out on a 40-unit grid, and at() turns units into pixels: with size 20, s is
    // 0.5 and an eye at unit 14 lands at pixel 7.
    const float s = size / 40.0f, m = size / 2.0f;
    auto at = [&](float v) { return v * s; };
    const Rgb ink = FromHex(0x40240A);
    const Rgb skin = kind == 3 ? FromHex(0xFF7A4A) : kFaceYellow;
    // The edge colour fills the whole circle and the skin circle, 2 units smaller, goes over it,
    // leaving a rim.
    c.FillEllipse(m, m, m - 0.5f, m - 0.5f, kFaceEdge);
    c.FillEllipse(m, m, m - at(2), m - at(2), skin);
    c.FillEllipse(m - at(5), m - at(7), at(8), at(5), FromHex(0xFFFFFF), 0.25f);
    auto eye = [&](float x, float y) { c.FillEllipse(at(x), at(y), at(2.4f), at(3.2f), ink); };
    // A closed eye is a ring whose lower half is covered by a skin rectangle from its centre down,
    // leaving an upward arc.
    auto closedEye = [&](float x, float y) {
        c.FillRing(at(x), at(y + 2), at(4), at(3), at(1.4f), ink);
        c.FillRect(static_cast<int>(at(x - 5)), static_cast<int>(at(y + 2)),
                   static_cast<int>(at(10)), static_cast<int>(at(5)), skin);
    };
    // A smile is a ring whose upper part is covered by a skin rectangle reaching from above the
    // ring down to its centre, leaving the lower arc.
    auto smile = [&](float y, float w, float depth) {
        c.FillRing(m, at(y), at(w), at(depth), at(1.8f), ink);
        c.FillRect(0, 0, size, static_cast<int>(at(y)), skin, 0.0f);
        c.FillRect(static_cast<int>(m - at(w + 2)), static_cast<int>(at(y - depth - 2)),
                   static_cast<int>(at(2 * w + 4)), static_cast<int>(at(depth + 2)), skin);
    };
    auto blush = [&](float opacity) {
        c.FillEllipse(at(10), at(25), at(4), at(2.5f), FromHex(0xFF6A6A), opacity);
        c.FillEllipse(at(30), at(25), at(4), at(2.5f), FromHex(0xFF6A6A), opacity);
    };
    // Kinds 0 and 13 share one face, and 13 gets its hand after the switch; kind 12 and any value
    // not listed take the default.
    switch (kind) {
        case 0:   // happy
        case 13:  // bye: a smile and a waving hand
            eye(14, 16);
            eye(26, 16);
            smile(25, 8, 6);
            break;
        case 1:  // laughing
            closedEye(14, 14);
            closedEye(26, 14);
            // The open mouth is an ellipse from unit 19 to 33 whose top is covered by skin down to
            // unit 25, leaving a flat-topped mouth; the tongue is drawn inside it.
            c.FillEllipse(m, at(26), at(9), at(7), ink);
            c.FillRect(static_cast<int>(m - at(10)), static_cast<int>(at(18)),
                       static_cast<int>(at(20)), static_cast<int>(at(7)), skin);
            c.FillEllipse(m, at(30), at(5), at(2.5f), FromHex(0xE84A4A));
            break;
        case 2:  // crying
            eye(14, 17);
            eye(26, 17);
            c.FillRing(m, at(32), at(7), at(5), at(1.8f), ink);
            c.FillRect(0, static_cast<int>(at(32)), size, size, skin, 0.0f);
            // The frown reuses the ring and covers its lower part from unit 31, leaving the upper
            // arc.
            c.FillRect(static_cast<int>(m - at(9)), static_cast<int>(at(31)),
                       static_cast<int>(at(18)), static_cast<int>(at(8)), skin);
            c.FillEllipse(at(11), at(25), at(2.5f), at(5), FromHex(0x4AA8FF));
            c.FillEllipse(at(29), at(25), at(2.5f), at(5), FromHex(0x4AA8FF));
            break;
        case 3: {  // angry
            // Two slanted brows, four-point bands that slope down toward the middle of the face.
            const Canvas::Vertex left[] = {
                {at(8), at(10)}, {at(18), at(14)}, {at(17), at(16)}, {at(7), at(12)}};
            const Canvas::Vertex right[] = {
                {at(32), at(10)}, {at(22), at(14)}, {at(23), at(16)}, {at(33), at(12)}};
            c.FillPolygon(left, ink);
            c.FillPolygon(right, ink);
            eye(14, 19);
            eye(26, 19);
            // max keeps the mouth at least one pixel thick on small faces, where two units can be
            // less than a pixel.
            c.FillRect(static_cast<int>(m - at(7)), static_cast<int>(at(29)),
                       static_cast<int>(at(14)), static_cast<int>(std::max(1.0f, at(2))), ink);
            break;
        }
        case 4:  // surprised
            eye(14, 15);
            eye(26, 15);
            c.FillEllipse(m, at(28), at(4.5f), at(5.5f), ink);
            break;
        case 5:  // cool: sunglasses
            c.FillRoundRect(static_cast<int>(at(6)), static_cast<int>(at(12)),
                            static_cast<int>(at(12)), static_cast<int>(at(8)), at(3), ink);
            c.FillRoundRect(static_cast<int>(at(22)), static_cast<int>(at(12)),
                            static_cast<int>(at(12)), static_cast<int>(at(8)), at(3), ink);
            c.FillRect(static_cast<int>(at(17)), static_cast<int>(at(14)), static_cast<int>(at(6)),
                       static_cast<int>(std::max(1.0f, at(1.5f))), ink);
            smile(26, 7, 4);
            break;
        case 6: {  // in love: heart eyes
            // Each heart eye is two circles 2.2 units either side of the eye's x, with a triangle
            // under them pointing down to unit 21.
            for (float x : {14.0f, 26.0f}) {
                c.FillEllipse(at(x - 2.2f), at(14), at(2.8f), at(2.8f), FromHex(0xE8283A));
                c.FillEllipse(at(x + 2.2f), at(14), at(2.8f), at(2.8f), FromHex(0xE8283A));
                const Canvas::Vertex v[] = {
                    {at(x - 5), at(15)}, {at(x + 5), at(15)}, {at(x), at(21)}};
                c.FillPolygon(v, FromHex(0xE8283A));
            }
            smile(25, 8, 6);
            break;
        }
        case 7:  // sleepy
            closedEye(14, 15);
            closedEye(26, 15);
            c.FillEllipse(m, at(29), at(3), at(2), ink);
            // The font size has a floor of 8, so even a small face gets a z at least 8 pixels
            // high.
            c.Text("z", static_cast<int>(at(29)), static_cast<int>(at(1)),
                   std::max(8, static_cast<int>(at(11))), FromHex(0x2A4AD0));
            break;
        case 8:  // shy
            eye(14, 17);
            eye(26, 17);
            blush(0.8f);
            smile(27, 5, 3);
            break;
        case 9:  // speechless
            c.FillRect(static_cast<int>(at(10)), static_cast<int>(at(16)), static_cast<int>(at(8)),
                       static_cast<int>(std::max(1.0f, at(2))), ink);
            c.FillRect(static_cast<int>(at(22)), static_cast<int>(at(16)), static_cast<int>(at(8)),
                       static_cast<int>(std::max(1.0f, at(2))), ink);
            c.FillRect(static_cast<int>(m - at(6)), static_cast<int>(at(28)),
                       static_cast<int>(at(12)), static_cast<int>(std::max(1.0f, at(2))), ink);
            break;
        case 10:  // wink
            eye(14, 16);
            closedEye(26, 14);
            smile(25, 8, 6);
            break;
        case 11:  // tongue out
            eye(14, 16);
            eye(26, 16);
            smile(25, 8, 5);
            c.FillEllipse(m + at(2), at(31), at(4), at(4), FromHex(0xE85A6A));
            break;
        default:  // 12, sweat
            eye(14, 17);
            eye(26, 17);
            smile(27, 6, 3);
            c.FillEllipse(at(32), at(11), at(3), at(4.5f), FromHex(0x7AC8FF));
            break;
    }
    if (kind == 13) {  // the hand waving
        c.FillEllipse(at(34), at(30), at(5.5f), at(5), FromHex(0xFFC060));
        c.FillRing(at(34), at(30), at(5.5f), at(5), at(1), kFaceEdge);
    }
    return c;
}

// ---- Miracles ----

Canvas Miracle(int kind) {
    // Drawn in a kMiracleSize square; m is its middle, and most other coordinates are fixed
    // pixels.
    const int n = kMiracleSize;
    Canvas c(n, n);
    const float m = n / 2.0f;
    const Rgb red = FromHex(0xD81E34), green = FromHex(0x2E8A3A);
    auto sparkle = [&](float x, float y, float r) {
        const Canvas::Vertex v[] = {
            {x, y - r}, {x + r * 0.25f, y - r * 0.25f}, {x + r, y}, {x + r * 0.25f, y + r * 0.25f},
            {x, y + r}, {x - r * 0.25f, y + r * 0.25f}, {x - r, y}, {x - r * 0.25f, y - r * 0.25f}};
        c.FillPolygon(v, FromHex(0xFFF4B0));
    };
    switch (kind) {
        case 0: {  // a rose
            const Canvas::Vertex stem[] = {{m - 2, 44}, {m + 2, 44}, {m + 4, 84}, {m, 84}};
            c.FillPolygon(stem, green);
            c.FillEllipse(m + 12, 62, 10, 5, green);
            c.FillEllipse(m - 10, 70, 9, 4.5f, green);
            // Six petals at 60-degree steps around (m, 30), 12 pixels across and 10 down from it,
            // then a darker centre and an inner ring on top.
            for (int k = 0; k < 6; ++k) {
                const float a = static_cast<float>(k * std::numbers::pi / 3);
                c.FillEllipse(m + std::cos(a) * 12, 30 + std::sin(a) * 10, 13, 12, red);
            }
            c.FillEllipse(m, 30, 12, 11, FromHex(0xA8101E));
            c.FillRing(m, 30, 7, 6, 2, FromHex(0xF04A5A));
            sparkle(18, 16, 7);
            break;
        }
        case 1:  // a birthday cake
            c.FillEllipse(m, 78, 38, 6, FromHex(0xE8E8F0));
            c.FillRoundRect(14, 46, 60, 30, 5, FromHex(0xF6C8D8));
            c.FillRect(14, 58, 60, 5, FromHex(0xE86A9A));
            c.FillRoundRect(24, 30, 40, 18, 4, FromHex(0xFCE6EE));
            // Three candles 12 pixels apart at x 32, 44 and 56, each with a flame ellipse just
            // above it.
            for (int k = 0; k < 3; ++k) {
                const int x = 32 + k * 12;
                c.FillRect(x, 14, 4, 16, FromHex(0x4A9AE8));
                c.FillEllipse(x + 2, 10, 3, 5, FromHex(0xFFB020));
            }
            break;
        case 2: {  // a heart
            c.FillEllipse(m - 15, 34, 20, 20, red);
            c.FillEllipse(m + 15, 34, 20, 20, red);
            // Two circles and a triangle from their lower sides down to (m, 80) make the heart.
            const Canvas::Vertex v[] = {{m - 34, 42}, {m + 34, 42}, {m, 80}};
            c.FillPolygon(v, red);
            c.FillEllipse(m - 20, 28, 7, 5, kWhite, 0.5f);
            sparkle(70, 14, 8);
            sparkle(14, 70, 6);
            break;
        }
        case 3: {  // champagne
            const Canvas::Vertex bottle[] = {{m - 6, 20},  {m + 6, 20},  {m + 14, 44},
                                             {m + 14, 84}, {m - 14, 84}, {m - 14, 44}};
            c.FillPolygon(bottle, FromHex(0x1E5A2A));
            c.FillRect(static_cast<int>(m) - 14, 52, 28, 18, FromHex(0xF4DE9A));
            c.FillRect(static_cast<int>(m) - 6, 14, 12, 8, kGold);
            // Seven bubbles spread by the step 37 modulo 30: k 1 gives x m - 7 and y 10 - 3 + 1 =
            // 8.
            for (int k = 0; k < 7; ++k)
                c.FillEllipse(m - 14 + (k * 37) % 30, 10 - (k % 3) * 3 + k, 2.5f, 2.5f,
                              FromHex(0xFFF0A0), 0.9f);
            break;
        }
        case 4:  // a broken egg
            // Eight white lobes at 45-degree steps, turned by 0.3 radians, form the splash around
            // the white and the yolk.
            for (int k = 0; k < 8; ++k) {
                const float a = static_cast<float>(k * std::numbers::pi / 4 + 0.3);
                c.FillEllipse(m + std::cos(a) * 22, m + std::sin(a) * 18, 14, 11, kWhite);
            }
            c.FillEllipse(m, m, 26, 22, kWhite);
            c.FillEllipse(m + 2, m, 13, 12, FromHex(0xFFB814));
            c.FillEllipse(m - 2, m - 4, 4, 3, kWhite, 0.7f);
            break;
        case 5:  // a squashed tomato
            // Nine drops at 40-degree steps around the red body.
            for (int k = 0; k < 9; ++k) {
                const float a = static_cast<float>(k * 2 * std::numbers::pi / 9);
                c.FillEllipse(m + std::cos(a) * 28, m + std::sin(a) * 26, 7, 6, red);
            }
            c.FillEllipse(m, m, 28, 24, red);
            c.FillEllipse(m, m - 16, 9, 4, green);
            c.FillEllipse(m - 8, m - 6, 6, 4, FromHex(0xFF7A7A), 0.7f);
            break;
        // Kind 6 and any value not listed draw the bomb.
        default: {  // a bomb
            c.FillEllipse(m - 4, 52, 28, 28, FromHex(0x202020));
            c.FillEllipse(m - 12, 42, 7, 6, FromHex(0x6A6A6A), 0.7f);
            c.FillRect(static_cast<int>(m) + 10, 20, 8, 8, FromHex(0x5A5A5A));
            const Canvas::Vertex fuse[] = {{m + 14, 21}, {m + 17, 19}, {m + 26, 10}, {m + 24, 8}};
            c.FillPolygon(fuse, FromHex(0x8A6A3A));
            sparkle(m + 27, 8, 9);
            c.FillEllipse(m + 27, 8, 3, 3, FromHex(0xFF6A10));
            break;
        }
    }
    return c;
}

// The names on the miracle menu (CP950, one word each).
constexpr const char* kMiracleNames[kMiracleKinds] = {"玫瑰花", "生日蛋糕", "送愛心", "開香檳",
                                                      "丟雞蛋", "砸番茄",   "丟炸彈"};

// ---- Picker pieces ----

// A keyed close button: a ring with a cross, four frames.
Canvas CloseButton() {
    // One box size serves both pickers' close buttons; in each frame the rim colour also colours
    // the cross.
    const Box& b = kPickerClose;
    Canvas c(b.w, b.h * 4);
    const std::uint32_t rims[4] = {0xE8C25A, 0xFFE48A, 0xB8923A, 0x7A7A7A};
    for (int f = 0; f < 4; ++f) {
        // Frame f is centred at f * h + h / 2.
        const float mid = b.w / 2.0f, top = static_cast<float>(f * b.h) + b.h / 2.0f;
        c.FillEllipse(mid, top, mid - 0.5f, b.h / 2.0f - 0.5f, FromHex(0x1A2A1E));
        c.FillRing(mid, top, mid - 0.5f, b.h / 2.0f - 0.5f, 1.5f, FromHex(rims[f]));
        const float r = 4.5f;
        for (int sign : {-1, 1}) {
            // Each bar is a thin four-point band along one diagonal, reaching r either side of the
            // middle; sign -1 and 1 give the two diagonals.
            const Canvas::Vertex bar[] = {{mid - r - 1, top - sign * (r - 1)},
                                          {mid - r + 1, top - sign * (r + 1)},
                                          {mid + r + 1, top + sign * (r - 1)},
                                          {mid + r - 1, top + sign * (r + 1)}};
            c.FillPolygon(bar, FromHex(rims[f]));
        }
    }
    return c;
}

// A picker's plate with its title.
Canvas PickerBack(int w, int h, std::string_view title) {
    Canvas c(w, h);
    // The shadow is offset 3 right and 5 down, and the plate is made 3 and 5 pixels smaller to
    // leave room for it.
    c.FillRoundRect(3, 5, w - 3, h - 5, 12, kInk, 0.35f);
    Plate(c, 0, 0, w - 3, h - 5, 12, 0.94f);
    c.BoldText(title, 12, 7, 16, kPaleGold, kInk);
    return c;
}

// Four frames of a flat button face (normal, hover, pressed, disabled).
Canvas FaceStrip(int w, int h, const std::uint32_t (&faces)[4], const std::uint32_t (&rims)[4]) {
    // Frame f occupies rows f * h to f * h + h - 1, in the order normal, hover, pressed, disabled.
    Canvas c(w, h * 4);
    for (int f = 0; f < 4; ++f) {
        c.FillRoundRect(0, f * h, w, h, 7, FromHex(faces[f]));
        c.StrokeRoundRect(0, f * h, w, h, 7, 1.5f, FromHex(rims[f]));
    }
    return c;
}

// An arrow button of the chat board, up or down, four frames.
Canvas ArrowButton(const Box& b, bool up) {
    Canvas c(b.w, b.h * 4);
    const std::uint32_t colours[4] = {0xE8C25A, 0xFFE48A, 0xB8923A, 0x7A7A7A};
    for (int f = 0; f < 4; ++f) {
        const float top = static_cast<float>(f * b.h), w = static_cast<float>(b.w);
        c.FillRoundRect(0, f * b.h, b.w, b.h, 4, FromHex(0x0E1A12), 0.9f);
        // For up the flat side sits at 11 and the point at 5, for down the other way round, so the
        // arrow is 6 pixels high either way.
        const float y0 = top + (up ? 11.0f : 5.0f), y1 = top + (up ? 5.0f : 11.0f);
        const Canvas::Vertex v[] = {{3, y0}, {w - 3, y0}, {w / 2, y1}};
        c.FillPolygon(v, FromHex(colours[f]));
    }
    return c;
}

// A badge of a seat mark.
Canvas Badge(int w, int h, std::string_view text, std::uint32_t face, int textHeight) {
    Canvas c(w, h);
    // The shadow pill sits 1 right and 2 down and the face is 1 and 2 pixels smaller; the text is
    // centred in the top h - 2 rows.
    c.FillRoundRect(1, 2, w - 1, h - 2, h / 2.0f, kInk, 0.4f);
    c.FillRoundRect(0, 0, w - 1, h - 2, h / 2.0f - 1, FromHex(face));
    c.StrokeRoundRect(0, 0, w - 1, h - 2, h / 2.0f - 1, 1.5f, kGold);
    c.BoldTextCentred(text, w / 2, (h - 2 - textHeight) / 2, textHeight, kWhite, kInk);
    return c;
}

}  // namespace

// ---- The archives ----

PackFiles FunctionArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The tool bar along the bottom right.");
    s.Key("GROUP", kToolGroup);
    struct Place {
        const char* key;
        const char* file;
        const char* label;  // CP950
        int place;
    };
    // place picks the tool bar slot through ToolButton; the two reserve buttons share slot 1 and
    // the two pinch buttons slot 0, each with its own picture and key.
    const Place buttons[] = {
        {"RESERVE_BTN", "fn_reserve", "保留", 1},
        {"RESERVE_CANCEL_BTN", "fn_unreserve", "取消保留", 1},
        {"RULE_BTN", "fn_rule", "規則", 2},
        {"MIRACLE_BTN", "fn_miracle", "特效", 5},
        {"EMOTION_BTN", "fn_emotion", "表情", 4},
        {"SYSTEM_BTN", "fn_system", "設定", 3},
        {"PINCH_OPEN", "fn_pinchopen", "代打", 0},
        {"PINCH_CLOSE", "fn_pinchclose", "停止代打", 0},
    };
    for (const Place& b : buttons) {
        const Box box = ToolButton(b.place);
        // Each button stores its picture pair, then writes its key with its box and the pair's
        // names.
        AddPair(files, b.file, ToolButtonStrip(box, b.label));
        s.Key(b.key, box, PairNames(b.file));
    }
    // The digit strip is drawn once and named by PINCH_NUMPIC, while PINCH_NUM takes kToolCount.
    AddPair(files, "fn_digits", DigitStrip(kToolDigit, 16, kPaleGold));
    s.Key("PINCH_NUMPIC", PairNames("fn_digits"));
    s.Key("PINCH_NUM", kToolCount);
    PutScript(files, "function.scp", s);
    return files;
}

PackFiles ChatInfoArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The chat board: the edit bar, and the board of lines above it.");
    s.Key("GROUP", kChatGroup);
    Canvas bar(kChatBar.w, kChatBar.h);
    Plate(bar, 0, 0, kChatBar.w, kChatBar.h, 8, 0.92f);
    // The edit field's dark well is drawn into the bar's own picture, 4 pixels wider and 3 taller
    // on each side, its y taken relative to the bar's top.
    bar.FillRoundRect(kChatEdit.x - 4, kChatEdit.y - kChatBar.y - 3, kChatEdit.w + 8,
                      kChatEdit.h + 6, 4, kInk, 0.6f);
    AddPair(files, "chat_bar", bar);
    s.Key("BACKPIC", PairNames("chat_bar"));
    s.Key("BACKIMG", kChatBar);
    Canvas board(kChatBoard.w, kChatBoard.h);
    // The board is a translucent dark rounded field with a gold outline.
    board.FillRoundRect(0, 0, kChatBoard.w, kChatBoard.h, 10, FromHex(0x08120C), 0.72f);
    board.StrokeRoundRect(0, 0, kChatBoard.w, kChatBoard.h, 10, 1.5f, kGold, 0.6f);
    AddPair(files, "chat_board", board);
    s.Key("BOARD_PIC", PairNames("chat_board"));
    s.Key("BOARD_IMG", kChatBoard);
    AddPair(files, "chat_up", ArrowButton(kChatUp, true));
    AddPair(files, "chat_down", ArrowButton(kChatDown, false));
    s.Key("LISTBOX_UP", PairNames("chat_up"), kChatUp);
    s.Key("LISTBOX_DOWN", PairNames("chat_down"), kChatDown);
    s.Key("CHAT_EDITBOX", kChatEdit);
    s.Key("CHAT_LISTBOX", kChatList);
    PutScript(files, "chatinfo.scp", s);
    return files;
}

PackFiles PhraseCtrlArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The phrase bubbles over the four seats; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    AddPair(files, "phrase_bubble", Bubble());
    s.Key("BUBBLE_PIC", PairNames("phrase_bubble"));
    // BUBBLE_IMG and BUBBLE_LABEL start at 0 and get one box per entry of kBubbleAt: the bubble at
    // full size on the spot, and the text box shifted by it.
    s.Key("BUBBLE_IMG", 0);
    for (const Spot& at : kBubbleAt)
        s.Plus(Box{at.x, at.y, kBubble.x, kBubble.y});
    s.Key("BUBBLE_LABEL", 0);
    for (const Spot& at : kBubbleAt)
        s.Plus(Offset(at, kBubbleText));
    PutScript(files, "phrasectrl.scp", s);
    return files;
}

PackFiles EmotionCtrlArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The emotion bubbles over the four seats; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    // Unlike the pairs, the emotion bubble and faces are single keyed pictures, the bubble given
    // kBubbleInk and each face kWhite, and the script names them under resource/.
    files.push_back({"emo_bubble.bmp", Bubble().KeyedBmp(kBubbleInk)});
    s.Key("BUBBLEPIC", "resource/emo_bubble.bmp");
    s.Key("BUBBLEIMG", 0);
    for (const Spot& at : kBubbleAt)
        s.Plus(Box{at.x, at.y, kBubble.x, kBubble.y});
    s.Key("EMOTIONPIC", 0);
    // One face per kind from 0 to kEmotionKinds - 1 at kEmotionFace's width, listed in kind order.
    for (int e = 0; e < kEmotionKinds; ++e) {
        const std::string file = Name("emo_face", e) + ".bmp";
        files.push_back({file, Face(e, kEmotionFace.w).KeyedBmp(kWhite)});
        s.Plus("resource/" + file);
    }
    s.Key("EMOTIONIMG", 0);
    for (const Spot& at : kBubbleAt)
        s.Plus(Offset(at, kEmotionFace));
    s.Key("CHAT_LABEL", 0);
    for (const Spot& at : kBubbleAt)
        s.Plus(Offset(at, kEmotionText));
    // A small face beside the chat bar, at the bottom of the mark's one frame.
    const Box& b = kEmotionSprite;
    Canvas mark(b.w, b.h);
    // The face is b.w - 4 pixels square, drawn 2 pixels in from the left at y b.h - b.w, so its
    // bottom lies 4 pixels above the mark's bottom edge.
    mark.Draw(Face(0, b.w - 4), 2, b.h - b.w);
    AddPair(files, "emo_mark", mark);
    s.Key("CTRLANIMAPIC", PairNames("emo_mark"));
    s.Key("CTRLANIMASPR", b);
    PutScript(files, "emoctrl.scp", s);
    return files;
}

PackFiles EmoDlgArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The emotion picker above the tool bar: three columns of five rows.");
    const Box& g = kEmoGroup;
    s.Key("GROUP", g);
    AddPair(files, "emo_back", PickerBack(g.w, g.h, "表情"));
    s.Key("BACK_PIC", PairNames("emo_back"));
    s.Key("BACK_IMG", 0, 0, g.w, g.h);
    files.push_back({"emo_close.bmp", CloseButton().KeyedBmp(kPlateGreen)});
    // The close button's box is placed from the group's right edge by kPickerClose.x, with
    // kPickerClose's y and size.
    s.Key("CLOSE_BTN", "resource/emo_close.bmp",
          Box{g.w + kPickerClose.x, kPickerClose.y, kPickerClose.w, kPickerClose.h});
    const std::uint32_t faces[4] = {0x1E3A28, 0x2E5A3A, 0x10241A, 0x3A3A3A};
    const std::uint32_t rims[4] = {0x8A7A3A, 0xFFE48A, 0x6A5A2A, 0x5A5A5A};
    files.push_back({"emo_button.bmp",
                     FaceStrip(kEmoButton.w, kEmoButton.h, faces, rims).KeyedBmp(kPlateGreen)});
    s.Key("EXEPIC", "resource/emo_button.bmp");
    // One button picture serves every entry; EXEBTN gives its box with kEmoStep, the same step
    // SMALLIMG and EXELABEL use.
    s.Key("EXEBTN", kEmoButton, kEmoStep);
    s.Key("SMALLPIC", 0);
    // Small faces are pairs, one per emotion kind, in the same order as the bubble faces.
    for (int e = 0; e < kEmotionKinds; ++e) {
        AddPair(files, Name("emo_small", e), Face(e, kEmoSmall.w));
        s.Plus(PairNames(Name("emo_small", e)));
    }
    s.Key("SMALLIMG", kEmoSmall, kEmoStep);
    s.Key("EXELABEL", kEmoLabel, kEmoStep);
    PutScript(files, "emodlg.scp", s);
    return files;
}

PackFiles EffectCtrlArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The auto-play and reserve marks over the seat circles; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    // Both seat badges share kPinchMark's size and differ only in text and face colour.
    AddPair(files, "eff_pause", Badge(kPinchMark.w, kPinchMark.h, "暫停", 0x6A4A1A, 13));
    AddPair(files, "eff_pinch", Badge(kPinchMark.w, kPinchMark.h, "代打中", 0x1A5A7A, 13));
    Canvas reserve(kReserveMark.w, kReserveMark.h);
    Plate(reserve, 0, 0, kReserveMark.w, kReserveMark.h, 10, 0.9f);
    reserve.BoldTextCentred("保留座位", kReserveMark.w / 2, 8, 14, kPaleGold, kInk);
    // A dark well at (24, 33), 46 by 22, below the plate's title.
    reserve.FillRoundRect(24, 33, 46, 22, 5, kInk, 0.55f);
    AddPair(files, "eff_reserve", reserve);
    auto sign = [](std::string_view text) {
        // kReserveSign is used as a size, x as width and y as height.
        Canvas c(kReserveSign.x, kReserveSign.y);
        c.BoldText(text, 1, 2, 14, kPaleGold, kInk);
        return c;
    };
    AddPair(files, "eff_min", sign("分"));
    AddPair(files, "eff_sec", sign("秒"));
    AddPair(files, "eff_digits", DigitStrip(kReserveDigit, 14, FromHex(0xFFFFFF)));
    const std::pair<const char*, const char*> pictures[] = {
        {"PAUSE_PIC", "eff_pause"}, {"PINCH_PIC", "eff_pinch"}, {"RESERVE_PIC", "eff_reserve"},
        {"MIN_PIC", "eff_min"},     {"SEC_PIC", "eff_sec"},     {"NUM_PIC", "eff_digits"}};
    for (const auto& [key, file] : pictures)
        s.Key(key, PairNames(file));
    // Writes key with 0, then one box per seat: from, shifted by that seat's circle position.
    auto seats = [&](const char* key, Box from) {
        s.Key(key, 0);
        for (int seat = 0; seat < kSeats; ++seat)
            s.Plus(Offset({kSeatCircle[seat].x, kSeatCircle[seat].y}, from));
    };
    seats("EFFECT_IMG", kPinchMark);
    seats("RESERVE_IMG", kReserveMark);
    // The minute and second signs and the countdown share the reserve mark's offset but take their
    // own sizes.
    seats("MINSEC_IMG", Box{kReserveMark.x, kReserveMark.y, kReserveSign.x, kReserveSign.y});
    seats("COUNTDOWN_NUM", Box{kReserveMark.x, kReserveMark.y, kReserveNumber.w, kReserveNumber.h});
    // A table of sound names that nothing plays.
    s.Key("SOUND_FILENAME", 0);
    // 520 entries, eight times 65, each a dash.
    for (int i = 0; i < 8 * 65; ++i)
        s.Plus("-");
    PutScript(files, "effectctrl.scp", s);
    return files;
}

PackFiles MiracleCtrlArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The seven miracles over the seat circles; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    s.Key("MIRACLE_PIC", 0);
    for (int k = 0; k < kMiracleKinds; ++k) {
        AddPair(files, Name("miracle", k), Miracle(k));
        s.Plus(PairNames(Name("miracle", k)));
    }
    s.Key("MIRACLE_IMG", 0);
    // Each seat's box is a kMiracleSize square centred on its circle: x - size / 2 and y - size /
    // 2.
    for (const Spot& c : kSeatCircle)
        s.Plus(Box{c.x - kMiracleSize / 2, c.y - kMiracleSize / 2, kMiracleSize, kMiracleSize});
    s.Key("SOUND", 0);
    // The sound names come from MiracleSoundName, the same function MiracleSounds uses, so the
    // script and the written sounds name the same files.
    for (int k = 0; k < kMiracleKinds; ++k)
        s.Plus(MiracleSoundName(k));
    PutScript(files, "miraclectrl.scp", s);
    return files;
}

PackFiles MiracleDlgArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The miracle menu above the tool bar: two columns of four rows.");
    const Box& g = kMiracleGroup;
    s.Key("GROUP", g);
    AddPair(files, "mir_back", PickerBack(g.w, g.h, "特效"));
    s.Key("BACK_PIC", PairNames("mir_back"));
    s.Key("BACK_IMG", 0, 0, g.w, g.h);
    files.push_back({"mir_close.bmp", CloseButton().KeyedBmp(kPlateGreen)});
    s.Key("CLOSE_BTN", "resource/mir_close.bmp",
          Box{g.w + kPickerClose.x, kPickerClose.y, kPickerClose.w, kPickerClose.h});
    // Light faces: the names are written on them in near black.
    const std::uint32_t faces[4] = {0xF4E2B0, 0xFFF2C8, 0xD8C080, 0x9A9A9A};
    const std::uint32_t rims[4] = {0xB8923A, 0xFFFFFF, 0x8A6A2A, 0x6A6A6A};
    AddPair(files, "mir_button", FaceStrip(kMiracleButton.w, kMiracleButton.h, faces, rims));
    s.Key("EXE_PIC", PairNames("mir_button"));
    s.Key("EXE_BTN", kMiracleStep, kMiracleButton);
    s.Key("EXE_LAB", kMiracleLabel);
    // Names follow kMiracleNames' order, which is the kind order of Miracle and of the sounds.
    s.Key("MIRACLE_STR", 0);
    for (const char* name : kMiracleNames)
        s.Plus(name);
    PutScript(files, "miracledlg.scp", s);
    return files;
}

// ---- Sounds ----

std::string MiracleSoundName(int kind) {
    // MiracleSoundName(3) gives sound/miracle3.wav.
    return "sound/miracle" + std::to_string(kind) + ".wav";
}

std::vector<SoundFile> MiracleSounds() {
    std::vector<SoundFile> out;
    // Each track is stored under its kind's sound name as the bytes Wav returns.
    auto add = [&](int kind, const Track& t) { out.push_back({MiracleSoundName(kind), t.Wav()}); };
    Track rose(0.7);  // a sparkling run upwards
    for (int i = 0; i < 6; ++i)
        rose.Note(i * 0.07, 0.3, Semitone(12 + i * 4), 0.35, Wave::Sine, 0.12);
    add(0, rose);
    Track cake(0.9);  // a little tune
    const int tune[] = {3, 3, 5, 3, 8, 7};
    // The tune's offsets, each raised 12 semitones, with first arguments 0.13 apart.
    for (int i = 0; i < 6; ++i)
        cake.Note(i * 0.13, 0.16, Semitone(tune[i] + 12), 0.45, Wave::Triangle, 0.1);
    add(1, cake);
    Track heart(0.6);  // two soft beats
    heart.Note(0, 0.25, Semitone(7), 0.5, Wave::Sine, 0.15);
    heart.Note(0.22, 0.35, Semitone(12), 0.5, Wave::Sine, 0.2);
    add(2, heart);
    Track champagne(1.0);  // the cork, then the fizz
    champagne.Noise(0, 0.05, 0.9, 0.8, 0.015);
    champagne.Slide(0, 0.08, 900, 300, 0.5);
    // Thirty short noise bursts from 0.12 in steps of 0.028, the last at 0.932, inside the 1.0
    // track; the third argument cycles through 0.15, 0.16, 0.17 and 0.18.
    for (int i = 0; i < 30; ++i)
        champagne.Noise(0.12 + i * 0.028, 0.01, 0.15 + 0.01 * (i % 4), 1.0, 0.004);
    add(3, champagne);
    Track egg(0.4);  // a crack and a splat
    egg.Noise(0, 0.03, 0.8, 0.9, 0.008);
    egg.Noise(0.08, 0.2, 0.6, 0.25, 0.06);
    add(4, egg);
    Track tomato(0.4);  // a wet splat
    tomato.Noise(0, 0.25, 0.8, 0.2, 0.07);
    tomato.Slide(0, 0.1, 220, 90, 0.3);
    add(5, tomato);
    Track bomb(1.3);  // the fuse, then the blast
    // The first noise starts at 0, the second and the slide from 120 to 40 both start at 0.5.
    bomb.Noise(0, 0.45, 0.2, 0.9, 0.5);
    bomb.Noise(0.5, 0.8, 1.0, 0.15, 0.3);
    bomb.Slide(0.5, 0.5, 120, 40, 0.6);
    add(6, bomb);
    return out;
}

}  // namespace mkres

/*
 * Draws every picture of the member shop in memory and builds the text files that name them, then
 * writes them all into one folder. DialogIni walks the shop's elements in a fixed order. For each
 * element it paints a Canvas and hands it to a Files collector, which stores a colour BMP and an
 * alpha BMP and returns their two names. DialogIni then appends an ini line joining those names
 * with the element's box from shoplayout.h. ShopFileSet adds the ini, the item list, the money
 * format file and the opaque 24-bit background to the same collector, and WriteShopResources
 * writes the collected list file by file.
 */
#include "shopres.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "picture/bmp.h"
#include "plat/files.h"
#include "shoplayout.h"

namespace mkres {
namespace {

namespace fs = std::filesystem;
using shop::Box;

// The folder name serves two places: the names the ini refers to, joined with a backslash by Path,
// and the filesystem path in WriteShopResources where the files are written.
constexpr const char* kFolder = "ShopResource";

// The hall's colours: a deep violet room, gold trim, the four castes' metals.
const Rgb kNight = FromHex(0x120C22);
const Rgb kDusk = FromHex(0x2A1A44);
const Rgb kPanel = FromHex(0x1C1430);
const Rgb kGold = FromHex(0xE8C25A);
const Rgb kPaleGold = FromHex(0xF6E4A8);
const Rgb kCream = FromHex(0xF2EAD8);
const Rgb kMuted = FromHex(0xA898C0);
const Rgb kShadow = FromHex(0x000000);
// Indexed by caste 0 to 3, the same index as kCasteNames and the table rows.
const Rgb kCasteColour[4] = {FromHex(0x8A8A96), FromHex(0xC07A3A), FromHex(0xC8CCD8),
                             FromHex(0xF0C040)};

// Words of the item file: the names of castes 0 to 3, then two words the shop keeps unread.
const char* const kCasteNames[4] = {"無職位", "銅卡會員", "銀卡會員", "金卡會員"};
// Both words go on the item file's last line, separated by a space.
const char* const kItemExtra[2] = {"月", "季"};

// The text colour of every text element, and the key that their background becomes.
constexpr int kTextRgb[3] = {246, 234, 206};
// TextGroup appends these two triples after every text box: first the ink colour, then the key
// colour.
constexpr int kKeyRgb[3] = {0, 0, 255};

// Builds the name the ini uses for a file: Path("buy.bmp") gives ShopResource\buy.bmp, always with
// a backslash whatever the host system.
std::string Path(const std::string& name) {
    return std::string(kFolder) + "\\" + name;
}

// One output file: its name inside the folder and its whole contents.
struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Collects the output files in the order they are added, which is the order WriteShopResources
// writes them in.
class Files {
public:
    // The colour and alpha pictures of a canvas; returns "colour alpha" as dlgshop.ini names
    // them.
    std::string Pair(const std::string& base, const Canvas& c) {
        files_.push_back({base + ".bmp", c.ColourBmp()});
        files_.push_back({base + "_a.bmp", c.AlphaBmp()});
        // The returned names carry the folder prefix while the stored names do not, because the
        // stored files are written inside that folder.
        return Path(base + ".bmp") + " " + Path(base + "_a.bmp");
    }
    // Stores the string's bytes unchanged, with no terminator and no added line ending.
    void Text(const std::string& name, const std::string& text) {
        files_.push_back({name, std::vector<std::uint8_t>(text.begin(), text.end())});
    }
    void Raw(const std::string& name, std::vector<std::uint8_t> bytes) {
        files_.push_back({name, std::move(bytes)});
    }
    const std::vector<File>& All() const { return files_; }

private:
    std::vector<File> files_;
};

// Each value is written with a space before it, so Ints({1, 2}) gives " 1 2" and the result can be
// appended straight after a name or another number.
std::string Ints(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.append(1, ' ').append(std::to_string(v));
    return s;
}

std::string RectOf(const Box& b) {
    return Ints({b.x, b.y, b.w, b.h});
}

// Twelve numbers: a 0, the font size, the box, the ink colour and the key colour; by the format
// line DialogIni writes, the 0 fills the font-width slot and font the font-height slot.
std::string TextGroup(int font, const Box& b) {
    return Ints({0, font, b.x, b.y, b.w, b.h, kTextRgb[0], kTextRgb[1], kTextRgb[2], kKeyRgb[0],
                 kKeyRgb[1], kKeyRgb[2]});
}

// A text element's value: its first text, then its group.
std::string TextLine(std::string text, int font, const Box& b) {
    // text is taken by value and returned with the group appended: TextLine("-", 16, kCost) gives
    // "- 0 16 130 446 300 18 246 234 206 0 0 255".
    return text.append(TextGroup(font, b));
}

// ---- Drawing helpers ----

Rgb Scale(Rgb c, float f) {
    // Scales each channel with no clamp; callers here use 0.55 and 0.85.
    return {c.r * f, c.g * f, c.b * f};
}

// Vertical gradient inside a rounded rectangle.
void GradientRoundRect(Canvas& c, int x, int y, int w, int h, float r, Rgb top, Rgb bottom,
                       float opacity = 1.0f) {
    for (int j = 0; j < h; ++j) {
        // t runs from 0 on the first row to 1 on the last; a one-row shape keeps t at 0 instead of
        // dividing by zero.
        const float t = h > 1 ? static_cast<float>(j) / (h - 1) : 0.0f;
        const Rgb colour = Mix(top, bottom, t);
        // One row of the rounded shape: the shape's own edge gives the soft corners.
        for (int i = 0; i < w; ++i) {
            const float px = i + 0.5f, py = j + 0.5f;
            // qx and qy are how far the pixel centre lies past the inner rectangle inset by r,
            // into a corner zone; both are 0 inside that rectangle.
            const float qx = std::max({r - px, px - (w - r), 0.0f});
            const float qy = std::max({r - py, py - (h - r), 0.0f});
            // edge is the distance inside the rounded outline. With r 10 the corner pixel (0.5,
            // 0.5) gives q (9.5, 9.5), edge 10 - 13.4 = -3.4 and cover 0, so the corner is cut
            // away; a pixel centre exactly on the outline gets cover 0.5.
            const float edge = r - std::sqrt(qx * qx + qy * qy);
            const float cover = std::clamp(edge + 0.5f, 0.0f, 1.0f);
            // Coverage and opacity multiply, so a half-covered edge pixel of a 0.24-opacity shape
            // blends at 0.12.
            c.Blend(x + i, y + j, colour, cover * opacity);
        }
    }
}

// A thin cross of two diagonals (the close mark).
void Cross(Canvas& c, float cx, float cy, float half, float width, Rgb colour) {
    // Scans a square two pixels wider than half on each side; the test below then drops pixels
    // more than half + 0.5 from the centre on either axis, which squares off the cross's ends.
    for (int y = static_cast<int>(cy - half - 2); y <= static_cast<int>(cy + half + 2); ++y)
        for (int x = static_cast<int>(cx - half - 2); x <= static_cast<int>(cx + half + 2); ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (std::fabs(dx) > half + 0.5f || std::fabs(dy) > half + 0.5f) continue;
            // d is the distance from the pixel centre to the nearer diagonal; with width 2.4 the
            // alpha is 1 up to d 0.7 and falls to 0 at d 1.7.
            const float d = std::min(std::fabs(dx - dy), std::fabs(dx + dy)) / std::sqrt(2.0f);
            c.Blend(x, y, colour, std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f));
        }
}

// A small downward triangle (a choice that opens).
void Caret(Canvas& c, int cx, int cy, Rgb colour) {
    // Row j is 9 - 2j pixels wide and starts j pixels further right, so rows of 9, 7, 5, 3 and 1
    // make a downward triangle centred on cx with its flat top at cy.
    for (int j = 0; j < 5; ++j)
        c.FillRect(cx - 4 + j, cy + j, 9 - 2 * j, 1, colour);
}

// Text centred in a box, one line.
void Label(Canvas& c, const char* text, int cx, int top, int h, int size, Rgb colour,
           int shift = 0) {
    // Centres the text height in the box: with h 46 and size 22 the text starts 12 pixels below
    // top; shift moves both copies together.
    const int y = top + (h - size) / 2 + shift;
    // The shadow goes first, one pixel right and down at 0.6, so the text drawn next covers all of
    // it but its offset edge.
    c.TextCentred(text, cx + 1 + shift, y + 1, size, kShadow, 0.6f);
    c.TextCentred(text, cx + shift, y, size, colour);
}

// ---- Buttons: four frames stacked, normal, hover, pressed, disabled ----

enum class Style { Crimson, Navy, Plum, Gold };

// The four colours of a button's normal frame; Button derives the other three frames from them.
struct ButtonLook {
    Rgb top, bottom, border, text;
};

// Plum also serves any value not listed.
ButtonLook Look(Style s) {
    switch (s) {
        case Style::Crimson:
            return {FromHex(0xB02A3A), FromHex(0x5E0E1C), kGold, kCream};
        case Style::Navy:
            return {FromHex(0x2E4A86), FromHex(0x142448), kGold, kCream};
        case Style::Gold:
            return {FromHex(0xF4D47A), FromHex(0xB08420), FromHex(0xFFF0B0), FromHex(0x2A1606)};
        case Style::Plum:
        default:
            return {FromHex(0x4A3470), FromHex(0x281A42), FromHex(0xB89AE0), kCream};
    }
}

// draw(canvas, frame top, state) adds the face's marks after the body is painted.
template <typename Face>
Canvas Button(int w, int h, Style style, float radius, Face face) {
    // One tall picture with the four states stacked top to bottom, each h pixels high; this h is
    // the frame height the ini's button lines carry.
    Canvas c(w, 4 * h);
    const ButtonLook look = Look(style);
    for (int state = 0; state < 4; ++state) {
        const int top = state * h;
        Rgb t = look.top, b = look.bottom, border = look.border, ink = look.text;
        if (state == 1) {  // hover: lit
            t = Mix(t, FromHex(0xFFFFFF), 0.22f);
            b = Mix(b, FromHex(0xFFFFFF), 0.12f);
            border = Mix(border, FromHex(0xFFFFFF), 0.4f);
        } else if (state == 2) {  // pressed: sunk
            // Pressed swaps the gradient ends, then darkens the new top by 15 percent.
            std::swap(t, b);
            t = Scale(t, 0.85f);
        } else if (state == 3) {  // disabled: grey
            t = FromHex(0x55525E);
            b = FromHex(0x34323C);
            border = FromHex(0x7A7884);
            ink = FromHex(0x9A98A4);
        }
        GradientRoundRect(c, 0, top, w, h, radius, t, b);
        c.StrokeRoundRect(0, top, w, h, radius, 1.6f, border, 0.95f);
        // The gloss line over the upper half is left off the pressed frame and is fainter on the
        // disabled one.
        if (state != 2)
            c.StrokeRoundRect(2, top + 2, w - 4, h / 2, radius - 2, 1.0f, FromHex(0xFFFFFF),
                              state == 3 ? 0.05f : 0.14f);
        // The face gets a shift of 1 only in the pressed frame, so its marks move one pixel right
        // and down with the sunk body.
        face(c, top, state == 2 ? 1 : 0, ink);
    }
    return c;
}

Canvas TextButton(const Box& b, Style style, const char* text, int size) {
    // The radius is half the height capped at 10: the 46-pixel buy button gets 10, a 16-pixel
    // button would get 8.
    return Button(b.w, b.h, style, std::min(10.0f, b.h / 2.0f),
                  [&](Canvas& c, int top, int shift, Rgb ink) {
                      Label(c, text, b.w / 2, top, b.h, size, ink, shift);
                  });
}

Canvas ChoiceButton(const Box& b, const char* text) {
    return Button(b.w, b.h, Style::Plum, 8.0f, [&](Canvas& c, int top, int shift, Rgb ink) {
        // The label is centred 7 pixels left of the middle, leaving room for the caret 14 pixels
        // in from the right edge.
        Label(c, text, b.w / 2 - 7, top, b.h, 15, ink, shift);
        Caret(c, b.w - 14 + shift, top + b.h / 2 - 2 + shift, ink);
    });
}

Canvas CloseButton(const Box& b) {
    // A radius of half the width turns the square close box into a circle; the cross's half length
    // is a fifth of the width, 6.8 for the 34-pixel leave button.
    return Button(b.w, b.h, Style::Crimson, b.w / 2.0f,
                  [&](Canvas& c, int top, int shift, Rgb ink) {
                      Cross(c, b.w / 2.0f + shift, top + b.h / 2.0f + shift, b.w * 0.2f, 2.4f, ink);
                  });
}

// A caste in a choice list: its metal as a dot, then its name.
Canvas CasteButton(const Box& b, int caste) {
    return Button(b.w, b.h, Style::Navy, 7.0f, [&](Canvas& c, int top, int shift, Rgb ink) {
        // The metal dot sits 14 pixels in from the left, and the name is centred 9 pixels right of
        // the middle to clear it.
        c.FillEllipse(14.0f + shift, top + b.h / 2.0f + shift, 6, 6, kCasteColour[caste]);
        c.FillRing(14.0f + shift, top + b.h / 2.0f + shift, 6, 6, 1.2f, kPaleGold, 0.8f);
        Label(c, kCasteNames[caste], b.w / 2 + 9, top, b.h, 15, ink, shift);
    });
}

// ---- Pictures ----

Canvas Plate(int w, int h, float radius, float opacity = 0.94f) {
    // The shadow is drawn 3 right and 4 down, and the body is made 3 and 4 pixels smaller than the
    // canvas, so both fit; opacity applies to the body's gradient only.
    Canvas c(w, h);
    c.FillRoundRect(3, 4, w - 3, h - 4, radius, kShadow, 0.45f);
    GradientRoundRect(c, 0, 0, w - 3, h - 4, radius, FromHex(0x33255A), FromHex(0x1A1230), opacity);
    c.StrokeRoundRect(0, 0, w - 3, h - 4, radius, 2, kGold, 0.95f);
    return c;
}

// The chosen caste or period, shown as a badge beside its button.
Canvas Badge(const Box& b, Rgb metal, const char* text) {
    // A pill of radius h/2 whose gradient runs from the metal lightened a quarter toward white
    // down to the metal at 55 percent.
    Canvas c(b.w, b.h);
    GradientRoundRect(c, 0, 0, b.w, b.h, b.h / 2.0f, Mix(metal, FromHex(0xFFFFFF), 0.25f),
                      Scale(metal, 0.55f));
    c.StrokeRoundRect(0, 0, b.w, b.h, b.h / 2.0f, 1.5f, kPaleGold, 0.9f);
    Label(c, text, b.w / 2, 0, b.h, 15, FromHex(0x1A1008));
    return c;
}

// A row's highlight: the picture fills the row's place from top, shown from shownTop down.
Canvas Highlight(int w, int h, int shownTop) {
    Canvas c(w, h);
    // Only the part from shownTop down is painted: row 0 has h 52 and shownTop 24, so its
    // highlight covers the lower 28 pixels and its left bar runs 16 pixels from y 30.
    const int sh = h - shownTop;
    GradientRoundRect(c, 0, shownTop, w, sh, 6, kGold, FromHex(0xB08420), 0.24f);
    c.StrokeRoundRect(0, shownTop, w, sh, 6, 2, kGold, 0.95f);
    c.FillRect(0, shownTop + 6, 5, sh - 12, kGold, 0.9f);
    return c;
}

Canvas ConfirmBox() {
    const Box& b = shop::kConfirm;
    Canvas c = Plate(b.w, b.h, 14, 0.97f);
    // The title strip spans the plate body inset 4 pixels on each side; the body is w - 3 wide, so
    // the strip is w - 11, and the title is centred on the body.
    GradientRoundRect(c, 4, 4, b.w - 11, 22, 10, FromHex(0x5A3C8C), FromHex(0x33255A));
    Label(c, "Ostrel會員館", (b.w - 3) / 2, 4, 22, 14, kPaleGold);
    return c;
}

Canvas ExplainPage() {
    const Box& b = shop::kExplainPage;
    Canvas c = Plate(b.w, b.h, 18, 0.98f);
    c.Text("職位說明", 36, 26, 28, kShadow, 0.6f);
    c.Text("職位說明", 35, 25, 28, kGold);
    c.FillRect(36, 64, b.w - 80, 2, kGold, 0.7f);
    const char* const lines[] = {
        "銅卡、銀卡、金卡會員在館內享有專屬頭銜與禮遇，",
        "職位越高，禮遇越多。",
        "",
        "租期分為月租（31 天）與季租（93 天）。",
        "續租同一職位時，天數接在原有天數之後。",
        "",
        "改租較高的職位時，原職位剩餘的天數依原租金",
        "折算成金幣，自新職位的租金中扣除。",
        "",
        "特價期間，租金依標示的折扣計算。",
        "職位只能升級，無法改租較低的職位。",
    };
    // Text lines advance 28 pixels and empty lines only 14, so the blank entries act as
    // half-height gaps between paragraphs.
    int y = 86;
    for (const char* line : lines) {
        if (*line) c.Text(line, 48, y, 18, kCream);
        y += *line ? 28 : 14;
    }
    for (int caste = 1; caste <= 3; ++caste) {
        // Castes 1 to 3 stand 190 pixels apart at x 96, 286 and 476, 62 pixels above the page's
        // bottom; each name starts 26 pixels right of its medallion's centre.
        const float cx = 96.0f + (caste - 1) * 190, cy = b.h - 62.0f;
        c.FillEllipse(cx, cy, 16, 16, kCasteColour[caste]);
        c.FillRing(cx, cy, 16, 16, 2, kPaleGold, 0.9f);
        c.Text(kCasteNames[caste], static_cast<int>(cx) + 26, static_cast<int>(cy) - 10, 20,
               kPaleGold);
    }
    return c;
}

// A choice list's panel (caste or period).
Canvas ListPanel(const Box& b) {
    return Plate(b.w, b.h, 9, 0.97f);
}

// ---- The background ----

void Panel(Canvas& c, const Box& b, float radius) {
    // Paints onto the given canvas at the box's own place: a shadow 4 right and 5 down, the
    // translucent body, a gold outline, and a faint second outline 5 pixels inside with a radius 4
    // smaller.
    c.FillRoundRect(b.x + 4, b.y + 5, b.w, b.h, radius, kShadow, 0.5f);
    GradientRoundRect(c, b.x, b.y, b.w, b.h, radius, FromHex(0x261A40), kPanel, 0.92f);
    c.StrokeRoundRect(b.x, b.y, b.w, b.h, radius, 2, kGold, 0.85f);
    c.StrokeRoundRect(b.x + 5, b.y + 5, b.w - 10, b.h - 10, radius - 4, 1, kGold, 0.25f);
}

Canvas Background() {
    using namespace shop;
    // The canvas starts fully opaque, so the Shade pass and every later layer land on an opaque
    // picture; Bmp24 keeps only its colour.
    Canvas c(kScreenW, kScreenH, kNight, 1.0f);
    // A velvet wall: a soft light from the top, a faint lattice.
    c.Shade([](int x, int y, Rgb) {
        // light falls off with distance from a point 120 pixels above the top centre, stretched
        // 620 across and 760 down: at (400, 0) it is 1.09, clamped to 1, and at (0, 600) about
        // 0.10.
        const float lx = (x - 400) / 620.0f, ly = (y + 120) / 760.0f;
        const float light = std::clamp(1.25f - std::sqrt(lx * lx + ly * ly), 0.0f, 1.0f);
        // u and v mark diagonal lines every 48 pixels in both directions; adding 4800, a multiple
        // of 48, keeps x - y + 4800 positive on every screen pixel without moving the lines.
        const int u = (x + y) % 48, v = (x - y + 4800) % 48;
        const float lattice = (u == 0 || v == 0) ? 1.10f : 1.0f;
        const float grain = 1.0f + 0.03f * Grain(x, y, 0x5409);
        // The base runs from kNight where light is 0 to kDusk where it is 1; lattice lines are
        // lifted 10 percent, and grain scales by 3 percent of Grain's value.
        const Rgb base = Mix(kNight, kDusk, light);
        return Rgb{base.r * lattice * grain, base.g * lattice * grain, base.b * lattice * grain};
    });

    // The title and the summary line.
    c.Text("Ostrel會員館", 30, 18, 38, kShadow, 0.7f);
    c.Text("Ostrel會員館", 28, 16, 38, kGold);
    c.Text("職位租用", 32, 60, 18, kPaleGold, 0.9f);
    c.FillRect(28, 84, 744, 2, kGold, 0.6f);
    c.Text("會員", 30, kSummaryTop + 1, 16, kMuted);
    c.Text("目前職位", 278, kSummaryTop + 1, 16, kMuted);
    c.Text("金幣", 552, kSummaryTop + 1, 16, kMuted);

    // The caste table.
    Panel(c, kTable, 12);
    // The first item column's right edge, 340; the heads are right-aligned to it and to the edges
    // 101 and 202 pixels further on, the cell step the shop uses.
    const int right0 = kFirstCell.x + kFirstCell.w;
    const char* const heads[3] = {"月租", "季租", "剩餘天數"};
    c.Text("職位價目", 28, kTableTitleTop, 16, kPaleGold);
    c.Text("職位", 40, kTableHeaderTop, 15, kMuted);
    for (int col = 0; col < 3; ++col) {
        const int w = c.TextWidth(heads[col], 15);
        c.Text(heads[col], right0 + col * kCellStep - w, kTableHeaderTop, 15, kMuted);
    }
    for (int row = 0; row < 4; ++row) {
        // A separator above every row, the rows of castes a shade lighter.
        const int top = row == 0 ? kRowZeroShown : kRowTop[row];
        c.FillRect(kTable.x + 10, top - 2, kTable.w - 20, 1, kGold, 0.55f);
        // The tint grows with the row, 0.025, 0.05 and 0.075 for rows 1 to 3, and row 0 gets none.
        if (row > 0)
            c.FillRect(kTable.x + 6, top, kTable.w - 12, kRowBottom[row] - top, FromHex(0xFFFFFF),
                       0.025f * row);
        // The dot is centred on the middle of the row's cell text: the cell's y plus half of
        // kCellFont.
        const float cy = kCellRowY[row] + kCellFont / 2.0f;
        c.FillEllipse(46, cy, 9, 9, kCasteColour[row]);
        c.FillRing(46, cy, 9, 9, 1.5f, kPaleGold, 0.8f);
        c.Text(kCasteNames[row], 62, kCellRowY[row] - 1, kCasteNameFont,
               row == 0 ? kMuted : kCream);
    }
    const char* const perks[4][2] = {{"", ""},
                                     {"館內專屬銅卡頭銜", ""},
                                     {"專屬銀卡頭銜與座位標示", "聊天時名稱以銀色顯示"},
                                     {"金卡頭銜、座位標示與入場特效", ""}};
    // Perk lines start 19 pixels below the row's cell line and stand 17 apart; empty strings are
    // skipped, and row 0 is not visited.
    for (int row = 1; row < 4; ++row)
        for (int line = 0; line < 2; ++line)
            if (*perks[row][line])
                c.Text(perks[row][line], 62, kCellRowY[row] + 19 + line * 17, 13, kMuted);

    // The settings column.
    Panel(c, kSettings, 12);
    c.Text("租用設定", kSettings.x + 14, kTableTitleTop, 16, kPaleGold);
    // Faint outlines mark the places where the caste and period badges are shown.
    for (const Box& slot : {kCasteLabel, kPeriodLabel})
        c.StrokeRoundRect(slot.x, slot.y, slot.w, slot.h, slot.h / 2.0f, 1, kGold, 0.35f);
    c.TextCentred("先選職位與租期，", kSettings.CentreX(), 336, 13, kMuted);
    c.TextCentred("再按「購買」。", kSettings.CentreX(), 354, 13, kMuted);

    // The cost.
    Panel(c, kCostBox, 12);
    c.Text("應付金幣", 30, kCost.y, 18, kPaleGold);
    c.Text("購買後立即生效，租金自您的金幣扣除。", 30, kCostBox.y + kCostBox.h - 28, 13, kMuted);

    c.Text("Ostrel會員館 － 21rada", 30, kScreenH - 28, 13, kMuted, 0.8f);
    return c;
}

std::vector<std::uint8_t> Bmp24(const Canvas& c) {
    // One 0xRRGGBB word per pixel, row by row from the top, as BmpEncode24 is handed them; alpha
    // is dropped.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.Width()) * c.Height());
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const Rgb p = c.Colour(x, y);
            auto ch = [](float v) {
                // Channels are clamped to 0..1 and rounded, so 0.5 becomes 128 and anything above
                // 1 becomes 255.
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            pixels[static_cast<std::size_t>(y) * c.Width() + x] =
                ch(p.r) << 16 | ch(p.g) << 8 | ch(p.b);
        }
    return BmpEncode24(c.Width(), c.Height(), pixels.data());
}

// ---- The files ----

std::string DialogIni(Files& f) {
    using namespace shop;
    // Each element's pictures are painted and added to f while its line is built, so the names in
    // every line match files in f.
    std::string s;
    auto line = [&](const char* key, const std::string& value) {
        s += std::string(key) + "=" + value + "\n";
    };
    // A button line holds the two picture names, the box, and a frame height equal to the box
    // height, the height of each of the four frames Button stacks.
    auto button = [&](const std::string& pair, const Box& b) {
        return pair + RectOf(b) + " " + std::to_string(b.h);
    };

    s += "; The member shop's dialog: every element's pictures, place and texts.\n";
    s += "; button: picture alpha x y w h frame-height; picture: picture alpha x y w h;\n";
    s += "; text: text font-width font-height x y w h red green blue key-red key-green key-blue\n";
    // substr drops the leading space Ints writes, since nothing precedes these numbers: the value
    // is 0 0 0 0 800 600.
    line("dlg", Ints({0, 0, 0, 0, kScreenW, kScreenH}).substr(1));
    line("btnleave", button(f.Pair("leave", CloseButton(kLeave)), kLeave));
    line("btnupgrade", button(f.Pair("buy", TextButton(kBuy, Style::Crimson, "購買", 22)), kBuy));
    line("btnCasteChocice",
         button(f.Pair("caste_choice", ChoiceButton(kCasteChoice, "選擇職位")), kCasteChoice));
    // Lists start with their count, then one entry per item, each its picture pair and its box;
    // the caste panels have three, two and one slot in that order.
    std::string panels = "3";
    for (int i = 0; i < 3; ++i)
        panels.append(1, ' ')
            .append(f.Pair("caste_panel" + std::to_string(i), ListPanel(kCastePanel[i])))
            .append(RectOf(kCastePanel[i]));
    line("SprCasteChoicePanel", panels);
    // One badge per caste 1 to 3, all at the same kCasteLabel box; entry k - 1 belongs to caste k.
    std::string labels = "3";
    for (int caste = 1; caste <= 3; ++caste)
        labels.append(1, ' ')
            .append(f.Pair("caste_label" + std::to_string(caste),
                           Badge(kCasteLabel, kCasteColour[caste], kCasteNames[caste])))
            .append(RectOf(kCasteLabel));
    line("ImgCasteLabelArray", labels);
    std::string casteButtons = "3";
    // Slot i holds the button of caste i + 1, so the three buttons list castes 1 to 3 from top to
    // bottom.
    for (int i = 0; i < 3; ++i)
        casteButtons.append(1, ' ').append(button(
            f.Pair("caste_button" + std::to_string(i + 1), CasteButton(kCasteButton[i], i + 1)),
            kCasteButton[i]));
    line("btnCasteChoiceArray", casteButtons);
    line("btnRateChocice",
         button(f.Pair("period_choice", ChoiceButton(kPeriodChoice, "選擇租期")), kPeriodChoice));
    line("ImgRatechoicePanel",
         f.Pair("period_panel", ListPanel(kPeriodPanel)) + RectOf(kPeriodPanel));
    // The month and season badges share kPeriodLabel, as the caste badges share theirs.
    line("ImgRateMonthLabel",
         f.Pair("month_label", Badge(kPeriodLabel, FromHex(0x7AB8E0), "月租")) +
             RectOf(kPeriodLabel));
    line("ImgRateSeasonLabel",
         f.Pair("season_label", Badge(kPeriodLabel, FromHex(0x8AD0A0), "季租")) +
             RectOf(kPeriodLabel));
    line("btnRateMonthChoice",
         button(f.Pair("month_button", TextButton(kMonthButton, Style::Navy, "月租 31天", 15)),
                kMonthButton));
    line("btnRateSeasonChoice",
         button(f.Pair("season_button", TextButton(kSeasonButton, Style::Navy, "季租 93天", 15)),
                kSeasonButton));
    const char* const summaryKeys[3] = {"lblupgrade", "lblupgrade2", "lblupgrade3"};
    const char* const summaryTexts[3] = {"連線中...", "-", "-"};
    // The three summary texts go to kSummary's three boxes in order: the first with its waiting
    // text, the others with a dash.
    for (int i = 0; i < 3; ++i)
        line(summaryKeys[i], TextLine(summaryTexts[i], kSummaryFont, kSummary[i]));
    line("lblbosssignupperiod", TextLine("-", 14, kPeriodTexts[0]));
    line("lblbossusingperiod", TextLine("-", 14, kPeriodTexts[1]));
    // This text's first entry is the item file's name, then a dash, then the group for the first
    // cell.
    line("lblBuyItem", TextLine(Path("shopitem.txt") + " -", kCellFont, kFirstCell));
    std::string highlights = "4";
    for (int row = 0; row < 4; ++row) {
        // Each highlight's box spans its whole row from kRowTop to kRowBottom; row 0 is 52 pixels
        // high but shows only below y 173, so its shownTop is 24, while the other rows show in
        // full.
        const Box b{kHighlightX, kRowTop[row], kHighlightW, kRowBottom[row] - kRowTop[row]};
        const int shownTop = row == 0 ? kRowZeroShown - kRowTop[0] : 0;
        highlights.append(1, ' ')
            .append(f.Pair("highlight" + std::to_string(row), Highlight(b.w, b.h, shownTop)))
            .append(RectOf(b));
    }
    line("lblHighlight", highlights);
    line("imgconfirm", f.Pair("confirm", ConfirmBox()) + RectOf(kConfirm));
    line("btnconfirmyes",
         button(f.Pair("confirm_yes", TextButton(kConfirmYes, Style::Crimson, "確定", 18)),
                kConfirmYes));
    line("btnconfirmno",
         button(f.Pair("confirm_no", TextButton(kConfirmNo, Style::Plum, "取消", 18)), kConfirmNo));
    line("lblconfirmbuy", TextLine("-", kConfirmFont, kConfirmText));
    line("btnbuyok",
         button(f.Pair("message_ok", TextButton(kMessageOk, Style::Crimson, "確定", 18)),
                kMessageOk));
    line("lblCost", TextLine("-", kCostFont, kCost));
    line("explain_open",
         button(f.Pair("explain_open", TextButton(kExplainOpen, Style::Navy, "職位說明", 18)),
                kExplainOpen));
    line("explain_back", f.Pair("explain_page", ExplainPage()) + RectOf(kExplainPage));
    line("explain_close",
         button(f.Pair("explain_close", CloseButton(kExplainClose)), kExplainClose));
    return s;
}

std::vector<File> ShopFileSet() {
    // DialogIni runs before Text stores its result, so the picture pairs it adds come ahead of
    // dlgshop.ini in the list.
    Files f;
    f.Text("dlgshop.ini", DialogIni(f));
    std::string items;
    // The item file holds one caste name per line, castes 0 to 3, then both extra words on a fifth
    // line.
    for (const char* name : kCasteNames)
        items += std::string(name) + "\n";
    items += std::string(kItemExtra[0]) + " " + kItemExtra[1] + "\n";
    f.Text("shopitem.txt", items);
    f.Text("poolfmt.ini",
           "; Money texts: the column format, the unit words of the columns above the lowest, the\n"
           "; group separator, the column left out while nothing lower is written, the name.\n"
           "fmtmoneycolumnc_s=%s\n"
           "strmoneyunitcs=萬 億 兆 京\n"
           "strmoneyunite=,\n"
           "strmoneycolumnskipc=0000\n"
           "strmoneyname=金幣\n");
    // The background is written as one 24-bit picture with no alpha partner, and the ini written
    // here does not name it.
    f.Raw("dlgshop_bg.bmp", Bmp24(Background()));
    return f.All();
}

}  // namespace

bool WriteShopResources(const std::string& shopFolder) {
    // create_directories reports through ec and its result is not checked; a folder that could not
    // be made shows up as the first failed write.
    const fs::path folder = fs::path(shopFolder) / kFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Files are written in list order; at the first failure the function prints the path and
    // returns false, and files already written stay in place.
    for (const File& file : ShopFileSet()) {
        const fs::path path = folder / file.name;
        if (!plat::WriteFileAtomic(path.string(),
                                   std::string(file.bytes.begin(), file.bytes.end()))) {
            std::fprintf(stderr, "mkres: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace mkres

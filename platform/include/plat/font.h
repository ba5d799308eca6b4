// Fonts and text output onto 16-bit X1R5G5B5 surfaces, in place of GDI fonts, TextOut,
// GetTextExtentPoint32 and DrawText. Texts are CP950 bytes; a byte of 0x81 or more and the
// byte after it form one character (a lead byte at the very end counts alone).
//
// A positive height is the cell height in pixels (ascent + descent, as a positive GDI lfHeight);
// glyphs are 1-bit, so a glyph pixel is exactly the text colour and keyed text has no fringes.
// The real backend uses FreeType through fontconfig; "新細明體" and its relatives map to
// AR PL UMing TW. Tests install the fixed-cell backend, whose metrics are simple and exact.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plat {

// A 16-bit pixel buffer; pitch counts pixels. Drawing is clipped to width x height.
struct Surface16 {
    std::uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

struct FontSpec {
    std::string face;  // CP950 face name; empty for the default face
    int height = 0;    // > 0: cell height; < 0: em height; 0: 16
    int width = 0;     // average width of a half-width character; 0: natural
    int weight = 0;    // accepted for completeness; glyphs are drawn at normal weight
};

class Font {
public:
    virtual ~Font() = default;
    // The height every measured text has, and the baseline's distance from the cell's top.
    virtual int CellHeight() const = 0;
    virtual int Ascent() const = 0;
    // Advance of one character in pixels (code point; control characters advance 0).
    virtual int Advance(char32_t c) = 0;
    // Sets the glyph's pixels to colour, the cell's top-left at (x, y); clipped to the surface.
    virtual void DrawGlyph(char32_t c, int x, int y, const Surface16& surface,
                           std::uint16_t colour) = 0;
    // The family actually used (UTF-8), for traces and tests.
    virtual std::string FamilyName() const = 0;
};

class FontBackend {
public:
    virtual ~FontBackend() = default;
    // Never null: a backend that finds no face at all falls back to fixed cells.
    virtual std::unique_ptr<Font> Open(const FontSpec& wanted) = 0;
};

// FreeType + fontconfig.
FontBackend& RealFontBackend();
// Half-width characters advance height / 2, two-byte characters height; a glyph is a filled
// box one pixel inside its cell (blanks draw nothing). For deterministic tests.
FontBackend& FixedCellFontBackend();
// The backend CreateFont uses; the real one unless a test chose another.
void UseFontBackend(FontBackend& backend);
std::unique_ptr<Font> CreateFont(const FontSpec& wanted);

// Sets the real backend up (the font configuration, its cache, the first Chinese face) on a
// helper thread while the program goes on with its own start-up; a font opened before that is
// done waits for it. Without one the first font opened does the set-up itself. The destructor
// waits for the helper.
class FontPreparation {
public:
    FontPreparation();
    ~FontPreparation();
    FontPreparation(const FontPreparation&) = delete;
    FontPreparation& operator=(const FontPreparation&) = delete;

private:
    std::thread helper_;
};

// One CP950 character decoded: its byte length and code point ('?' for an invalid pair).
struct Big5Char {
    std::size_t length;
    char32_t code;
};
Big5Char DecodeBig5At(std::string_view text, std::size_t i);

// GetTextExtentPoint32 with SetTextCharacterExtra(extra): cx = sum of (advance + extra) over
// the characters, cy = the cell height whatever the text.
struct TextExtent {
    int cx = 0;
    int cy = 0;
};
TextExtent MeasureText(Font& font, std::string_view text, int extra);

// TextOut in transparent mode: the first cell's top-left at (x, y); nothing else is touched.
void DrawTextLine(Font& font, std::string_view text, int x, int y, int extra,
                  const Surface16& surface, std::uint16_t colour);

// Word wrap: lines end at '\n', "\r\n" or '\r'; a line longer than width breaks at its last
// blank (the blanks at the break belong to neither line) or between two-byte characters; a
// run with no such place breaks at a character boundary. Every line holds at least one
// character. Offsets and lengths are in bytes of text.
struct TextLine {
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::vector<TextLine> WrapText(Font& font, std::string_view text, int width, int extra);

// DrawText format flags (their GDI values).
enum : unsigned {
    kDtLeft = 0x0,
    kDtCenter = 0x1,
    kDtRight = 0x2,
    kDtVCenter = 0x4,
    kDtBottom = 0x8,
    kDtWordBreak = 0x10,
    kDtSingleLine = 0x20,
    kDtNoClip = 0x100,
    kDtCalcRect = 0x400,
};

struct TextRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// DrawText: lines (wrapped with kDtWordBreak, else only at line ends; none with
// kDtSingleLine) at cell-height spacing from rect.top, aligned in the rectangle; clipped to it
// unless kDtNoClip. kDtVCenter and kDtBottom apply to single lines. kDtCalcRect draws nothing.
// Returns the height of the text drawn.
int DrawTextBox(Font& font, std::string_view text, const TextRect& rect, unsigned format, int extra,
                const Surface16& surface, std::uint16_t colour);

}  // namespace plat

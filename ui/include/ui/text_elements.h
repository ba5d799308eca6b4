// Text: pictures rendered once per change from CP950 text (TextImage one line,
// WrappedTextImage word-wrapped in a rectangle), and the elements that show them: Label (one
// aligned line), TextBox (several lines, breaks inserted for its width, two-byte characters kept
// whole) and LineList (the scrolling coloured lines of the chat and message board).
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "plat/font.h"
#include "ui/element.h"

// The face every text element asks for.
extern const char* const kDefaultFace;

// Windows RGB (red in the low byte) to the screen's 5-5-5.
std::uint16_t ColourFromRgb(std::uint32_t rgb);

class TextImage : public Image {
public:
    TextImage();

    // font null: the image's own font. An empty text keeps no picture and succeeds.
    bool Render(const char* text, plat::Font* font, std::uint16_t textColour,
                std::uint16_t keyColour, bool transparent, int reserved, int spacing);
    bool RenderKeepSpacing(const char* text, plat::Font* font, std::uint16_t textColour,
                           std::uint16_t keyColour, bool transparent, int reserved);
    bool SetText(const char* text);
    // Into rect with the DrawText flags.
    bool RenderInRect(const char* text, const Rect& rect, unsigned format);
    void Reset() { FreePicture(); }

    plat::Font* font = nullptr;  // the caller's, or ownFont_
    std::uint8_t transparent = 1;
    std::uint16_t textColour = 0x7FFF;
    std::uint16_t keyColour = 0;
    int spacing = 0;

protected:
    std::unique_ptr<plat::Font> ownFont_;
};

class WrappedTextImage : public TextImage {
public:
    bool Render(const char* text, const Rect* rect, plat::Font* font, std::uint16_t textColour,
                std::uint16_t keyColour, bool transparent, int reserved, int spacing);
    bool SetText(const char* text);

    Rect wrapRect;
};

class Label : public Element {
public:
    Label();

    bool Create(int id, const Rect* rect, const Point* origin, const Rect* srcRect,
                const char* text, std::uint32_t colourRGB, std::uint32_t keyRGB, int fontHeight,
                int fontWidth, bool transparent, bool visible, int spacing);
    void SetText(const char* text);
    // The shop's form: the font is made again with these sizes and weight first.
    void SetText(const char* text, std::uint32_t colourRGB, std::uint32_t keyRGB, int fontWidth,
                 int fontHeight, int weight);
    void SetNumber(int n);
    void SetAlign(int a);
    void SetSpacing(int s);
    int TextWidth() const { return textImage ? textImage->Width() : 0; }

    void UpdatePosition() override;
    bool Draw(const DrawTarget& target) override;
    Element* HitTest(int x, int y) override;

    std::unique_ptr<TextImage> textImage;
    std::unique_ptr<plat::Font> font;
    std::string text = " ";
    std::string face = kDefaultFace;
    int fontWidth = 0;
    int fontHeight = 12;
    std::uint16_t colour = 0x7FFF;
    std::uint16_t key = 0;
    int spacing = 0;
    int align = 0;  // 0 left, 1 right, 2 centre
    unsigned format = 0;

private:
    void Render();
    int alignOffset_ = 0;
};

class TextBox : public Element {
public:
    TextBox();

    bool Create(int id, const Rect* rect, const Point* origin, const Rect* srcRect,
                const char* text, std::uint32_t colourRGB, std::uint32_t keyRGB, int fontHeight,
                int fontWidth, bool transparent, bool visible);
    void SetText(const char* text);
    // SetText with keepLength bytes from keepFrom kept on one line (a name in a sentence): a
    // line that would break inside them ends before them instead, unless they are wider than
    // the box.
    void SetText(const char* text, std::size_t keepFrom, std::size_t keepLength);
    // The longer form: the font is made again first.
    void SetText(const char* text, std::uint32_t colourRGB, std::uint32_t keyRGB, int fontWidth,
                 int fontHeight, int weight);

    void UpdatePosition() override;
    bool Draw(const DrawTarget& target) override;

    // The text with the blanks inserted where lines break (a line end before a kept run).
    std::string text;
    std::unique_ptr<WrappedTextImage> wrapped;
    std::unique_ptr<plat::Font> font;
    std::string face = kDefaultFace;
    int fontWidth = 0;
    int fontHeight = 14;
    std::uint16_t colour = 0x7FFF;
    std::uint16_t key = 0;
    int boxWidth = 0;

private:
    // Breaks text for a line of limit pixels; first: the rule of the first text (a one-byte
    // character breaks when the width reaches the limit, not only when it passes it). The kept
    // run as SetText says.
    std::string Break(const char* source, int limit, bool first, std::size_t keepFrom = 0,
                      std::size_t keepLength = 0) const;
};

class LineList : public Element {
public:
    static constexpr std::size_t kMaxLines = 256;
    static constexpr int kLineSpacing = 2;

    struct Line {
        std::string text;
        std::string face;
        std::uint16_t colour = 0;
        std::uint16_t key = 0;
        std::uint8_t transparent = 1;
        int fontWidth = 0;
        int fontHeight = 0;
    };

    LineList();

    bool Create(int id, const Rect* rect, const Point* origin, std::uint32_t colourRGB,
                std::uint32_t keyRGB, bool transparent = true, bool visible = true);
    // index -1 appends (dropping the oldest line when full); an index inside the list inserts
    // there; past the end appends. Returns the line count after an append, else the index.
    int AddLine(int index, const char* text, std::uint32_t colourRGB);
    // The same with the arguments in the order the later widgets give them.
    int AddLine(const char* text, std::uint32_t colourRGB, int index) {
        return AddLine(index, text, colourRGB);
    }
    void ScrollToEnd();
    void Refresh();
    int LineHeight();
    int LineCount() const { return static_cast<int>(lines.size()); }

    void UpdatePosition() override;
    bool Draw(const DrawTarget& target) override;

    std::unique_ptr<plat::Font> font;
    std::string face = kDefaultFace;
    int fontWidth = 0;
    int fontHeight = 12;
    std::uint16_t colour = 0x7FFF;
    std::uint16_t key = 0;
    int lineHeight = 0;
    int rows = 0;
    std::vector<std::unique_ptr<TextImage>> rowImages;
    std::deque<Line> lines;
    int first = 0;  // the line shown in row 0
};

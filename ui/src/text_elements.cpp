/*
 * Builds the UI's text widgets on 16-bit text pictures. TextImage renders a single line or a
 * formatted rectangle, and WrappedTextImage wraps text in a rectangle; each keeps its font,
 * colours and spacing so SetText can render again in the same style. Label, TextBox and LineList
 * own their fonts and one or more of these images, which they render again when their text
 * changes. UpdatePosition sets the visible source area and Draw blits the pictures. Colours given
 * as RGB values are turned into the 5-5-5 form by ColourFromRgb.
 */
#include "ui/text_elements.h"

#include <algorithm>
#include <cstdio>

#include "picture/pic16.h"
#include "picture/text.h"
#include "plat/codec.h"

const char* const kDefaultFace = "新細明體";

std::uint16_t ColourFromRgb(std::uint32_t rgb) {
    return ColorRefTo555_(rgb);
}

namespace {

std::unique_ptr<plat::Font> MakeFont(const std::string& face, int height, int width, int weight) {
    return plat::CreateFont(plat::FontSpec{face, height, width, weight});
}

PicRect ToPicRect(const Rect& r) {
    return PicRect{r.left, r.top, r.right, r.bottom};
}

// The first steps of the longer SetText forms of Label and TextBox: the colours, then the font
// made again with the new sizes and weight.
template <typename TextElement>
void Restyle(TextElement& e, std::uint32_t colourRGB, std::uint32_t keyRGB, int fw, int fh,
             int weight) {
    e.colour = ColourFromRgb(colourRGB);
    e.key = ColourFromRgb(keyRGB);
    e.fontWidth = fw;
    e.fontHeight = fh;
    // The font is rebuilt from the element's face, with height passed before width as MakeFont
    // expects.
    e.font = MakeFont(e.face, fh, fw, weight);
}

// Takes a text picture (5-5-5 already: never converted again).
bool Take(Image& image, SPic16_* pic) {
    if (!pic) return false;
    return image.TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), -1, 0);
}

}  // namespace

// ---- TextImage ----

TextImage::TextImage() : ownFont_(MakeFont("", 14, 0, 0)) {
    // font starts as the image's own default, kept alive by ownFont_, and is replaced by any font
    // passed to Render.
    font = ownFont_.get();
}

bool TextImage::Render(const char* text, plat::Font* f, std::uint16_t tc, std::uint16_t kc,
                       bool keyed, int, int extra) {
    // The old picture goes first, so an empty or null text leaves no picture yet still counts as
    // success.
    FreePicture();
    if (f) font = f;
    textColour = tc;
    keyColour = kc;
    transparent = keyed ? 1 : 0;
    spacing = extra;
    if (!text || !*text) return true;
    return Take(*this, PicText_(text, font, textColour, keyColour, transparent, spacing));
}

bool TextImage::RenderKeepSpacing(const char* text, plat::Font* f, std::uint16_t tc,
                                  std::uint16_t kc, bool keyed, int reserved) {
    // Keeps the spacing from the last render, so callers can change style without resetting it.
    return Render(text, f, tc, kc, keyed, reserved, spacing);
}

bool TextImage::SetText(const char* text) {
    return Render(text, nullptr, textColour, keyColour, transparent, 0, spacing);
}

bool TextImage::RenderInRect(const char* text, const Rect& rect, unsigned format) {
    // The format goes to the rectangle renderer unchanged; font, colours and spacing are those of
    // the last Render.
    FreePicture();
    if (!text || !*text) return true;
    return Take(*this, PicTextBoxEx_(text, ToPicRect(rect), font, textColour, keyColour, format,
                                     transparent, spacing));
}

// ---- WrappedTextImage ----

bool WrappedTextImage::Render(const char* text, const Rect* rect, plat::Font* f, std::uint16_t tc,
                              std::uint16_t kc, bool keyed, int, int extra) {
    FreePicture();
    if (f) font = f;
    textColour = tc;
    keyColour = kc;
    transparent = keyed ? 1 : 0;
    spacing = extra;
    // An empty or missing rectangle fails after the style is stored, and keeps the previous
    // wrapRect for SetText.
    if (!rect || rect->IsEmpty()) return false;
    wrapRect = *rect;
    if (!text || !*text) return true;
    return Take(*this, PicTextBox_(text, ToPicRect(wrapRect), font, textColour, keyColour,
                                   transparent, spacing));
}

bool WrappedTextImage::SetText(const char* text) {
    return Render(text, &wrapRect, nullptr, textColour, keyColour, transparent, 0, spacing);
}

// ---- Label ----

Label::Label() : font(MakeFont(kDefaultFace, 12, 0, 400)) {
    kind = 32;
    enabled = 0;
    ownsImage = 0;
}

bool Label::Create(int newId, const Rect* r, const Point* o, const Rect* src, const char* t,
                   std::uint32_t colourRGB, std::uint32_t keyRGB, int fh, int fw, bool keyed,
                   bool show, int extra) {
    if (!t) return false;
    ownsImage = 1;
    text = t;
    textImage = std::make_unique<TextImage>();
    colour = ColourFromRgb(colourRGB);
    key = ColourFromRgb(keyRGB);
    fontHeight = fh;
    fontWidth = fw;
    spacing = extra;
    font = MakeFont(face, fontHeight, fontWidth, 0);
    if (!textImage->Render(text.c_str(), font.get(), colour, key, keyed, 0, spacing)) return false;
    // Without a rectangle or source rectangle, both default to the rendered text's size at the
    // origin.
    const Rect textRect{0, 0, textImage->Width(), textImage->Height()};
    rect = r ? *r : textRect;
    origin = o ? *o : Point{};
    srcRect = src ? *src : textRect;
    UpdatePosition();
    visible = show ? 1 : 0;
    id = newId;
    return true;
}

void Label::Render() {
    if (!textImage) textImage = std::make_unique<TextImage>();
    // Format 0 draws one line, keeping the image's spacing and key flag. Any other format lays the
    // text out in a rectangle the size of rect, using the label's font.
    if (format == 0) {
        textImage->RenderKeepSpacing(text.c_str(), font.get(), colour, key, textImage->transparent,
                                     0);
    } else {
        textImage->font = font.get();
        textImage->RenderInRect(text.c_str(), Rect{0, 0, rect.Width(), rect.Height()}, format);
    }
}

void Label::SetText(const char* t) {
    // A null text becomes empty, which leaves the image with no picture.
    text = t ? t : "";
    Render();
    UpdatePosition();
}

void Label::SetText(const char* t, std::uint32_t colourRGB, std::uint32_t keyRGB, int fw, int fh,
                    int weight) {
    Restyle(*this, colourRGB, keyRGB, fw, fh, weight);
    SetText(t);
}

void Label::SetNumber(int n) {
    char buffer[16];
    // 16 bytes hold any int in decimal with sign and terminator; "-2147483648" takes 12.
    std::snprintf(buffer, sizeof buffer, "%d", n);
    const unsigned saved = format;
    format = 0;  // a number is always one line
    SetText(buffer);
    format = saved;
}

void Label::SetAlign(int a) {
    // Values outside 0..2 keep the old alignment, but the position is still recomputed.
    if (a >= 0 && a <= 2) align = a;
    UpdatePosition();
}

void Label::SetSpacing(int s) {
    spacing = s;
    if (textImage) textImage->spacing = s;
    Render();
    UpdatePosition();
}

// Align 1 pushes narrower text to the right edge and 2 centres it: with rect width 100 and text
// width 60 the offset is 40 or 20. Text as wide as the rectangle or wider gets offset 0 and is cut
// on the right.
void Label::UpdatePosition() {
    const int textW = TextWidth();
    const int textH = textImage ? textImage->Height() : 0;
    const int rectW = rect.Width(), rectH = rect.Height();
    alignOffset_ = 0;
    if (textW < rectW) {
        if (align == 1) alignOffset_ = rectW - textW;
        if (align == 2) alignOffset_ = (rectW - textW) / 2;
    }
    PlaceOnScreen(alignOffset_, 0);
    // The text is shown from its left edge, cut to the rectangle whatever the alignment.
    srcX = 0;
    srcY = 0;
    srcW = ToCoord(std::min(textW, rectW));
    srcH = ToCoord(std::min(textH, rectH));
}

bool Label::Draw(const DrawTarget& target) {
    if (!target.pixels || target.pitchBytes <= 0) return false;
    if (textImage && textImage->Picture())
        Blit(target, textImage.get(), screenX, screenY, srcX, srcY, srcW, srcH);
    return true;
}

Element* Label::HitTest(int x, int y) {
    // Removes the alignment offset passed to PlaceOnScreen before testing the point against width
    // and height.
    const int left = screenX - alignOffset_;
    return left <= x && x <= left + width && screenY <= y && y <= screenY + height ? this : nullptr;
}

// ---- TextBox ----

TextBox::TextBox() : font(MakeFont(kDefaultFace, 14, 0, 400)) {
    kind = 32;
    enabled = 0;
    ownsImage = 0;
}

std::string TextBox::Break(const char* source, int limit, bool first, std::size_t keepFrom,
                           std::size_t keepLength) const {
    std::string out, line;
    if (!source) return out;
    const std::string_view s(source);
    // keepEnd is clamped to the text: size 10, keepFrom 8 and keepLength 5 give 10, while a
    // keepFrom past the end gives an empty run.
    const std::size_t keepEnd =
        keepFrom + std::min(keepLength, s.size() - std::min(keepFrom, s.size()));
    // A kept run that would not fit on a line of its own breaks like any other text.
    const bool keepable =
        keepEnd > keepFrom &&
        plat::MeasureText(*font, s.substr(keepFrom, keepEnd - keepFrom), 0).cx <= limit;
    bool keepStarted = false;  // the run begins on a character of the text
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (i == keepFrom) keepStarted = true;
        // A byte of 0x80 or more starts a two-byte character; a lone one at the end is one.
        const bool two = static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size();
        const std::size_t n = two ? 2 : 1;
        const int width = plat::MeasureText(*font, line, 0).cx;
        const int need = width + (two ? 16 : 8);
        const bool full = (first && !two) ? need >= limit : need > limit;
        if (full && !line.empty()) {
            // Applies only when the run has begun, this line started before it and the break falls
            // inside it. The part before the run is emitted and the run starts the next line.
            if (keepable && keepStarted && lineStart < keepFrom && i < keepEnd) {
                // A line end, not a blank: the word wrap would break between two-byte
                // characters of the run again.
                out.append(line, 0, keepFrom - lineStart).push_back('\n');
                line.erase(0, keepFrom - lineStart);
                lineStart = keepFrom;
            } else {
                line += ' ';
                out += line;
                line.clear();
                lineStart = i;
            }
        }
        line.append(s.substr(i, n));
        i += n;
    }
    // The tail gets the same closing blank as every other line.
    if (!line.empty()) {
        line += ' ';
        out += line;
    }
    return out;
}

bool TextBox::Create(int newId, const Rect* r, const Point* o, const Rect* src, const char* t,
                     std::uint32_t colourRGB, std::uint32_t keyRGB, int fh, int fw, bool keyed,
                     bool show) {
    // A rectangle is required; its width becomes boxWidth, the limit for every later SetText.
    if (!t || !r) return false;
    wrapped = std::make_unique<WrappedTextImage>();
    colour = ColourFromRgb(colourRGB);
    key = ColourFromRgb(keyRGB);
    fontHeight = fh;
    fontWidth = fw;
    font = MakeFont(face, fontHeight, 0, 400);
    rect = *r;
    boxWidth = r->Width();
    srcRect = src ? *src : Rect{0, 0, r->Width(), r->Height()};
    // The first text is broken for the source rectangle, the later ones for the box.
    text = Break(t, srcRect.Width(), true);
    wrapped->Render(text.c_str(), &srcRect, font.get(), colour, key, keyed, 0, 0);
    origin = o ? *o : Point{};
    UpdatePosition();
    visible = show ? 1 : 0;
    id = newId;
    return true;
}

void TextBox::SetText(const char* t) {
    SetText(t, 0, 0);
}

void TextBox::SetText(const char* t, std::size_t keepFrom, std::size_t keepLength) {
    // Before Create there is no image, so SetText does nothing.
    if (!wrapped) return;
    text = Break(t, boxWidth, false, keepFrom, keepLength);
    // The wrapped image takes the current font, which Restyle may have replaced.
    wrapped->font = font.get();
    wrapped->SetText(text.c_str());
    UpdatePosition();
}

void TextBox::SetText(const char* t, std::uint32_t colourRGB, std::uint32_t keyRGB, int fw, int fh,
                      int weight) {
    Restyle(*this, colourRGB, keyRGB, fw, fh, weight);
    if (wrapped) {
        // The wrapped image renders with its own stored colours, so the new ones are copied in
        // before SetText.
        wrapped->textColour = colour;
        wrapped->keyColour = key;
    }
    SetText(t);
}

void TextBox::UpdatePosition() {
    PlaceOnScreen();
    srcX = 0;
    srcY = 0;
    // The source area is the whole wrapped picture, or empty without an image.
    srcW = ToCoord(wrapped ? wrapped->Width() : 0);
    srcH = ToCoord(wrapped ? wrapped->Height() : 0);
}

bool TextBox::Draw(const DrawTarget& target) {
    if (!target.pixels || target.pitchBytes <= 0) return false;
    if (wrapped && wrapped->Picture())
        Blit(target, wrapped.get(), screenX, screenY, srcX, srcY, srcW, srcH);
    return true;
}

// ---- LineList ----

LineList::LineList() : font(MakeFont(kDefaultFace, 12, 0, 400)) {
    kind = 32;
    enabled = 0;
    preciseHit = 0;
    ownsImage = 0;
}

int LineList::LineHeight() {
    // The font is made on first use when absent.
    if (!font) font = MakeFont(face, fontHeight, fontWidth, 400);
    // A row's height is the measured height of a fixed two-character sample plus kLineSpacing.
    return plat::MeasureText(*font, "測試", 0).cy + kLineSpacing;
}

bool LineList::Create(int newId, const Rect* r, const Point* o, std::uint32_t colourRGB,
                      std::uint32_t keyRGB, bool, bool show) {
    if (!r) return false;
    rect = *r;
    origin = o ? *o : Point{};
    colour = ColourFromRgb(colourRGB);
    key = ColourFromRgb(keyRGB);
    lineHeight = LineHeight();
    // A list taller than the screen shows no more rows than the screen has room for.
    rows = lineHeight > 0 ? std::clamp(rect.Height(), 0, kScreenArea.Height()) / lineHeight : 0;
    rowImages.clear();
    for (int i = 0; i < rows; ++i) {
        auto row = std::make_unique<TextImage>();
        // Each row starts as a keyed blank picture; one failed render stops Create before id and
        // visibility are set.
        if (!row->Render(" ", font.get(), colour, key, true, 0, 0)) return false;
        rowImages.push_back(std::move(row));
    }
    first = 0;
    id = newId;
    UpdatePosition();
    visible = show ? 1 : 0;
    return true;
}

// An index inside the list inserts there and returns that index. Any other index appends and
// returns the new count, one past the line's index. Only a negative index drops the oldest line
// once kMaxLines is reached.
int LineList::AddLine(int index, const char* text, std::uint32_t colourRGB) {
    Line line;
    line.text = text ? text : "";
    line.face = face;
    line.colour = ColourFromRgb(colourRGB);
    line.key = ColourFromRgb(0x0000FF00);  // green
    line.transparent = 1;
    line.fontWidth = fontWidth;
    line.fontHeight = fontHeight;
    int result;
    if (index >= 0 && index < LineCount()) {
        lines.insert(lines.begin() + index, std::move(line));
        result = index;
    } else {
        if (index < 0 && lines.size() >= kMaxLines) lines.pop_front();
        lines.push_back(std::move(line));
        result = LineCount();
    }
    Refresh();
    return result;
}

void LineList::ScrollToEnd() {
    // Shows the last rows lines: 30 lines with 12 rows give first 18, and fewer lines than rows
    // give 0.
    first = LineCount() > rows ? LineCount() - rows : 0;
    Refresh();
}

void LineList::Refresh() {
    if (first < 0) first = 0;
    for (int r = 0; r < static_cast<int>(rowImages.size()); ++r) {
        TextImage& row = *rowImages[r];
        // Computed in long long so that first + r cannot overflow int.
        const long long i = static_cast<long long>(first) + r;
        if (i < LineCount()) {
            const Line& line = lines[static_cast<std::size_t>(i)];
            row.RenderKeepSpacing(line.text.c_str(), font.get(), line.colour, line.key,
                                  line.transparent, 0);
        } else {
            // Rows past the last line show a keyed blank, replacing any older text.
            row.RenderKeepSpacing(" ", font.get(), 0, 0, true, 0);
        }
    }
}

void LineList::UpdatePosition() {
    PlaceOnScreen();
}

bool LineList::Draw(const DrawTarget& target) {
    if (!target.pixels) return false;
    for (int r = 0; r < static_cast<int>(rowImages.size()); ++r) {
        const TextImage& row = *rowImages[r];
        if (row.Picture())
            Blit(target, &row, screenX,
                 SaturateInt(screenY + static_cast<long long>(lineHeight) * r), 0, 0, row.Width(),
                 row.Height());
    }
    return true;
}

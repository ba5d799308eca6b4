// The recipe every table widget is built by: its Create (ScriptWidget.h) opens its script with
// WidgetScript and moves the panel to GROUP; the widget's own Build then reads its keys in order
// and makes its elements with the Add helpers below, a short list of keys:
//
//     bool SomeDlg::Build(WidgetScript& s, const Box& group) {
//         Box box;
//         PicturePair names;
//         if (!AddPicture(*panel, s, "BACK_PIC", m_pBackImage, "BACK_IMG", m_pBack)) return false;
//         return s.Key("OK_BTN", box, names) && s.Load(m_pOkImage, names) &&
//                AddButton(*panel, m_pOkBtn, IDC_OK, box, m_pOkImage.Get());
//     }
//
// Every reading target starts at 0 or empty. A missing key, a value that is not there or not a
// number, a word longer than kMaxWord bytes, a count outside its array and a bad name template
// fail the reading (one trace line names the key); Create then returns false, and what was
// built so far stays in the widget's holders until the widget is deleted.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "picture/wad.h"
#include "ui/geometry.h"
#include "ui/owned_ptr.h"
#include "ui/script_reader.h"

class AnimaSprite;
class Button;
class Element;
class Image;
class Label;
class NumberBox;
class Panel;
class Picture;
class TextBox;

// A rectangle as scripts write it: x y w h.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    Rect ToRect() const { return Rect::FromSize(x, y, w, h); }
    Box Moved(int dx, int dy) const;
};

// Items laid out in rows of columns: item i stands on box moved by (i % columns) steps across
// and (i / columns) steps down.
struct Grid {
    explicit Grid(int columns) : columns(columns) {}
    Box Item(int i) const;

    int columns;
    Box box;
    Point step{};
};

// A colour picture and the picture of its alpha (two words).
struct PicturePair {
    std::string colour;
    std::string alpha;
};

// One item of a value that is read and not used.
struct Unused {};

// The key colour every widget picture builds its hit mask with.
inline constexpr int kWidgetMaskKey = 31;

class WidgetScript {
public:
    // The longest word a script may give (the word buffer of 128 bytes).
    static constexpr std::size_t kMaxWord = 127;
    // The engine keeps screen places in 16 bits: each number of a box or a point lies within
    // +-kMaxCoordinate, so that a widget's sums and steps on them cannot overflow.
    static constexpr int kMaxCoordinate = 32767;

    // "dir/name.ext" ("/", "//" or "\"; the extension does not matter): the archive
    // "dir/name.wad" and its entry "name.scp", else the loose script "dir/name.scp".
    bool Open(const char* path);
    // The open archive, or null when the script was loose (pictures are files then).
    WadFile* Archive() { return wad_.IsOpen() ? &wad_ : nullptr; }

    // Selects the value of key (false when it is missing), then reads values from it.
    bool Key(const char* key);
    template <typename... T>
    bool Key(const char* key, T&... values) {
        return Key(key) && Read(values...);
    }
    // Selects the value stored after the current one: the next line of a list. Past the last
    // stored line the last one is read again, and then its following words.
    void Next();
    template <typename... T>
    bool Next(T&... values) {
        Next();
        return Read(values...);
    }

    // Reads from the selected value, in order; each fails when its item is not there (and a box,
    // a point or a number of OFFSET or a key named ..._OFFSET, a pixel shift, when one of its
    // numbers lies beyond kMaxCoordinate).
    bool Read(int& value);
    bool Read(Box& box);
    bool Read(Point& point);
    bool Read(std::string& word);  // at most kMaxWord bytes
    bool Read(PicturePair& pair);
    bool Read(Unused&);
    template <typename T, typename... More>
    bool Read(T& first, More&... more) {
        return Read(first) && (Read(more) && ...);
    }
    // A word of any length when the value has one more; never a failure (target unchanged).
    void ReadOptional(std::string& word);
    // An integer in lo..hi: a count or an index that a fixed array takes.
    bool ReadCount(int& n, int lo, int hi);
    // KEY, then one line an item after it (the key's own value is not read): each item of items
    // is read from its own line.
    template <typename Items>
    bool List(const char* key, Items& items) {
        if (!Key(key)) return false;
        for (auto& item : items)
            if (!Next(item)) return false;
        return true;
    }

    // Loads a picture pair from the archive (or the two files) into holder; the holder is
    // empty when it fails.
    bool Load(OwnedPtr<Image>& holder, const PicturePair& names);
    bool Load(OwnedPtr<Image>& holder, const std::string& colour, const std::string& alpha);
    // Loads a keyed picture (its pixel (0, 0) gives the transparent colour) from the archive,
    // or the file of that name when the archive lacks it.
    bool LoadKeyed(OwnedPtr<Image>& holder, const std::string& name);
    // KEY, then a picture pair a line (the key's own value is not read), loaded into each holder.
    bool LoadList(const char* key, std::span<OwnedPtr<Image>> holders);

    // Records a failure of the selected key; always false, so "return s.Fail(...)" reads well.
    bool Fail(const char* why);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

private:
    bool ReadFailed(const char* what);
    bool ReadCoordinates(std::span<int> values);

    ScriptReader reader_;
    WadFile wad_;
    std::string key_;
    std::string error_;
    bool failed_ = false;
};

// Fills a name template taken from a script with values. The template must hold exactly
// values.size() integer conversions (%d or %i, with an optional 0 flag and a width below 10)
// and no other conversion ("%%" stands for a percent sign); false for anything else, or for a
// name longer than WidgetScript::kMaxWord bytes. Never a printf of the script's text.
bool FormatName(std::string_view pattern, std::span<const int> values, std::string& out);

// What a text box keeps of a text from outside (another player's chat or emotion text): at
// most kBoxTextBytes bytes, cut after a whole character.
inline constexpr std::size_t kBoxTextBytes = 511;
std::string CutForBox(const char* text);

// ---- Elements. Each makes the element, takes it into its holder (deleting what the holder
// had) and adds it to the panel, relative to the panel's origin; false when it cannot be made.

// GROUP: the panel moves to (x, y) and takes the rectangle (0, 0, w, h).
void MoveGroup(Panel& panel, const Box& group);
// A picture showing the whole of image (null: an empty picture, hidden, that the widget fills
// later with Picture::SetImage).
bool AddPicture(Panel& panel, OwnedPtr<Picture>& holder, const Box& box, Image* image,
                bool visible = true, int id = 0);
// The same from two keys: pictureKey gives a picture pair, loaded into image, and boxKey the box.
bool AddPicture(Panel& panel, WidgetScript& s, const char* pictureKey, OwnedPtr<Image>& image,
                const char* boxKey, OwnedPtr<Picture>& holder);
// A picture showing the part src of image (the cell of a sheet); image must be there.
bool AddPicturePart(Panel& panel, OwnedPtr<Picture>& holder, const Box& box, Image* image,
                    const Rect& src, bool visible);
// A picture that owns its own picture pair, loaded from archive (or the two files without one,
// or when the archive lacks it), shown whole in box.
bool AddOwnPicture(Panel& panel, OwnedPtr<Picture>& holder, const Box& box, WadFile* archive,
                   const PicturePair& names, bool visible = true);
// Digits from a picture of ten cells 0..9 side by side; value 0.
bool AddNumberBox(Panel& panel, OwnedPtr<NumberBox>& holder, const Box& box, Image* digits,
                  int spacing, int align, bool visible = true);
// Buttons are what the member clicks to play, open a tool or leave: one that lies wholly off
// the screen (the panel's origin plus box) is not made, and the widget fails to load.
//
// A button whose picture holds its four state frames (normal, hover, pressed, disabled)
// stacked from the top, each box.h high.
bool AddButton(Panel& panel, OwnedPtr<Button>& holder, int id, const Box& box, Image* image,
               bool visible = true);
// The same with a picture of its own: an 8-bit picture whose pixel (0, 0) gives the transparent
// colour, from archive (or the file of that name without one, or when the archive lacks it).
bool AddKeyedButton(Panel& panel, OwnedPtr<Button>& holder, int id, const Box& box,
                    WadFile* archive, const std::string& name, bool visible = true);
// The same from the script's archive, hit anywhere in its box, not only on its opaque pixels.
bool AddKeyedButton(Panel& panel, OwnedPtr<Button>& holder, int id, const Box& box,
                    WidgetScript& script, const std::string& name);
// The same from one key's line, "name x y w h".
bool AddKeyedButton(Panel& panel, OwnedPtr<Button>& holder, int id, WidgetScript& s,
                    const char* key);
// A frame strip: frames box.h high stacked from the top of image; at least one whole frame.
bool AddFrameStrip(Panel& panel, OwnedPtr<AnimaSprite>& holder, const Box& box, Image* image,
                   bool visible = true, int id = 0);
// Several lines of text wrapped in the box (font height, no character of two bytes split).
bool AddTextBox(Panel& panel, OwnedPtr<TextBox>& holder, const Box& box, std::uint32_t colourRGB,
                std::uint32_t keyRGB, int fontHeight, bool visible);
// One line of text in the box, " " to start with, transparent on its key colour.
bool AddLabel(Panel& panel, OwnedPtr<Label>& holder, const Box& box, std::uint32_t colourRGB,
              std::uint32_t keyRGB, int fontHeight);

// ---- Element lists: KEY, then a box a line (the key's own value is not read), an element made
// on each line's box into each holder in turn.

// Pictures showing the whole of image (see AddPicture).
bool AddPictureList(Panel& panel, WidgetScript& s, const char* key,
                    std::span<OwnedPtr<Picture>> holders, Image* image, bool visible = true);
// Text boxes (see AddTextBox).
bool AddTextBoxList(Panel& panel, WidgetScript& s, const char* key,
                    std::span<OwnedPtr<TextBox>> holders, std::uint32_t colourRGB,
                    std::uint32_t keyRGB, int fontHeight, bool visible);

// ---- Element grids: an element made on each item of a grid into each holder in turn.

// Buttons with ids firstId, firstId + 1, ..., hit anywhere in their boxes (see AddButton).
bool AddButtonGrid(Panel& panel, std::span<OwnedPtr<Button>> holders, int firstId, const Grid& grid,
                   Image* image);
// Labels (see AddLabel).
bool AddLabelGrid(Panel& panel, std::span<OwnedPtr<Label>> holders, const Grid& grid,
                  std::uint32_t colourRGB, std::uint32_t keyRGB, int fontHeight);

// ---- Placing elements by screen point (the card and deal animations) ----

// Moves e so that its top-left corner lies at screen point at, keeping its size; the move is
// kept in its rectangle, so a later UpdatePosition leaves it there.
void MoveElementTo(Element& e, Point at);
// Where e lies on the screen (its top-left corner).
Point ScreenPoint(const Element& e);

/*
 * Runs a widget's build script and supplies the helpers that make its elements. Open loads the
 * script, and Key selects a value and remembers its name for the error message. The Read overloads
 * take items from the selected value in order, with range checks on coordinates and word lengths.
 * The first failure sets failed_, and every later Key, Read or Load returns false without touching
 * its target. This lets a Build chain calls with && and report only the first problem. Each Add
 * helper makes a new element into its holder and attaches it to the panel.
 */
#include "WidgetScript.h"

#include "plat/codec.h"
#include "plat/trace.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/panel.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

Box Box::Moved(int dx, int dy) const {
    // The sums are done in long long and clamped by SaturateInt, so a shift near the int limits
    // cannot overflow.
    return Box{SaturateInt(static_cast<long long>(x) + dx),
               SaturateInt(static_cast<long long>(y) + dy), w, h};
}

Box Grid::Item(int i) const {
    // With 3 columns and step (40, 30), item 4 stands on box moved by (40, 30): column 1, row 1.
    return box.Moved((i % columns) * step.x, (i / columns) * step.y);
}

bool WidgetScript::Open(const char* path) {
    // key_ takes the path so that an Open failure's message names the script.
    key_ = path ? path : "";
    if (!OpenWidgetScript(path, reader_, wad_)) return Fail("the script does not load");
    return true;
}

bool WidgetScript::Key(const char* key) {
    // key_ changes even after a failure, but Fail records only the first message, so the error
    // already kept is unaffected.
    key_ = key ? key : "";
    if (failed_) return false;
    if (!reader_.Find(key)) return Fail("missing");
    return true;
}

void WidgetScript::Next() {
    reader_.NextValue();
}

bool WidgetScript::ReadFailed(const char* what) {
    return Fail(what);
}

bool WidgetScript::Read(int& value) {
    if (failed_) return false;
    int v = 0;
    if (!reader_.ReadInt(v).Good()) return ReadFailed("a number is missing");
    // OFFSET and the keys named ..._OFFSET give pixel shifts, places as a box's are.
    const std::string_view key = key_;
    // Only a key exactly "OFFSET" or ending in "_OFFSET" is range-checked here: "BTN_OFFSET" is
    // checked, "OFFSET_X" is not.
    const bool shift = key == "OFFSET" || key.ends_with("_OFFSET");
    if (shift && (v < -kMaxCoordinate || v > kMaxCoordinate))
        return ReadFailed("a position is out of range");
    value = v;
    return true;
}

bool WidgetScript::ReadCoordinates(std::span<int> values) {
    // All numbers are read before any is checked; for an _OFFSET key Read has already checked each
    // one, and for any other key the loop below does.
    for (int& v : values)
        if (!Read(v)) return false;
    for (int v : values)
        if (v < -kMaxCoordinate || v > kMaxCoordinate)
            return ReadFailed("a position is out of range");
    return true;
}

bool WidgetScript::Read(Box& box) {
    int v[4];
    if (!ReadCoordinates(v)) return false;
    // The box is assigned only after all four numbers are read and checked, so a failed read
    // leaves the caller's box as it was.
    box = Box{v[0], v[1], v[2], v[3]};
    return true;
}

bool WidgetScript::Read(Point& point) {
    int v[2];
    if (!ReadCoordinates(v)) return false;
    point = Point{v[0], v[1]};
    return true;
}

bool WidgetScript::Read(std::string& word) {
    if (failed_) return false;
    std::string w;
    if (!reader_.ReadString(w).Good()) return ReadFailed("a name is missing");
    // A word of 128 bytes or more fails: kMaxWord is 127.
    if (w.size() > kMaxWord) return ReadFailed("a name is too long");
    word = std::move(w);
    return true;
}

bool WidgetScript::Read(PicturePair& pair) {
    PicturePair p;
    // Expands through the variadic Read into two word reads, colour then alpha; pair changes only
    // if both succeed.
    if (!Read(p.colour, p.alpha)) return false;
    pair = std::move(p);
    return true;
}

bool WidgetScript::Read(Unused&) {
    if (failed_) return false;
    std::string ignored;
    // Consumes one word, so the values after it line up.
    if (!reader_.ReadString(ignored).Good()) return ReadFailed("a value is missing");
    return true;
}

void WidgetScript::ReadOptional(std::string& word) {
    if (!failed_) reader_.ReadString(word);
}

bool WidgetScript::ReadCount(int& n, int lo, int hi) {
    int v = 0;
    if (!Read(v)) return false;
    // With lo 0 and hi 5, a value of 6 fails here, and n keeps its old value.
    if (v < lo || v > hi) return Fail("a count is out of range");
    n = v;
    return true;
}

bool WidgetScript::Load(OwnedPtr<Image>& holder, const PicturePair& names) {
    return Load(holder, names.colour, names.alpha);
}

bool WidgetScript::Load(OwnedPtr<Image>& holder, const std::string& colour,
                        const std::string& alpha) {
    if (failed_) return false;
    // The holder takes a new Image before loading; on failure Reset leaves it empty rather than
    // holding a half-made picture.
    holder.Assign(new Image);
    if (!holder->LoadFromWadKeyed(Archive(), colour.c_str(), alpha.c_str(), 0, kWidgetMaskKey, 1)) {
        holder.Reset();
        // The temporary message lives until Fail returns, and Fail copies it into error_.
        return Fail(("picture " + colour + " does not load").c_str());
    }
    return true;
}

bool WidgetScript::LoadKeyed(OwnedPtr<Image>& holder, const std::string& name) {
    if (failed_) return false;
    holder.Assign(new Image);
    if (!holder->LoadFromWad(Archive(), name.c_str(), 0, 0, 0, kWidgetMaskKey, 1)) {
        holder.Reset();
        return Fail(("picture " + name + " does not load").c_str());
    }
    return true;
}

bool WidgetScript::LoadList(const char* key, std::span<OwnedPtr<Image>> holders) {
    if (!Key(key)) return false;
    PicturePair names;
    for (auto& holder : holders)
        if (!Next(names) || !Load(holder, names)) return false;
    return true;
}

bool WidgetScript::Fail(const char* why) {
    // Only the first failure is kept and traced, so the error names the first bad key rather than
    // the failures that follow it.
    if (!failed_) {
        failed_ = true;
        error_ = key_ + ": " + why;
        plat::Trace("widget script: %s", error_.c_str());
    }
    return false;
}

// Example: "card%02d" with {7} gives "card07"; "%04d" with -5 gives "-005"; "%4d" with -5 gives "
// -5". Widths are a single digit, 1 to 9.
bool FormatName(std::string_view pattern, std::span<const int> values, std::string& out) {
    std::string name;
    std::size_t used = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%') {
            name += c;
            continue;
        }
        // A lone '%' at the end of the pattern fails.
        if (++i >= pattern.size()) return false;
        if (pattern[i] == '%') {
            name += '%';
            continue;
        }
        const bool zeros = pattern[i] == '0';
        if (zeros) ++i;
        int width = 0;
        if (i < pattern.size() && pattern[i] >= '1' && pattern[i] <= '9')
            width = pattern[i++] - '0';
        // Any other conversion, such as "%s", fails.
        if (i >= pattern.size() || (pattern[i] != 'd' && pattern[i] != 'i')) return false;
        if (used >= values.size()) return false;
        const long long v = values[used++];
        const std::string sign = v < 0 ? "-" : "";
        // v is widened from int to long long, so negating the smallest int cannot overflow.
        const std::string digits = std::to_string(v < 0 ? -v : v);
        const std::size_t len = sign.size() + digits.size();
        const std::string pad(len < static_cast<std::size_t>(width) ? width - len : 0,
                              zeros ? '0' : ' ');
        name += zeros ? sign + pad + digits : pad + sign + digits;
    }
    // Extra values that no conversion used also fail; out is written only on success.
    if (used != values.size() || name.size() > WidgetScript::kMaxWord) return false;
    out = std::move(name);
    return true;
}

std::string CutForBox(const char* text) {
    // A null text is treated as empty.
    const std::string_view s = text ? text : "";
    return std::string(s.substr(0, plat::Big5CutLength(s, kBoxTextBytes)));
}

// ---- Elements ----

void MoveGroup(Panel& panel, const Box& group) {
    panel.Move(group.x, group.y);
    panel.SetRect(0, 0, group.w, group.h);
}

bool AddPicture(Panel& panel, OwnedPtr<Picture>& holder, const Box& box, Image* image, bool visible,
                int id) {
    holder.Assign(new Picture);
    const Rect r = box.ToRect();
    // With a null image the visible flag is not passed on, and the picture is made empty.
    const bool made = image ? holder->Create(id, &r, nullptr, image, nullptr, visible)
                            : holder->CreateEmpty(id, &r, nullptr);
    if (!made) return false;
    panel.AddChild(holder.Get(), 0);
    return true;
}

bool AddPicturePart(Panel& panel, OwnedPtr<Picture>& holder, const Box& box, Image* image,
                    const Rect& src, bool visible) {
    holder.Assign(new Picture);
    const Rect r = box.ToRect();
    if (!holder->Create(0, &r, nullptr, image, &src, visible)) return false;
    panel.AddChild(holder.Get(), 0);
    return true;
}

bool AddOwnPicture(Panel& panel, OwnedPtr<Picture>& holder, const Box& box, WadFile* archive,
                   const PicturePair& names, bool visible) {
    holder.Assign(new Picture);
    const Rect r = box.ToRect();
    if (!holder->CreateFromWad(0, &r, nullptr, archive, names.colour.c_str(), names.alpha.c_str(),
                               nullptr, visible))
        return false;
    panel.AddChild(holder.Get(), 0);
    return true;
}

bool AddPicture(Panel& panel, WidgetScript& s, const char* pictureKey, OwnedPtr<Image>& image,
                const char* boxKey, OwnedPtr<Picture>& holder) {
    PicturePair names;
    Box box;
    // The calls run in order and stop at the first false: the picture key, the load, the box key,
    // then the element.
    return s.Key(pictureKey, names) && s.Load(image, names) && s.Key(boxKey, box) &&
           AddPicture(panel, holder, box, image.Get());
}

bool AddNumberBox(Panel& panel, OwnedPtr<NumberBox>& holder, const Box& box, Image* digits,
                  int spacing, int align, bool visible) {
    holder.Assign(new NumberBox);
    const Rect r = box.ToRect();
    if (!holder->Create(0, &r, nullptr, digits, 0, 0, align, visible)) return false;
    // align is given both to Create and again through SetAlign; spacing is set only after
    // creation.
    holder->SetAlign(align);
    holder->SetSpacing(spacing);
    panel.AddChild(holder.Get(), 0);
    return true;
}

namespace {

// Whether some of box, placed in panel, lies on the screen.
bool OnScreen(const Panel& panel, const Box& box) {
    const long long left = static_cast<long long>(panel.origin.x) + box.x;
    const long long top = static_cast<long long>(panel.origin.y) + box.y;
    // The panel origin plus the box is summed in long long and clamped, so far-off boxes cannot
    // overflow the rectangle.
    return OnScreen(Rect{SaturateInt(left), SaturateInt(top), SaturateInt(left + box.w),
                         SaturateInt(top + box.h)});
}

}  // namespace

bool AddButton(Panel& panel, OwnedPtr<Button>& holder, int id, const Box& box, Image* image,
               bool visible) {
    // This returns before the holder is touched, so a rejected button leaves whatever the holder
    // had. box.h is passed to Create as the frame height, so a height of zero or less is refused.
    if (box.h <= 0 || !OnScreen(panel, box)) return false;
    holder.Assign(new Button);
    const Rect r = box.ToRect();
    if (!holder->Create(id, &r, nullptr, image, box.h, visible)) return false;
    panel.AddChild(holder.Get(), id);
    return true;
}

bool AddKeyedButton(Panel& panel, OwnedPtr<Button>& holder, int id, const Box& box,
                    WadFile* archive, const std::string& name, bool visible) {
    if (box.h <= 0 || !OnScreen(panel, box)) return false;
    holder.Assign(new Button);
    const Rect r = box.ToRect();
    if (!holder->CreateFromWad(id, &r, nullptr, archive, name.c_str(), box.h, nullptr, visible))
        return false;
    panel.AddChild(holder.Get(), id);
    return true;
}

bool AddKeyedButton(Panel& panel, OwnedPtr<Button>& holder, int id, const Box& box,
                    WidgetScript& script, const std::string& name) {
    if (!AddKeyedButton(panel, holder, id, box, script.Archive(), name)) return false;
    // Clears preciseHit after creation, since it applies only to the new button.
    holder->preciseHit = 0;
    return true;
}

bool AddKeyedButton(Panel& panel, OwnedPtr<Button>& holder, int id, WidgetScript& s,
                    const char* key) {
    std::string name;
    Box box;
    // The key's line gives the name first, then the four box numbers.
    return s.Key(key, name, box) && AddKeyedButton(panel, holder, id, box, s, name);
}

bool AddFrameStrip(Panel& panel, OwnedPtr<AnimaSprite>& holder, const Box& box, Image* image,
                   bool visible, int id) {
    holder.Assign(new AnimaSprite);
    const Rect r = box.ToRect();
    if (!holder->Create(id, &r, nullptr, image, box.h, visible)) return false;
    panel.AddChild(holder.Get(), id);
    return true;
}

bool AddTextBox(Panel& panel, OwnedPtr<TextBox>& holder, const Box& box, std::uint32_t colourRGB,
                std::uint32_t keyRGB, int fontHeight, bool visible) {
    holder.Assign(new TextBox);
    const Rect r = box.ToRect();
    if (!holder->Create(0, &r, nullptr, nullptr, " ", colourRGB, keyRGB, fontHeight, 0, true,
                        visible))
        return false;
    panel.AddChild(holder.Get(), 0);
    return true;
}

bool AddLabel(Panel& panel, OwnedPtr<Label>& holder, const Box& box, std::uint32_t colourRGB,
              std::uint32_t keyRGB, int fontHeight) {
    holder.Assign(new Label);
    const Rect r = box.ToRect();
    if (!holder->Create(0, &r, nullptr, nullptr, " ", colourRGB, keyRGB, fontHeight, 0, true, true,
                        0))
        return false;
    panel.AddChild(holder.Get(), 0);
    return true;
}

bool AddPictureList(Panel& panel, WidgetScript& s, const char* key,
                    std::span<OwnedPtr<Picture>> holders, Image* image, bool visible) {
    if (!s.Key(key)) return false;
    Box box;
    for (auto& holder : holders)
        if (!s.Next(box) || !AddPicture(panel, holder, box, image, visible)) return false;
    return true;
}

bool AddTextBoxList(Panel& panel, WidgetScript& s, const char* key,
                    std::span<OwnedPtr<TextBox>> holders, std::uint32_t colourRGB,
                    std::uint32_t keyRGB, int fontHeight, bool visible) {
    if (!s.Key(key)) return false;
    Box box;
    for (auto& holder : holders)
        if (!s.Next(box) || !AddTextBox(panel, holder, box, colourRGB, keyRGB, fontHeight, visible))
            return false;
    return true;
}

bool AddButtonGrid(Panel& panel, std::span<OwnedPtr<Button>> holders, int firstId, const Grid& grid,
                   Image* image) {
    for (std::size_t i = 0; i < holders.size(); ++i) {
        const int n = static_cast<int>(i);
        // Button n gets id firstId + n and grid item n.
        if (!AddButton(panel, holders[i], firstId + n, grid.Item(n), image)) return false;
        holders[i]->preciseHit = 0;
    }
    return true;
}

bool AddLabelGrid(Panel& panel, std::span<OwnedPtr<Label>> holders, const Grid& grid,
                  std::uint32_t colourRGB, std::uint32_t keyRGB, int fontHeight) {
    for (std::size_t i = 0; i < holders.size(); ++i)
        if (!AddLabel(panel, holders[i], grid.Item(static_cast<int>(i)), colourRGB, keyRGB,
                      fontHeight))
            return false;
    return true;
}

// ---- Placing elements by screen point ----

void MoveElementTo(Element& e, Point at) {
    const Point base = e.BasePoint();
    // The rectangle is stored relative to BasePoint: with BasePoint (100, 50) and at (300, 200),
    // the rectangle starts at (200, 150) with its old width and height.
    e.rect = Rect::FromSize(SaturateInt(static_cast<long long>(at.x) - base.x),
                            SaturateInt(static_cast<long long>(at.y) - base.y), e.rect.Width(),
                            e.rect.Height());
    e.UpdatePosition();
}

Point ScreenPoint(const Element& e) {
    return {e.screenX, e.screenY};
}

#include "ui/screen.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "picture/pic16.h"
#include "ui/image.h"
#include "ui/panel.h"

namespace {

// Changed areas nearer than this (in pixels of the area between them) are composed as one.
constexpr long long kMergeSlack = 32 * 32;
// More separate areas than this are composed as the one area around them all.
constexpr std::size_t kMaxAreas = 12;

long long Area(const Rect& r) {
    return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Adds r to a list of disjoint areas: an area it overlaps or lies close to takes it in (and
// then perhaps its neighbours), so the list stays disjoint.
void AddArea(std::vector<Rect>& areas, Rect r) {
    if (r.IsEmpty()) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const Rect u = Union(areas[i], r);
            if (!Overlap(areas[i], r) && Area(u) > Area(areas[i]) + Area(r) + kMergeSlack) continue;
            r = u;
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
            merged = true;
            break;
        }
    }
    areas.push_back(r);
    if (areas.size() > kMaxAreas) {
        Rect all = areas.front();
        for (const Rect& a : areas)
            all = Union(all, a);
        areas.assign(1, all);
    }
}

// The areas where two frames' draws differ. Outside them every pixel is drawn by the same ops
// in the same order in both frames, so it keeps its value.
void DiffDraws(const std::vector<DrawOp>& a, const std::vector<DrawOp>& b,
               std::vector<Rect>& areas) {
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first])
        ++first;
    std::size_t endA = a.size(), endB = b.size();
    while (endA > first && endB > first && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    if (endA - first == endB - first) {
        // As many draws in between: those that differ, pair by pair.
        for (std::size_t i = first; i < endA; ++i)
            if (!(a[i] == b[i])) {
                AddArea(areas, a[i].area);
                AddArea(areas, b[i].area);
            }
        return;
    }
    for (std::size_t i = first; i < endA; ++i)
        AddArea(areas, a[i].area);
    for (std::size_t i = first; i < endB; ++i)
        AddArea(areas, b[i].area);
}

// Whether the draws start with an opaque picture over the whole w x h screen.
bool StartsCovered(const std::vector<DrawOp>& ops, int w, int h) {
    if (ops.empty() || ops.front().alpha != 255) return false;
    const Rect& a = ops.front().area;
    if (a.left != 0 || a.top != 0 || a.right != w || a.bottom != h) return false;
    const int kind = PicKind_(ops.front().pic);
    return kind == PIC_16 || kind == PIC_8;
}

std::mutex g_screens_mu;
std::set<const Screen*>& Screens() {
    static std::set<const Screen*> screens;
    return screens;
}

}  // namespace

Screen::Screen() {
    std::lock_guard<std::mutex> lock(g_screens_mu);
    Screens().insert(this);
}

Screen::~Screen() {
    std::lock_guard<std::mutex> lock(g_screens_mu);
    Screens().erase(this);
}

bool Screen::Exists(const Screen* s) {
    std::lock_guard<std::mutex> lock(g_screens_mu);
    return s && Screens().count(s) > 0;
}

bool Screen::Create(int w, int h) {
    // A limit far above any window keeps the buffer size inside int.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    // Cleared, so that frames drawn before a background exists show black, not old memory.
    buffer_.assign(static_cast<std::size_t>(w) * h, 0);
    if (background.IsNull()) background.Assign(new Image);
    width = w;
    height = h;
    pitch = 2 * w;
    Invalidate();
    blank_ = GetEngineForm() == EngineForm::Shop && background->MakeBlank(w, h);
    return true;
}

bool Screen::LoadBackgroundFile(const char* path) {
    if (background.IsNull()) background.Assign(new Image);
    if (GetEngineForm() == EngineForm::Shop) {
        // The shop keeps its blank background unless a picture that covers the whole screen
        // loads: without one every frame would be drawn over the last.
        auto next = std::make_unique<Image>();
        if (path && next->LoadPictureFile(path, 1) && next->Width() >= width &&
            next->Height() >= height) {
            background.Assign(next.release());
            blank_ = false;
            return WidenBackground(true);
        }
        if (!blank_) blank_ = background->MakeBlank(width, height);
        return false;
    }
    if (!path) return false;
    blank_ = false;
    background->FreePicture();
    return WidenBackground(background->LoadPictureFile(path, 1));
}

bool Screen::LoadBackground(WadFile* wad, const char* path) {
    if (!path) return false;
    if (!wad) return LoadBackgroundFile(path);
    if (background.IsNull()) background.Assign(new Image);
    blank_ = false;
    background->FreePicture();
    return WidenBackground(background->LoadPictureFromWad(wad, path, 1));
}

bool Screen::WidenBackground(bool loaded) {
    SPic16_* pic = loaded ? background->Picture() : nullptr;
    if (!pic || PicKind_(pic) != PIC_8) return loaded;
    // Every frame starts with the background: as 16-bit pixels it is copied row by row instead
    // of looked up in its palette pixel by pixel. The pixels are the same.
    const int w = PicWidth_(pic), h = PicHeight_(pic);
    SPic16_* wide = PicNew16_(w, h);
    if (!wide) return loaded;  // the palette picture serves as well
    PicDraw_(pic, PicPixels16_(wide), 2 * w, 0, 0, 0, 0, w, h, 255, 0);
    return background->TakePicture(wide, static_cast<int>(PicBlockSize_(wide)), -1, 0);
}

DrawTarget Screen::Target() {
    Invalidate();
    return DrawTarget{buffer_.data(), pitch, width, height};
}

DrawTarget Screen::Overlay(const Rect& area) {
    const Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
                 std::min(area.bottom, height)};
    if (!r.IsEmpty()) {
        AddChange(r);
        AddArea(overlaid_, r);
    }
    return DrawTarget{buffer_.data(), pitch, width, height};
}

std::uint16_t* Screen::Buffer() {
    Invalidate();
    return buffer_.data();
}

void Screen::Invalidate() {
    whole_ = true;
    AddChange(Rect::FromSize(0, 0, width, height));
}

void Screen::AddChange(const Rect& r) {
    AddArea(changes_, r);
}

std::vector<Rect> Screen::TakeChanges() {
    std::vector<Rect> taken;
    taken.swap(changes_);
    return taken;
}

void Screen::Render() {
    if (buffer_.empty()) return;
    const DrawTarget target{buffer_.data(), pitch, width, height};
    // First only note what this frame draws.
    DrawLog& log = logs_[current_];
    const DrawLog& last = logs_[1 - current_];
    log.Clear();
    DrawTarget noting = target;
    noting.log = &log;
    if (!background.IsNull() && background->Picture())
        DrawImageClipped(noting, background.Get(), 0, 0, 0, 0, width, height, 255);
    for (const Entry& e : entries_)
        if (e.element->visible) e.element->Draw(noting);

    const Rect all = Rect::FromSize(0, 0, width, height);
    const bool covered = StartsCovered(log.Ops(), width, height);
    std::vector<Rect> areas;
    if (whole_ || !covered || !covered_)
        // Without a background over everything the frame is drawn over the last one's pixels.
        areas.assign(1, all);
    else
        DiffDraws(last.Ops(), log.Ops(), areas);
    // What was drawn over the last frame goes back to what the draws give.
    for (const Rect& r : overlaid_)
        AddArea(areas, r);
    overlaid_.clear();
    for (const Rect& r : areas) {
        log.Replay(target, r);
        AddChange(r);
    }
    covered_ = covered;
    whole_ = false;
    current_ = 1 - current_;
}

void Screen::AddEntry(Element* e, int entryKind) {
    if (e) entries_.push_back(Entry{e, entryKind});
}

void Screen::RemoveEntry(Element* e) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [e](const Entry& x) { return x.element == e; });
    if (it != entries_.end()) entries_.erase(it);
}

int Screen::IndexOf(const Element* e) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].element == e) return static_cast<int>(i);
    return -1;
}

void Screen::MoveTo(Element* e, int index) {
    const int from = IndexOf(e);
    if (from < 0 || index < 0 || index > Count()) return;
    // A copy goes in before index, then the old entry leaves.
    const Entry entry = entries_[from];
    entries_.insert(entries_.begin() + index, entry);
    entries_.erase(entries_.begin() + (index <= from ? from + 1 : from));
}

void Screen::MoveToEnd(Element* e) {
    MoveTo(e, Count());
}

void Screen::MoveToFront(Element* e) {
    MoveTo(e, 0);
}

Element* Screen::EntryAt(int i) const {
    return i >= 0 && i < Count() ? entries_[i].element : nullptr;
}

void Screen::DrawElement(Element* e) {
    if (e && e->visible) e->Draw(Target());
}

void Screen::DrawPanel(Panel* p) {
    if (p && p->visible) p->Draw(Target());
}

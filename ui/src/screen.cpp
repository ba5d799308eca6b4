#include "ui/screen.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "picture/pic16.h"
#include "ui/image.h"
#include "ui/panel.h"

namespace {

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
    if (GetEngineForm() == EngineForm::Shop) background->MakeBlank(w, h);
    return true;
}

bool Screen::LoadBackgroundFile(const char* path) {
    if (!path) return false;
    if (background.IsNull()) background.Assign(new Image);
    background->FreePicture();
    return WidenBackground(background->LoadPictureFile(path, 1));
}

bool Screen::LoadBackground(WadFile* wad, const char* path) {
    if (!path) return false;
    if (!wad) return LoadBackgroundFile(path);
    if (background.IsNull()) background.Assign(new Image);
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
    return DrawTarget{buffer_.data(), pitch, width, height};
}

void Screen::Render() {
    const DrawTarget target = Target();
    if (!target.pixels) return;
    // Without a background picture the buffer keeps the previous frame.
    if (!background.IsNull() && background->Picture())
        DrawPictureClipped(target, background->Picture(), 0, 0, 0, 0, width, height, 255);
    for (const Entry& e : entries_)
        if (e.element->visible) e.element->Draw(target);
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

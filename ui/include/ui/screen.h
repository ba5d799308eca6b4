// Screen: the software compositor. One 16-bit back buffer, a background picture, and a list of
// entries (dialog panels, or plain elements) drawn from index 0 (bottom) to the last (top).
#pragma once
#include <cstdint>
#include <vector>

#include "ui/element.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"

class Panel;
class WadFile;

class Screen {
public:
    struct Entry {
        Element* element;
        int entryKind;  // CHILD_PANEL for a dialog's panel; anything else is a plain element
    };

    Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen();

    // Allocates the buffer (cleared to black) and the background holder. The shop's form also
    // gives the background a blank picture of the screen's size.
    bool Create(int w, int h);
    // The shop's form takes only a picture that covers the whole screen and otherwise keeps a
    // blank background (false); the table's form lets go of the old picture first.
    bool LoadBackgroundFile(const char* path);
    // From the archive (falling back to the loose file), or from the file without an archive.
    bool LoadBackground(WadFile* wad, const char* path);

    // The background, then every visible entry in list order. When an opaque background covers
    // the screen, only the areas whose drawing differs from the last frame's are composed again;
    // the pixels are those of a whole composition.
    void Render();
    // The areas whose pixels may have changed since the last call, disjoint, merged where close
    // (the whole screen when that is not known); empties the list.
    std::vector<Rect> TakeChanges();
    // The next Render composes the whole frame.
    void Invalidate();
    // The composed frame, for reading (width x height pixels, pitch bytes a row).
    const std::uint16_t* Pixels() const { return buffer_.data(); }

    void AddEntry(Element* e, int entryKind);
    void RemoveEntry(Element* e);
    int Count() const { return static_cast<int>(entries_.size()); }
    int IndexOf(const Element* e) const;
    // e's entry goes before position index (0..Count()); an unlisted e changes nothing.
    void MoveTo(Element* e, int index);
    void MoveToEnd(Element* e);
    void MoveToFront(Element* e);

    // The shop's additions. Whoever takes the buffer or a target may draw into it, so the next
    // Render composes the whole frame again.
    std::uint16_t* Buffer();
    Element* EntryAt(int i) const;
    void DrawElement(Element* e);
    void DrawPanel(Panel* p);

    DrawTarget Target();
    // For drawing over the composed frame inside area only (a tool tip): the area counts as
    // changed now, and the next Render composes it again from the frame's own draws. The rest of
    // the frame stays as composed.
    DrawTarget Overlay(const Rect& area);
    // Whether s is a screen that has not been destroyed (dialogs may outlive their screen).
    static bool Exists(const Screen* s);
    const std::vector<Entry>& Entries() const { return entries_; }

    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes per row
    OwnedPtr<Image> background;

private:
    // After a background load: a palette background becomes a 16-bit picture. Answers loaded.
    bool WidenBackground(bool loaded);
    // Notes r among the changes not yet taken.
    void AddChange(const Rect& r);

    // This frame's draws and the last frame's, by turns.
    DrawLog logs_[2];
    int current_ = 0;
    // The background is the blank picture the screen made (the shop's, until one loads).
    bool blank_ = false;
    // Whether the last frame started with an opaque background over the whole screen.
    bool covered_ = false;
    bool whole_ = true;
    std::vector<Rect> changes_;
    // Areas drawn over since the last Render: composed again by the next.
    std::vector<Rect> overlaid_;

    std::vector<std::uint16_t> buffer_;
    std::vector<Entry> entries_;
};

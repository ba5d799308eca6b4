// Element: the base of everything a dialog shows. It knows its rectangle (relative to its base
// point: the origin of the panel it hangs in, else its own origin), the part of its picture it
// shows, its flags, and how to draw itself into the screen's buffer.
#pragma once
#include <cstdint>

#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"

// The kinds of a panel's child records and of the screen's entries.
inline constexpr int CHILD_ELEMENT = 1001;
inline constexpr int CHILD_PANEL = 1002;

// The screen's last column and row that elements cut their source at.
inline constexpr int kScreenCutX = 799;
inline constexpr int kScreenCutY = 599;

class Element {
public:
    Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    // Releases nothing but the element itself; each kind releases what it owns.
    virtual ~Element();

    virtual bool Init(const Rect* rect, const Point* origin);
    virtual void Show();
    virtual void Hide();
    virtual void SetRect(int x, int y, int w, int h);
    virtual void SetSrcRect(int x, int y, int w, int h);
    virtual void Move(int x, int y);
    virtual void UpdatePosition();
    virtual bool Draw(const DrawTarget& target);
    virtual bool PtIn(int x, int y);
    virtual Element* HitTest(int x, int y);
    virtual void OnMouseOver();
    virtual void OnLButtonDown(int arg);
    virtual void OnLButtonUp(int arg);
    virtual void Reserved13();
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnMouseLeave();
    virtual void Reserved17();
    virtual void Disable();
    virtual void OnChar(int key, int flags);

    bool IsVisible() const { return visible != 0; }
    bool IsPreciseHit() const { return preciseHit != 0; }
    // Levels outside 0..255 are ignored.
    void SetAlpha(int a);
    Point GetOrigin() const { return origin; }
    // Moves the rectangle to (x, y), keeping its size.
    void SetPosition(int x, int y);
    void MoveTo(int x, int y) { SetPosition(x, y); }  // the shop's name for it
    // The point the rectangle is relative to.
    Point BasePoint() const;

    std::uint16_t kind = 63;
    int alpha = 255;
    Image* image = nullptr;  // shared unless ownsImage is set
    int id = 0;
    Rect rect;
    Rect srcRect;
    Point origin;
    std::int16_t screenX = 0, screenY = 0, width = 0, height = 0;
    std::int16_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    std::uint8_t visible = 1;
    std::uint8_t enabled = 1;
    std::uint8_t preciseHit = 1;
    std::uint8_t ownsImage = 1;
    std::uint8_t focusable = 0;
    std::uint8_t relative = 0;
    const Point* parentOrigin = nullptr;
    // 1: the source is cut at the screen's 799/599 edge (the table's form); 0: not (the shop's).
    std::uint8_t edgeCut = 1;

protected:
    // Screen position and size from the base point and rect.
    void PlaceOnScreen();
    // Screen position with an offset added to the rect's corner.
    void PlaceOnScreen(int dx, int dy);
    // The 799/599 cut of srcW and srcH (when edgeCut is set), then negative sizes to 0.
    void CutAtScreenEdge();
    // Draws (sx, sy, w, h) of image at (dx, dy) with the element's alpha, clipped to the
    // target and to the picture.
    bool Blit(const DrawTarget& target, const Image* img, int dx, int dy, int sx, int sy, int w,
              int h) const;

    // Whether the image's pixel under screen point (x, y), counted from the source's corner,
    // hits (image must be set).
    bool PixelHits(int x, int y) const;

    // From now on the element owns img (null: owns nothing).
    void TakeImage(Image* img);
    // Releases an owned image and shares img.
    void ShareImage(Image* img);

    OwnedPtr<Image> ownedImage_;
};

// A 16-bit screen coordinate from a wider one, saturated rather than wrapped.
std::int16_t ToCoord(long long v);

// Elements that show pictures and take no input: Picture, AnimaSprite (a strip of frames the
// owner steps), FrameSprite (one frame at a fixed screen place), SpriteSet (layered pictures
// cut to an area) and NumberBox (digits from a strip of ten cells).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/element.h"

class Picture : public Element {
public:
    Picture();

    bool Create(int id, const Rect* rect, const Point* origin, Image* image, const Rect* srcRect,
                bool visible);
    bool CreateFromFile(int id, const Rect* rect, const Point* origin, const char* colourPath,
                        const char* alphaPath, const Rect* srcRect, bool visible);
    bool CreateFromWad(int id, const Rect* rect, const Point* origin, WadFile* wad,
                       const char* colourName, const char* alphaName, const Rect* srcRect,
                       bool visible);
    bool CreateEmpty(int id, const Rect* rect, const Point* origin);
    bool SetImage(Image* image, const Rect* srcRect);
    bool SetImageOnly(Image* image);
    void Clear();

    bool Draw(const DrawTarget& target) override;

private:
    bool Finish(int id, const Rect* rect, const Point* origin, const Rect* srcRect, bool visible);
};

// What AnimaSprite and FrameSprite share: a strip of frames stacked vertically in a shared
// image, drawn and hit-tested alike.
class StripSprite : public Element {
public:
    bool Draw(const DrawTarget& target) override;
    // Within the shown frame's source size, and only while enabled.
    bool PtIn(int x, int y) override;
    // Tests the strip's first frame, whatever frame is shown.
    Element* HitTest(int x, int y) override;

    int frame = 0;
    int frameCount = 0;
    int frameHeight = 0;
    std::vector<Point> framePos;
    std::vector<Point> frameSrc;

protected:
    // count frames of frameHeight rows, all placed at pos; frame i starts frameHeight * i rows
    // down the strip.
    void BuildFrames(int count, int frameHeight, Point pos);
};

class AnimaSprite : public StripSprite {
public:
    AnimaSprite();

    bool Create(int id, const Rect* rect, const Point* origin, Image* image, int frameHeight,
                bool visible);
    // Steps to the next frame (after the last back to the first); returns the new frame + 1.
    int NextFrame();

    void UpdatePosition() override;
};

class FrameSprite : public StripSprite {
public:
    FrameSprite();

    bool Create(int id, const Rect* screenRect, Image* image, const Rect* srcRect, int frameHeight,
                bool visible);

    void UpdatePosition() override;

    Rect screenRect;  // absolute: no panel offset applies
};

class SpriteSet : public Element {
public:
    struct Item {
        int itemId = 0;
        std::shared_ptr<Image> image;  // may be shown by other sets as well
        int itemX = 0, itemY = 0;      // in area coordinates
        int destX = 0, destY = 0;      // screen position of the visible part
        int moveX = 0, moveY = 0;      // what MoveItem added; kept through every placement
        int srcX = 0, srcY = 0, width = 0, height = 0;
        int frameCount = 0, frame = 0, frameStride = 0;
    };

    SpriteSet();
    ~SpriteSet() override;

    bool Create(int id, const Rect* rect, const Point* origin, const Rect* area);
    bool AddItem(int itemId, const PicBitmap* colour, const PicBitmap* alpha, const Point* pos);
    // frameCount frames side by side.
    bool AddAnimatedItem(int itemId, const PicBitmap* colour, const PicBitmap* alpha,
                         const Point* pos, int frameCount);
    // An item showing an image that other sets may show as well (frameCount frames side by side,
    // 0 for a still item); the image lives while any of them holds it.
    bool AddSharedItem(int itemId, std::shared_ptr<Image> image, const Point* pos, int frameCount);
    bool Remove(int itemId);
    bool MoveItem(int itemId, int dx, int dy);
    void SetFrame(int itemId, int f);
    void SetArea(int x, int y, int w, int h);
    void Clear();

    // The names the later widgets and the shop know these operations by.
    bool AddFromFile(int itemId, const PicBitmap* c, const PicBitmap* a, const Point* pos) {
        return AddItem(itemId, c, a, pos);
    }
    bool AddFromWad(int itemId, const PicBitmap* c, const PicBitmap* a, const Point* pos,
                    int frames) {
        return AddAnimatedItem(itemId, c, a, pos, frames);
    }
    void SetItemRect(int x, int y, int w, int h) { SetArea(x, y, w, h); }

    void SetRect(int x, int y, int w, int h) override;
    void UpdatePosition() override;
    bool Draw(const DrawTarget& target) override;

    const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
    Rect area;

private:
    bool Add(int itemId, const PicBitmap* colour, const PicBitmap* alpha, const Point* pos,
             int frameCount);
    void Place(std::shared_ptr<Image> image, int itemId, const Point* pos, int frameCount);
    // Cuts an item, from its full size, to the area.
    void ClipItem(Item& item) const;

    std::vector<std::unique_ptr<Item>> items_;
};

class NumberBox : public Element {
public:
    static constexpr int kMaxDigits = 16;
    static constexpr std::uint16_t kPadZeros = 0x10;

    NumberBox();

    bool Create(int id, const Rect* rect, const Point* origin, Image* digitImage, int value,
                int spacing, int align, bool visible);
    void SetNumber(int v);
    void SetSpacing(int s);
    void SetAlign(int a);
    void SetFlags(int f);

    void UpdatePosition() override;
    bool Draw(const DrawTarget& target) override;

    int value = 0;
    int spacing = 0;
    int align = 1;  // 0 left, 1 right
    int cellWidth = 0;
    int cellHeight = 0;
    std::string digits;  // most significant first
    int startOffset = 0;
    std::uint16_t flags = 0;
    int padWidth = 2;

private:
    long long Advance() const;
    int StartOffset() const;
};

// Elements that answer the mouse and the keyboard: Button (four stacked state frames),
// CheckBox, RadioGroup (one marker over several spots) and EditBox (one line of typed text).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/element.h"
#include "ui/text_elements.h"

class Button : public Element {
public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    Button();

    bool Create(int id, const Rect* rect, const Point* origin, Image* image, int frameHeight,
                bool visible);
    // An 8-bit BMP whose transparent index is the pixel at keyPixel ((0, 0) when none).
    bool CreateFromFile(int id, const Rect* rect, const Point* origin, const char* path,
                        int frameHeight, const Point* keyPixel, bool visible);
    bool CreateFromWad(int id, const Rect* rect, const Point* origin, WadFile* wad,
                       const char* name, int frameHeight, const Point* keyPixel, bool visible);
    void Enable();
    int GetState() const { return state; }

    void UpdatePosition() override;
    bool Draw(const DrawTarget& target) override;
    void OnMouseOver() override;
    void OnLButtonDown(int arg) override;
    void OnLButtonUp(int arg) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnMouseLeave() override;
    void Disable() override;

    int frameHeight = 0;
    int frameWidth = 0;
    int state = kNormal;
    int frameOffsets[4] = {};
    // 1: the mouse changes the state even while disabled (the shop's form).
    std::uint8_t anyStateEvents = 0;

private:
    bool Finish(int id, const Rect* rect, const Point* origin, int frameHeight, bool visible);
    bool Takes() const { return enabled || anyStateEvents; }
};

class CheckBox : public Element {
public:
    CheckBox();

    bool Create(int id, const Rect* rect, const Point* origin, Image* image, int frameHeight,
                bool visible);
    void SetState(int s);
    void SetLock(int l);
    int GetState() const { return state; }

    void UpdatePosition() override;
    bool Draw(const DrawTarget& target) override;
    void OnLButtonUp(int arg) override;
    void Disable() override;

    std::uint8_t locked = 0;
    int frameHeight = 0;
    int frameWidth = 0;
    int state = 0;  // 0 and 1 the toggle states, 2 locked, 3 disabled
    int frameOffsets[4] = {};
};

class RadioGroup : public Element {
public:
    RadioGroup();

    bool Create(int id, const Point* origin, Image* image, const Rect* srcRect, const Point* spots,
                int count, bool visible);
    void Select(int i);
    // A locked group takes no hits and keeps its choice.
    void SetLock(int l) { locked = l ? 1 : 0; }
    int Selected() const { return selected; }

    void UpdatePosition() override;
    bool PtIn(int x, int y) override;
    Element* HitTest(int x, int y) override;
    void OnLButtonUp(int arg) override;
    bool Draw(const DrawTarget& target) override;

    int selected = 0;
    int hovered = 0;
    std::uint8_t found = 0;
    std::uint8_t locked = 0;
    std::vector<Point> spots;
    std::vector<Rect> spotRects;
    int frameHeight = 0;
};

class EditBox : public Element {
public:
    static constexpr std::size_t kMaxLength = 64;  // bytes
    static constexpr std::uint32_t kBlinkMs = 300;

    EditBox();

    bool Create(int id, const Rect* rect, const Point* origin, const Rect* srcRect,
                const char* text, std::uint32_t colourRGB, std::uint32_t keyRGB, bool transparent,
                bool visible);
    void SetText(const char* text);
    const std::string& GetText() const { return text; }
    void Refresh();

    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnLButtonDown(int arg) override;
    // A byte, or a two-byte character as lead << 8 | trail; backspace removes a whole character.
    void OnChar(int key, int flags) override;
    bool Draw(const DrawTarget& target) override;
    Element* HitTest(int x, int y) override;

    std::string text;
    std::string display;  // text and the caret "_"
    std::unique_ptr<TextImage> textImage;
    std::unique_ptr<TextImage> caretImage;
    std::uint8_t focused = 0;
    std::uint8_t caretOn = 0;
    std::uint32_t lastBlink = 0;
    std::uint32_t now = 0;
    std::unique_ptr<plat::Font> font;
    std::string face;
    std::uint16_t colour = 0;
    std::uint16_t key = 0;
    std::size_t maxLength = kMaxLength;
    int viewWidth = 0;

private:
    // Appends one whole character when it fits.
    void Append(const char* bytes, std::size_t n);
    int pendingLead_ = -1;  // a lead byte that came alone, waiting for its trail
};

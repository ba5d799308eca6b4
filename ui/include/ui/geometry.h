// Small types shared by the element engine.
#pragma once
#include <cstdint>

// A rectangle as (left, top, right, bottom); right and bottom lie outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    static Rect FromSize(int x, int y, int w, int h) { return Rect{x, y, x + w, y + h}; }
};

struct Point {
    int x = 0;
    int y = 0;
};

// The buffer that elements draw into: 16-bit X1R5G5B5 pixels, rows pitchBytes apart. Nothing is
// ever written or read outside width x height.
struct DrawTarget {
    std::uint16_t* pixels = nullptr;
    int pitchBytes = 0;
    int width = 0;
    int height = 0;
};

// The two programs carry the engine in two forms. The table's form is the default; the shop
// selects its older form once at start, and every element made afterwards takes its options:
// no cut at the screen's 799/599 edge, buttons that change state even while disabled, dialogs
// whose Hide and Show keep the drawing order, a screen created with a blank background.
enum class EngineForm { Table, Shop };
void SetEngineForm(EngineForm form);
EngineForm GetEngineForm();

// Small types shared by the element engine.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>

// v held inside the int range. Corners and sizes come from scripts and may be any int, so their
// sums and differences are taken wide and saturated rather than left to overflow.
inline int SaturateInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// A rectangle as (left, top, right, bottom); right and bottom lie outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return SaturateInt(static_cast<long long>(right) - left); }
    int Height() const { return SaturateInt(static_cast<long long>(bottom) - top); }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    static Rect FromSize(int x, int y, int w, int h) {
        return Rect{x, y, SaturateInt(static_cast<long long>(x) + w),
                    SaturateInt(static_cast<long long>(y) + h)};
    }
};

struct Point {
    int x = 0;
    int y = 0;
};

// The screen both programs draw: a count or size taken from a script is bounded by what it can
// show, and an element that must be reached has to lie on it.
inline constexpr Rect kScreenArea{0, 0, 800, 600};

// Whether r and the screen share at least one pixel.
inline bool OnScreen(const Rect& r) {
    return !r.IsEmpty() && r.left < kScreenArea.right && r.right > kScreenArea.left &&
           r.top < kScreenArea.bottom && r.bottom > kScreenArea.top;
}

class DrawLog;

// The buffer that elements draw into: 16-bit X1R5G5B5 pixels, rows pitchBytes apart. Nothing is
// ever written or read outside width x height. With a log, drawing only notes what it would
// draw there and leaves the pixels alone.
struct DrawTarget {
    std::uint16_t* pixels = nullptr;
    int pitchBytes = 0;
    int width = 0;
    int height = 0;
    DrawLog* log = nullptr;
};

// The two programs carry the engine in two forms. The table's form is the default; the shop
// selects its older form once at start, and every element made afterwards takes its options:
// no cut at the screen's 799/599 edge, buttons that change state even while disabled, dialogs
// whose Hide and Show keep the drawing order, a screen created with a blank background.
enum class EngineForm { Table, Shop };
void SetEngineForm(EngineForm form);
EngineForm GetEngineForm();

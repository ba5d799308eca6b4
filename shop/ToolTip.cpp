/*
 * Keeps a list of tools (window, id, rectangle, text) and, from the mouse messages relayed to it,
 * which tool the pointer rests on and since when. Showing, DueIn and Area read that state for a
 * given time, and Draw paints a framed box with the text into a 16-bit pixel buffer. Only mouse
 * moves set the hovered tool and restart the delay, so the queries give nothing until RelayEvent
 * has seen one. Area and Draw also need the font made in Create; without it they yield an empty
 * area and draw nothing.
 */
#include "ToolTip.h"

#include <algorithm>

#include "plat/clock.h"
#include "plat/input.h"
#include "ui/text_elements.h"

namespace {

// The customary look: black text on pale yellow in a black frame, below the pointer.
constexpr std::uint32_t kBackRgb = 0xE1FFFF;  // COLORREF of (255, 255, 225)
constexpr std::uint32_t kTextRgb = 0x000000;
constexpr int kPadding = 3;
constexpr int kBelowPointer = 20;
constexpr int kFontHeight = 12;

// Half-open: the right and bottom edges are outside, so for a rectangle from 0 to 10 the point x =
// 10 misses it.
bool Inside(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

ToolTip::ToolTip() = default;
ToolTip::~ToolTip() = default;

bool ToolTip::Create(plat::WindowId parent) {
    m_Parent = parent;
    m_Font = plat::CreateFont(plat::FontSpec{kDefaultFace, kFontHeight, 0, 400});
    return m_Font != nullptr;
}

void ToolTip::Activate(bool active) {
    m_Active = active;
}

ToolTip::Tool* ToolTip::Find(plat::WindowId window, int toolId) {
    for (Tool& t : m_Tools)
        if (t.window == window && t.id == toolId) return &t;
    return nullptr;
}

bool ToolTip::AddTool(plat::WindowId window, const Rect& rect, int toolId,
                      const std::string& text) {
    // A second add with the same window and id replaces the rectangle and text, so each pair stays
    // unique in the list.
    if (Tool* t = Find(window, toolId)) {
        t->rect = rect;
        t->text = text;
        return true;
    }
    m_Tools.push_back(Tool{window, toolId, rect, text});
    return true;
}

void ToolTip::UpdateTipText(const std::string& text, plat::WindowId window, int toolId) {
    if (Tool* t = Find(window, toolId)) t->text = text;
}

void ToolTip::RelayEvent(const plat::Message& m) {
    switch (m.id) {
        case plat::msg::kMouseMove: {
            m_PointerX = plat::PointParamX(m.lparam);
            m_PointerY = plat::PointParamY(m.lparam);
            // The loop keeps the last match, so where rectangles overlap the tool added later
            // wins.
            int hovered = -1;
            for (std::size_t i = 0; i < m_Tools.size(); ++i)
                if (m_Tools[i].window == m.window &&
                    Inside(m_Tools[i].rect, m_PointerX, m_PointerY))
                    hovered = static_cast<int>(i);
            // Only a change of tool, including leaving every tool (-1), restarts the delay and
            // clears a dismissal; moving inside the same tool keeps both.
            if (hovered != m_Hovered) {
                m_Hovered = hovered;
                m_Dismissed = false;
                m_HoverSince = plat::NowMs();
            }
            break;
        }
        case plat::msg::kLButtonDown:
        case plat::msg::kLButtonUp:
        case plat::msg::kRButtonDown:
        case plat::msg::kRButtonUp:
            m_Dismissed = true;
            break;
        default:
            break;
    }
}

const std::string* ToolTip::Showing(std::uint32_t now) const {
    if (!m_Active || m_Dismissed || m_Hovered < 0) return nullptr;
    // Unsigned difference copes with the clock wrapping: HoverSince 0xFFFFFF00 and now 0x64 give
    // 356.
    if (now - m_HoverSince < m_Delay) return nullptr;
    const std::string& text = m_Tools[static_cast<std::size_t>(m_Hovered)].text;
    return text.empty() ? nullptr : &text;
}

long ToolTip::DueIn(std::uint32_t now) const {
    if (!m_Active || m_Dismissed || m_Hovered < 0) return -1;
    if (m_Tools[static_cast<std::size_t>(m_Hovered)].text.empty()) return -1;
    const std::uint32_t waited = now - m_HoverSince;
    // With a delay of 500 and 120 waited this gives 380; from the delay on it is -1, because
    // Showing has taken over.
    return waited < m_Delay ? static_cast<long>(m_Delay - waited) : -1;
}

Rect ToolTip::Area(std::uint32_t now, int width, int height) const {
    const std::string* text = Showing(now);
    if (!text || !m_Font || width <= 0 || height <= 0) return Rect{};
    const plat::TextExtent size = plat::MeasureText(*m_Font, *text, 0);
    // The box is the text's extent plus padding on each side, with two more columns in the width;
    // Draw repeats these sums, so both must change together.
    const int w = size.cx + 2 * kPadding + 2, h = size.cy + 2 * kPadding;
    // Below the pointer, kept on the screen.
    const int x = std::clamp(m_PointerX, 0, std::max(0, width - w));
    int y = m_PointerY + kBelowPointer;
    // With no room below, the box goes above the pointer: height 600, h 18, pointer at 590 gives
    // 610 + 18 > 600, so y = 570.
    if (y + h > height) y = std::max(0, m_PointerY - h - 2);
    return Rect{x, y, std::min(width, x + w), std::min(height, y + h)};
}

void ToolTip::Draw(std::uint16_t* pixels, int width, int height, int pitchBytes,
                   std::uint32_t now) {
    const std::string* text = Showing(now);
    const Rect area = Area(now, width, height);
    // Each row of the buffer must hold at least width 16-bit pixels.
    if (!text || area.IsEmpty() || !pixels || pitchBytes < width * 2) return;
    const plat::TextExtent size = plat::MeasureText(*m_Font, *text, 0);
    const int w = size.cx + 2 * kPadding + 2, h = size.cy + 2 * kPadding;
    const int x = area.left, y = area.top;
    const std::uint16_t back = ColourFromRgb(kBackRgb), ink = ColourFromRgb(kTextRgb);
    const int pitch = pitchBytes / 2;
    for (int j = y; j < std::min(height, y + h); ++j)
        for (int i = x; i < std::min(width, x + w); ++i) {
            // The outermost rows and columns of the box are the frame, drawn in the text colour.
            const bool frame = j == y || j == y + h - 1 || i == x || i == x + w - 1;
            pixels[static_cast<std::size_t>(j) * pitch + i] = frame ? ink : back;
        }
    const plat::Surface16 surface{pixels, width, height, pitch};
    plat::DrawTextLine(*m_Font, *text, x + kPadding + 1, y + kPadding, 0, surface, ink);
}

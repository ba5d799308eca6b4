// The shop's tool tip: a small box with a text that the shop draws over its own screen when the
// pointer has rested on a tool's rectangle for the delay. Its owner relays every mouse message
// of the window to it and lets it draw itself after the screen is composed.
//
//     tip.Create(frame);
//     tip.SetDelayTime(100);
//     tip.Activate(true);
//     tip.AddTool(frame, rect, 1);          // rectangle in screen pixels, empty text
//     tip.UpdateTipText("離開", frame, 1);
//     ... tip.RelayEvent(message) for each message; after each render, tip.Draw(...) inside
//     tip.Area(now, ...), and a new render by tip.DueIn(now).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/font.h"
#include "plat/window.h"
#include "ui/geometry.h"

class ToolTip {
public:
    ToolTip();
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    bool Create(plat::WindowId parent);
    void SetDelayTime(std::uint32_t ms) { m_Delay = ms; }
    void Activate(bool active);
    // A tool of window: a rectangle in screen pixels and its text (CP950).
    bool AddTool(plat::WindowId window, const Rect& rect, int toolId, const std::string& text = {});
    void UpdateTipText(const std::string& text, plat::WindowId window, int toolId);
    // Mouse moves choose the tool under the pointer; a button ends the showing of the tip.
    void RelayEvent(const plat::Message& m);

    // The text the tip shows now, or null.
    const std::string* Showing(std::uint32_t now) const;
    // Milliseconds until a tip comes up (the pointer rests on a tool for the delay), or -1
    // when none is on its way.
    long DueIn(std::uint32_t now) const;
    // Where the tip shows now on a screen of width x height (empty when none shows).
    Rect Area(std::uint32_t now, int width, int height) const;
    // Draws the tip, when one shows, near the pointer.
    void Draw(std::uint16_t* pixels, int width, int height, int pitchBytes, std::uint32_t now);

private:
    struct Tool {
        plat::WindowId window;
        int id;
        Rect rect;
        std::string text;
    };

    Tool* Find(plat::WindowId window, int toolId);

    plat::WindowId m_Parent = 0;
    bool m_Active = false;
    std::uint32_t m_Delay = 500;
    std::vector<Tool> m_Tools;
    int m_Hovered = -1;        // index into m_Tools
    bool m_Dismissed = false;  // a click ends the tip until the pointer leaves the tool
    std::uint32_t m_HoverSince = 0;
    int m_PointerX = 0, m_PointerY = 0;
    std::unique_ptr<plat::Font> m_Font;
};

// What the frame's area files share: the common loader and releaser of a widget, the call on a
// widget that may be absent, a widget's own step as a timed action, the gaps of the widgets'
// timed actions and the shared pictures' loader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "HandRules.h"
#include "MainFrame.h"
#include "TimedAction.h"
#include "WidgetScript.h"
#include "WidgetTable.h"
#include "picture/wad.h"
#include "plat/trace.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"

// Calls member (with args) on what the holder holds; nothing when it holds nothing: a widget
// that did not load is never called, and its calls do nothing.
template <typename T, typename Member, typename... Args>
void IfLoaded(const OwnedPtr<T>& holder, Member member, Args&&... args) {
    if (T* held = holder.Get()) std::invoke(member, *held, std::forward<Args>(args)...);
}

// A widget's own step as a timed action: its member called with the time while the widget is
// loaded; the action ends with the widget.
template <typename T, typename Member>
std::uint16_t StepWidget(const OwnedPtr<T>& holder, Member member, std::uint32_t now) {
    T* widget = holder.Get();
    if (!widget) return TIMEDACTION_FINISHED;
    std::invoke(member, *widget, now);
    return TIMEDACTION_RUNNING;
}

// The gaps of the widgets' timed actions.
inline constexpr std::uint16_t kQuickGap = 40;
inline constexpr std::uint16_t kChipGap = 40;  // the chip animations
inline constexpr std::uint16_t kCircleGap = 80;
inline constexpr std::uint16_t kSlowTickGap = 160;
inline constexpr std::uint16_t kEmotionGap = 200;

template <typename W, typename... Extra>
W* CMainFrame::BuildWidget(OwnedPtr<W>& holder, int id, Extra... extra) {
    const WidgetInfo* info = FindWidget(id);
    holder.Assign(new W(m_pScreen.Get(), id));
    if constexpr (requires(W & w, TableHost * host) { w.SetHost(host); }) holder->SetHost(this);
    if (!info || !holder->Create(info->script, extra...)) {
        ReportLoadFailure(id);
        DropWidget(holder);
        return nullptr;
    }
    AddDialog(holder.Get(), id);
    return holder.Get();
}

template <typename W>
bool CMainFrame::BuildShown(OwnedPtr<W>& holder, int id, Action step, std::uint16_t gap) {
    if (!BuildWidget(holder, id)) return false;
    holder->Show();
    AddTimedAction(step, gap, 3);
    return true;
}

template <typename W>
void CMainFrame::DropWidget(OwnedPtr<W>& holder) {
    if (!holder.Get()) return;
    DelDialog(holder.Get(), m_pScreen.Get());
    holder.Reset();
}

// The control ids of a seat panel that the frame gives: the join button of seat n is
// kJoinControl + n, its two further elements kSeatFirst and kSeatSecond + 10 * n.
inline constexpr int kJoinControl = 656;
inline constexpr int kSeatFirst = 661;
inline constexpr int kSeatSecond = 670;

// A picture of the shared tables: from the archive (or the two files without one).
inline bool LoadShared(OwnedPtr<Image>& holder, WadFile* archive, const std::string& colour,
                       const std::string& alpha) {
    holder.Assign(new Image);
    if (holder->LoadFromWadKeyed(archive, colour.c_str(), alpha.c_str(), 0, kWidgetMaskKey, 1))
        return true;
    holder.Reset();
    return false;
}

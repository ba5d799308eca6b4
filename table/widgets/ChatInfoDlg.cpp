/*
 * Builds the chat board from its script and runs the fade of its message area. SetFadingAlpha
 * applies one alpha to the line list, both scroll buttons and the board. OnNewLine sets that alpha
 * to full and starts a wait, and AnimaFade, called over and over with the clock, moves the fade
 * from waiting to fading to faded out. Clicks on the scroll buttons reach ScrollUp and ScrollDown
 * through OnCtrlEvent, and both move the list's first visible line.
 */
#include "ChatInfoDlg.h"

#include <initializer_list>

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// The edit box: white text on a transparent key; the lines: black on a green key.
constexpr std::uint32_t kEditText = 0xFFFFFF;
constexpr std::uint32_t kEditKey = 0x000000;
constexpr std::uint32_t kListColour = 0x000000;
constexpr std::uint32_t kListKey = 0x00FF00;

}  // namespace

bool ChatInfoDlg::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    if (!AddPicture(*panel, s, "BACKPIC", m_pBackImage, "BACKIMG", m_pBack)) return false;
    if (!s.Key("BOARD_PIC", names) || !s.Load(m_pBoardImage, names) || !s.Key("BOARD_IMG", box) ||
        !AddPicture(*panel, m_pBoard, box, m_pBoardImage.Get(), true, IDC_CHAT_BOARD))
        return false;
    // The board takes clicks on its whole rectangle.
    m_pBoard->enabled = 1;
    m_pBoard->preciseHit = 0;

    // "KEY = colour alpha x y w h": the picture first.
    auto scroll = [&](const char* key, OwnedPtr<Image>& image, OwnedPtr<Button>& button, int id) {
        return s.Key(key, names, box) && s.Load(image, names) &&
               AddButton(*panel, button, id, box, image.Get());
    };
    if (!scroll("LISTBOX_UP", m_pUpImage, m_pUp, IDC_CHAT_UP) ||
        !scroll("LISTBOX_DOWN", m_pDownImage, m_pDown, IDC_CHAT_DOWN))
        return false;

    if (!s.Key("CHAT_EDITBOX", box)) return false;
    // The edit box is created directly and then added as a child so the panel draws it. It is not
    // in SetFadingAlpha's list, so it never fades.
    m_pEdit.Assign(new EditBox);
    const Rect editRect = box.ToRect();
    if (!m_pEdit->Create(IDC_CHAT_EDIT, &editRect, nullptr, nullptr, "", kEditText, kEditKey, true,
                         true))
        return false;
    panel->AddChild(m_pEdit.Get(), 0);

    if (!s.Key("CHAT_LISTBOX", box)) return false;
    m_pList.Assign(new LineList);
    const Rect listRect = box.ToRect();
    // The list takes control id 0.
    if (!m_pList->Create(0, &listRect, nullptr, kListColour, kListKey, true, true)) return false;
    panel->AddChild(m_pList.Get(), 0);
    // Build ends with SetTransparent, so the board stays faded out until the first new line.
    return SetTransparent();
}

void ChatInfoDlg::SetFadingAlpha(int alpha) {
    m_Alpha = alpha;
    // The background and the edit box are left out, so they keep their alpha.
    for (Element* e :
         std::initializer_list<Element*>{m_pList.Get(), m_pUp.Get(), m_pDown.Get(), m_pBoard.Get()})
        if (e) e->SetAlpha(alpha);
}

bool ChatInfoDlg::SetTransparent() {
    SetFadingAlpha(0);
    m_FadeState = FADE_OUT;
    return true;
}

void ChatInfoDlg::OnNewLine(std::uint32_t now) {
    SetFadingAlpha(255);
    m_FadeState = FADE_WAIT;
    m_FadeTime = now;
}

int ChatInfoDlg::AnimaFade(std::uint32_t now) {
    // Unsigned subtraction keeps the elapsed time correct when the clock wraps.
    const std::uint32_t since = now - m_FadeTime;
    switch (m_FadeState) {
        case FADE_WAIT:
            if (since >= kFadeWait) {
                m_FadeState = FADE_FADING;
                m_FadeTime = now;
            }
            return 0;
        case FADE_FADING:
            // Each 80 ms step takes 25 off. From 255, ten steps reach 5, and the eleventh sets 0
            // and enters FADE_OUT, at least 2880 ms after the new line.
            if (since >= kFadeStep) {
                if (m_Alpha > kFadeAmount) {
                    SetFadingAlpha(m_Alpha - kFadeAmount);
                } else {
                    SetFadingAlpha(0);
                    m_FadeState = FADE_OUT;
                }
                m_FadeTime = now;
            }
            return 0;
        case FADE_OUT:
            // Returns 2 on every call while faded out, until OnNewLine restarts the wait.
            return 2;
        default:
            return 0;
    }
}

void ChatInfoDlg::OnCtrlEvent(int controlId, int event) {
    if (event != kCtrlClick) return;
    if (controlId == IDC_CHAT_UP) ScrollUp();
    if (controlId == IDC_CHAT_DOWN) ScrollDown();
}

void ChatInfoDlg::ScrollUp() {
    LineList* list = m_pList.Get();
    if (!list) return;
    // The first line never goes below 0, and Refresh runs even when nothing moved.
    if (list->first > 0) --list->first;
    list->Refresh();
}

void ChatInfoDlg::ScrollDown() {
    LineList* list = m_pList.Get();
    if (!list) return;
    const int n = list->LineCount();
    // With 5 lines, first 3 becomes 4, and first 4 stays 4.
    if (list->first + 1 < n)
        ++list->first;
    else
        list->first = n > 0 ? n - 1 : 0;  // an empty list keeps its first row
    list->Refresh();
}

void ChatInfoDlg::ClearInput() {
    if (m_pEdit.Get()) m_pEdit->SetText("");
}

// The chat board (dialog 10): the message lines over a board picture, two scroll buttons and
// the edit box the member types chat into. The board, the lines and the scroll buttons fade out
// two seconds after the last new line and come back at full opacity with the next one; the
// background and the edit box never fade. The frame adds the lines, reads the edit box and
// sends its text.
#pragma once
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;

// Control ids of the chat board.
inline constexpr int IDC_CHAT_EDIT = 600;
inline constexpr int IDC_CHAT_UP = 601;
inline constexpr int IDC_CHAT_DOWN = 602;
inline constexpr int IDC_CHAT_BOARD = 604;

class ChatInfoDlg : public ScriptWidget {
public:
    // The fade: states, the wait before it, its step and what a step takes off.
    enum FadeState : int { FADE_WAIT = 0, FADE_FADING = 1, FADE_OUT = 2 };
    static constexpr std::uint32_t kFadeWait = 2000;
    static constexpr std::uint32_t kFadeStep = 80;
    static constexpr int kFadeAmount = 25;

    // Hidden; the frame puts the panel on the screen at the end of loading.
    ChatInfoDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // Clicks on the scroll buttons scroll; nothing else does.
    void OnCtrlEvent(int controlId, int event) override;

    // Alpha 0 on the fading elements. Always true.
    bool SetTransparent();
    // Full opacity, and the two-second wait starts again at now.
    void OnNewLine(std::uint32_t now);
    // One step of the fade: 2 once faded out, else 0.
    int AnimaFade(std::uint32_t now);
    void ScrollUp();
    // Down by one while a line stays below; an empty list stays at its first row.
    void ScrollDown();
    void ClearInput();

    // The common alpha of the fading elements.
    int Alpha() const { return m_Alpha; }
    int FadeState() const { return m_FadeState; }
    EditBox* Edit() const { return m_pEdit.Get(); }
    LineList* List() const { return m_pList.Get(); }

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pBackImage;
    OwnedPtr<Image> m_pUpImage;
    OwnedPtr<Image> m_pDownImage;
    OwnedPtr<Image> m_pBoardImage;
    OwnedPtr<Picture> m_pBack;
    OwnedPtr<EditBox> m_pEdit;
    OwnedPtr<LineList> m_pList;
    OwnedPtr<Button> m_pUp;
    OwnedPtr<Button> m_pDown;
    OwnedPtr<Picture> m_pBoard;

private:
    // Builds the board from its script ("resource//chatinfo.scp"); the fading elements start
    // transparent and faded out.
    bool Build(WidgetScript& s, const Box& group) override;

    void SetFadingAlpha(int alpha);

    std::uint32_t m_FadeTime = 0;
    int m_FadeState = FADE_OUT;
    int m_Alpha = 0;
};

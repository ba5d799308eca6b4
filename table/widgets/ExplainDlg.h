// The rules book (dialog 58): a book that opens in eight frames, shows five pages turned with
// the next (3001) and last (3002) buttons, and closes with its frames played backwards, after
// turning back to its first page, when the member closes it (3003) or presses the tool bar's rule
// button again. Frame 7 is the open book and also page 0; page picture k shows page k + 1. The
// frame polls Anima every 80 ms and releases the book when it reports it closed.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

// Control ids of the rules book.
inline constexpr int IDC_EXPLAIN_NEXT = 3001;
inline constexpr int IDC_EXPLAIN_LAST = 3002;
inline constexpr int IDC_EXPLAIN_CLOSE = 3003;

class ExplainDlg : public ScriptWidget {
public:
    static constexpr int kFrames = 8;
    static constexpr int kPagePictures = 5;
    static constexpr int kLastPage = 4;
    // A step of the animations is due when more than this has passed since the last one.
    static constexpr std::uint32_t kStepGap = 80;
    // Anima's results.
    enum Result : int { ANIMA_NONE = 0, ANIMA_OPENED = 1, ANIMA_CLOSED = 2 };

    // Hidden, and appended to the screen's drawing list at once.
    ExplainDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // SetOpen(true). Always true.
    bool Open();
    // Starts opening (from frame 0 and page 0) or closing (from frame 7 and the current page),
    // whatever the book was doing.
    void SetOpen(bool open);
    // One step of the opening or the closing with the time: a result above.
    int Anima(std::uint32_t now);
    int AnimaOpen(std::uint32_t now);
    int AnimaClose(std::uint32_t now);
    // The next page, at most page 4; the previous page, at least page 0 (frame 7 shows).
    void NextPage();
    void PrevPage();

    int GetPage() const { return m_Page; }
    void SetPage(int page) { m_Page = page; }
    bool IsOpen() const { return m_Open != 0; }
    int Frame() const { return m_Frame; }
    int StepIndex() const { return m_Step; }
    // The next (3001) or last (3002) button enabled or disabled.
    void EnablePageButton(int controlId, bool enabled);

    // Pictures before the elements that show them.
    std::array<OwnedPtr<Image>, kPagePictures> m_pPageImage;
    std::array<OwnedPtr<Image>, kFrames> m_pFrameImage;
    OwnedPtr<Picture> m_pBook;  // takes the clicks that land on it
    OwnedPtr<Button> m_pNextBtn, m_pLastBtn, m_pCloseBtn;

private:
    // Builds the book from its script ("resource//explain.wad"), then Open. The picture counts
    // may be at most 8 and 5, and each name pattern must hold one integer.
    bool Build(WidgetScript& s, const Box& group) override;

    bool Due(std::uint32_t now) const { return now - m_Clock > kStepGap; }
    // The book shows a frame or a page picture; a picture that is missing changes nothing.
    void ShowFrame(int frame);
    void ShowPage(int picture);
    void ShowButtons(bool shown);

    int m_Frame = 0;
    int m_Page = 0;
    std::uint32_t m_Clock = 0;
    std::uint8_t m_Open = 0;
    int m_Step = 0;
};

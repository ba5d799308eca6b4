/*
 * Animates a rules book. Opening plays the frame pictures forward and then shows the page buttons;
 * closing hides the buttons, turns back through the page pictures and plays the frames backwards.
 * SetOpen picks the direction and resets m_Step. Each Anima call advances a small state machine,
 * with timed steps waiting until more than kStepGap ms have passed since m_Clock. NextPage and
 * PrevPage move m_Page between 0 and 4; page 0 is the last frame picture, and page k above 0 is
 * page picture k - 1.
 */
#include "ExplainDlg.h"

#include <string>

#include "WidgetScript.h"
#include "ui/panel.h"

bool ExplainDlg::Build(WidgetScript& s, const Box&) {
    Box box;
    // "KEY = count pattern alpha-pattern": picture i from the patterns filled with i.
    auto pictures = [&](const char* key, auto& list) {
        int count = 0;
        std::string pattern, alphaPattern;
        // The count may run from 0 to the array's size, 8 frames or 5 pages; entries beyond the
        // count are not loaded.
        if (!s.Key(key) || !s.ReadCount(count, 0, static_cast<int>(list.size())) ||
            !s.Read(pattern, alphaPattern))
            return false;
        for (int i = 0; i < count; ++i) {
            std::string colour, alpha;
            const int number[] = {i};
            // Each pattern is filled with the index, so entry 3 loads the colour and alpha names
            // made from 3.
            if (!FormatName(pattern, number, colour) || !FormatName(alphaPattern, number, alpha))
                return s.Fail("a name pattern does not take one number");
            if (!s.Load(list[i], colour, alpha)) return false;
        }
        return true;
    };
    if (!pictures("OPEN_PIC", m_pFrameImage) || !pictures("PAGE_PIC", m_pPageImage)) return false;

    // The book: hidden until its first frame, then taking every click on it.
    if (!s.Key("OPEN_IMG", box) || !AddPicture(*panel, m_pBook, box, m_pFrameImage[0].Get(), false))
        return s.Fail("no book");
    // Enabling the picture lets the book take the clicks that land on it.
    m_pBook->enabled = 1;

    // "KEY = x y w h name": the buttons' keyed pictures, hidden until the book has opened.
    auto button = [&](const char* key, OwnedPtr<Button>& b, int id) {
        std::string name;
        return s.Key(key, box, name) &&
               (AddKeyedButton(*panel, b, id, box, s.Archive(), name, false) ||
                s.Fail("the button does not load"));
    };
    if (!button("BTN_NEXT", m_pNextBtn, IDC_EXPLAIN_NEXT) ||
        !button("BTN_LAST", m_pLastBtn, IDC_EXPLAIN_LAST) ||
        !button("BTN_CLOSE", m_pCloseBtn, IDC_EXPLAIN_CLOSE))
        return false;
    // Build ends by starting the opening animation from frame 0.
    return Open();
}

bool ExplainDlg::Open() {
    SetOpen(true);
    return true;
}

void ExplainDlg::SetOpen(bool open) {
    m_Open = open ? 1 : 0;
    // Every change of direction restarts that animation from its first step, whatever step the
    // other one had reached.
    m_Step = 0;
    if (open) {
        m_Frame = 0;
        m_Page = 0;
    } else {
        m_Frame = kFrames - 1;
    }
}

void ExplainDlg::ShowFrame(int frame) {
    if (frame < 0 || frame >= kFrames || !m_pBook.Get()) return;
    m_pBook->SetImage(m_pFrameImage[frame].Get(), nullptr);
}

void ExplainDlg::ShowPage(int picture) {
    if (picture < 0 || picture >= kPagePictures || !m_pBook.Get()) return;
    m_pBook->SetImage(m_pPageImage[picture].Get(), nullptr);
}

void ExplainDlg::ShowButtons(bool shown) {
    for (auto* b : {m_pNextBtn.Get(), m_pLastBtn.Get(), m_pCloseBtn.Get()})
        if (b) shown ? b->Show() : b->Hide();
}

void ExplainDlg::EnablePageButton(int controlId, bool enabled) {
    // Only the next and last ids map to a button; the close id or any other id leaves everything
    // as it is.
    Button* b = controlId == IDC_EXPLAIN_NEXT   ? m_pNextBtn.Get()
                : controlId == IDC_EXPLAIN_LAST ? m_pLastBtn.Get()
                                                : nullptr;
    if (!b) return;
    if (enabled)
        b->Enable();
    else
        b->Disable();
}

int ExplainDlg::Anima(std::uint32_t now) {
    return m_Open ? AnimaOpen(now) : AnimaClose(now);
}

int ExplainDlg::AnimaOpen(std::uint32_t now) {
    switch (m_Step) {
        case 0:
            if (!Due(now)) return ANIMA_NONE;
            ShowFrame(m_Frame);
            // Showing frame 7 pushes m_Frame to 8, which is pulled back to 7 and ends the frames;
            // eight due steps show frames 0 to 7.
            if (++m_Frame >= kFrames) {
                m_Frame = kFrames - 1;
                m_Page = 0;
                m_Step = 1;
            }
            m_Clock = now;
            return ANIMA_NONE;
        case 1:
            // Shows the buttons and reports ANIMA_OPENED once; step 2 then returns ANIMA_NONE on
            // every later call.
            ShowButtons(true);
            m_Step = 2;
            return ANIMA_OPENED;
        default:
            return ANIMA_NONE;
    }
}

int ExplainDlg::AnimaClose(std::uint32_t now) {
    switch (m_Step) {
        case 0:
            // The buttons go at once, without waiting for a due time.
            ShowButtons(false);
            m_Step = 1;
            return ANIMA_NONE;
        case 1:
            // Back one page a step down to page 1, whose picture shows as the last.
            if (!Due(now)) return ANIMA_NONE;
            // From page 4, the due steps show page pictures 3, 2, 1 and then 0 before the frames.
            // From page 0, the frames start at the next due step with nothing shown.
            if (m_Page >= 2) {
                ShowPage(m_Page - 1);
                --m_Page;
            } else {
                if (m_Page == 1) ShowPage(0);
                m_Frame = kFrames - 1;
                m_Step = 2;
            }
            m_Clock = now;
            return ANIMA_NONE;
        case 2:
            if (!Due(now)) return ANIMA_NONE;
            // Step 3 is chosen before frame 0 is drawn, so frames 7 down to 0 all show and m_Frame
            // ends at -1.
            if (m_Frame <= 0) m_Step = 3;
            ShowFrame(m_Frame);
            --m_Frame;
            m_Clock = now;
            return ANIMA_NONE;
        case 3:
            // ANIMA_CLOSED is returned once, on the call after frame 0, without waiting.
            m_Step = 4;
            return ANIMA_CLOSED;
        default:
            return ANIMA_NONE;
    }
}

void ExplainDlg::NextPage() {
    // At page 4 the page stays 4 and nothing is redrawn. Otherwise page k shows picture k - 1;
    // going from page 0 to 1 shows picture 0.
    if (++m_Page > kLastPage) {
        m_Page = kLastPage;
        return;
    }
    ShowPage(m_Page - 1);
}

void ExplainDlg::PrevPage() {
    if (--m_Page < 0) {
        m_Page = 0;
        return;
    }
    // Back on page 0, the open book, frame 7, shows again.
    if (m_Page == 0)
        ShowFrame(kFrames - 1);
    else
        ShowPage(m_Page - 1);
}

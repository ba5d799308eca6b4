#include "ExplainDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//explain.wad";

class Book : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("explain.wad", edit);
        book_ = std::make_unique<ExplainDlg>(&screen_, IDD_EXPLAIN);
        return book_->Create(kPath);
    }
    int Step(std::uint32_t after = 81) {
        clock_.Advance(after);
        return book_->Anima(clock_.NowMs());
    }
    bool ButtonsShown() const {
        return book_->m_pNextBtn->IsVisible() && book_->m_pLastBtn->IsVisible() &&
               book_->m_pCloseBtn->IsVisible();
    }
    const Image* Shown() const { return book_->m_pBook->image; }
    void Open() {
        for (int i = 0; i < 20 && Step() != ExplainDlg::ANIMA_OPENED; ++i) {
        }
    }
    std::unique_ptr<ExplainDlg> book_;
};

TEST_F(Book, CreateBuildsFromTheGeneratedPackAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_TRUE(book_->IsOpen());
    EXPECT_EQ(book_->GetPage(), 0);
    EXPECT_FALSE(ButtonsShown());
    EXPECT_STREQ(FindWidget(IDD_EXPLAIN)->failText, "load explain dialog fail!!");

    const std::vector<ScriptEdit> cases = BrokenScripts(
        {"GROUP", "OPEN_PIC", "PAGE_PIC", "OPEN_IMG", "BTN_NEXT", "BTN_LAST", "BTN_CLOSE"},
        {{"OPEN_PIC", "9 resource/book_open%d.bmp resource/book_open%da.bmp"},
         {"PAGE_PIC", "6 resource/book_page%d.bmp resource/book_page%da.bmp"},
         {"OPEN_PIC", "-1 resource/book_open%d.bmp resource/book_open%da.bmp"},
         {"PAGE_PIC", "5 resource/book_page%x.bmp resource/book_page%da.bmp"},
         {"PAGE_PIC", "5 resource/book_page%d.bmp resource/book_page%d%da.bmp"},
         {"BTN_NEXT", "392 316 72 28 resource/nowhere.bmp"}});
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;

    WriteArchive("explain.wad", {}, {"book_page3.bmp"});
    ExplainDlg missing(&screen_, IDD_EXPLAIN);
    EXPECT_FALSE(missing.Create(kPath));
}

TEST_F(Book, OpensInEightFramesThenShowsItsButtons) {
    ASSERT_TRUE(Build());
    for (int f = 0; f < ExplainDlg::kFrames; ++f) {
        EXPECT_EQ(Step(), ExplainDlg::ANIMA_NONE) << f;
        EXPECT_EQ(Shown(), book_->m_pFrameImage[f].Get()) << f;
        // A step not more than 80 ms after the last changes nothing.
        if (f == 2) {
            EXPECT_EQ(Step(80), ExplainDlg::ANIMA_NONE);
            EXPECT_EQ(Shown(), book_->m_pFrameImage[f].Get());
        }
    }
    EXPECT_FALSE(ButtonsShown());
    EXPECT_EQ(Step(1), ExplainDlg::ANIMA_OPENED);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_EQ(book_->GetPage(), 0);
    EXPECT_EQ(Step(), ExplainDlg::ANIMA_NONE);
}

TEST_F(Book, PagesStayWithinTheBook) {
    ASSERT_TRUE(Build());
    Open();
    const struct {
        bool next;
        int page;
        int picture;  // -1: the open book's frame
    } steps[] = {{false, 0, -1}, {true, 1, 0},  {true, 2, 1},  {true, 3, 2},  {true, 4, 3},
                 {true, 4, 3},   {false, 3, 2}, {false, 2, 1}, {false, 1, 0}, {false, 0, -1}};
    for (const auto& s : steps) {
        s.next ? book_->NextPage() : book_->PrevPage();
        EXPECT_EQ(book_->GetPage(), s.page);
        const Image* want =
            s.picture < 0 ? book_->m_pFrameImage[7].Get() : book_->m_pPageImage[s.picture].Get();
        EXPECT_EQ(Shown(), want) << s.page;
    }
}

// The contents on the opened book promise chapters: the next button turns to each of them in
// the order listed, and to no page they leave out.
TEST_F(Book, TheNextButtonTurnsToEveryChapterTheContentsList) {
    ASSERT_TRUE(Build());
    Open();
    std::vector<std::string> turnedTo;
    for (int page = book_->GetPage(); book_->NextPage(), book_->GetPage() != page;
         page = book_->GetPage()) {
        int picture = -1;
        for (int k = 0; k < ExplainDlg::kPagePictures; ++k)
            if (Shown() == book_->m_pPageImage[k].Get()) picture = k;
        turnedTo.push_back(mkres::BookPageTitle(picture));
    }
    EXPECT_EQ(turnedTo, mkres::BookContents());
}

TEST_F(Book, ClosingTurnsBackThePagesThenPlaysTheFramesBackwards) {
    ASSERT_TRUE(Build());
    Open();
    for (int i = 0; i < 3; ++i)
        book_->NextPage();
    book_->SetOpen(false);
    EXPECT_EQ(Step(1), ExplainDlg::ANIMA_NONE);  // the buttons go first
    EXPECT_FALSE(ButtonsShown());
    std::vector<const Image*> shown;
    int result = ExplainDlg::ANIMA_NONE;
    for (int i = 0; i < 30 && result != ExplainDlg::ANIMA_CLOSED; ++i) {
        result = Step();
        if (shown.empty() || shown.back() != Shown()) shown.push_back(Shown());
    }
    ASSERT_EQ(result, ExplainDlg::ANIMA_CLOSED);
    // Page 3 (picture 2) shows first, then pages 2 and 1, then the frames from the open book.
    std::vector<const Image*> want = {book_->m_pPageImage[2].Get(), book_->m_pPageImage[1].Get(),
                                      book_->m_pPageImage[0].Get()};
    for (int f = ExplainDlg::kFrames - 1; f >= 0; --f)
        want.push_back(book_->m_pFrameImage[f].Get());
    EXPECT_EQ(shown, want);
}

// A page step while the book turns its pages back to close it (the page operations do not look
// at the closing): the book goes on closing from the page it stepped to.
TEST_F(Book, APageStepWhileTheBookClosesIsWhereTheClosingGoesOn) {
    ASSERT_TRUE(Build());
    Open();
    for (int i = 0; i < 3; ++i)
        book_->NextPage();
    book_->SetOpen(false);
    Step(1);  // the buttons go
    Step();   // page 3 shows, the book is on page 2
    ASSERT_EQ(book_->GetPage(), 2);
    book_->NextPage();
    EXPECT_EQ(book_->GetPage(), 3);
    EXPECT_EQ(Shown(), book_->m_pPageImage[2].Get());
    std::vector<int> pages;
    int result = ExplainDlg::ANIMA_NONE;
    for (int i = 0; i < 30 && result != ExplainDlg::ANIMA_CLOSED; ++i) {
        result = Step();
        pages.push_back(book_->GetPage());
    }
    ASSERT_EQ(result, ExplainDlg::ANIMA_CLOSED);
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.begin() + 3), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(Shown(), book_->m_pFrameImage[0].Get());
}

TEST_F(Book, GoldenPictures) {
    ASSERT_TRUE(Build());
    book_->Show();
    Step();
    Step();
    Step();
    EXPECT_EQ(CompareGolden("book_opening", screen_), "");
    Open();
    EXPECT_EQ(CompareGolden("book_open", screen_), "");
    book_->NextPage();
    book_->NextPage();
    EXPECT_EQ(CompareGolden("book_page2", screen_), "");
}

}  // namespace

/*
 * Tests ExplainDlg, a book dialog built from a script in an archive. The tests cover building and
 * refusing broken scripts, the opening frames, turning pages within bounds, and the contents and
 * odds pages as read back from the rendered screen. They also cover closing, a page step made
 * while closing, and golden pictures. The fixture's Build must run before any other helper. Step
 * advances a fake clock and calls Anima. Shown compares the book widget's image pointer by
 * identity. ShownBook renders the screen and keeps the dark pixels inside the book's box.
 */
#include "ExplainDlg.h"
#include "PayoutTable.h"
#include "WidgetTable.h"
#include "layout.h"
#include "plat/codec.h"
#include "text_ink.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;
using testing_support::DarkInk;
using testing_support::FindText;
using testing_support::Ink;
using testing_support::ShowsLine;
using testing_support::TextInk;
using testing_support::TextPlace;

constexpr const char* kPath = "resource//explain.wad";

class Book : public WidgetTest {
protected:
    // Each call writes the archive again, applying the optional edit to the script, and replaces
    // book_ with a fresh dialog. A loop over broken scripts therefore never reuses a dialog that
    // an earlier case left half-built. The result is what Create returns.
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("explain.wad", edit);
        book_ = std::make_unique<ExplainDlg>(&screen_, IDD_EXPLAIN);
        return book_->Create(kPath);
    }
    // The default of 81 ms is one more than the 80 ms that the opening test shows is too short to
    // move the animation. One default step therefore advances it by exactly one picture. The
    // result is Anima's: ANIMA_NONE, ANIMA_OPENED or ANIMA_CLOSED.
    int Step(std::uint32_t after = 81) {
        clock_.Advance(after);
        return book_->Anima(clock_.NowMs());
    }
    // True only when all three buttons are visible at once.
    bool ButtonsShown() const {
        return book_->m_pNextBtn->IsVisible() && book_->m_pLastBtn->IsVisible() &&
               book_->m_pCloseBtn->IsVisible();
    }
    // The pointer identifies which loaded frame or page picture the book widget holds at the
    // moment.
    const Image* Shown() const { return book_->m_pBook->image; }
    // The dark pixels of the book as the screen shows it.
    Ink ShownBook() {
        // Rendering first makes the buffer match the dialog's current state and not the last
        // render.
        screen_.Render();
        const std::vector<std::uint8_t> rgb = ScreenRgb(screen_);
        // The book's box in screen coordinates is the group's offset plus the book's offset within
        // it, with the book's own size.
        const mkres::Box at = {mkres::kBookGroup.x + mkres::kBook.x,
                               mkres::kBookGroup.y + mkres::kBook.y, mkres::kBook.w,
                               mkres::kBook.h};
        std::vector<std::uint32_t> book;
        for (int y = at.y; y < at.y + at.h; ++y)
            for (int x = at.x; x < at.x + at.w; ++x) {
                // The row stride is 800 pixels, the screen width, at three bytes each.
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 800 + x) * 3];
                // Packed as 0xRRGGBB for DarkInk.
                book.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
            }
        return DarkInk(book, at.w, at.h);
    }
    // Takes at most 20 steps of 81 ms and stops at the first ANIMA_OPENED. It does not check that
    // the book opened, so callers rely on later assertions.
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

    // Each case is named, and its edit must make Create fail. The replacements give the open and
    // page pictures a wrong count or a wrong format, and point a button at a picture that is not
    // in the archive.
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

    // This archive leaves out one page picture. A separate dialog on the stack is used, so book_
    // still holds the dialog from the last Build.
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
    // After the last frame, a step of only 1 ms reports the opening and shows the buttons.
    EXPECT_EQ(Step(1), ExplainDlg::ANIMA_OPENED);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_EQ(book_->GetPage(), 0);
    // The opening is reported once; later steps return ANIMA_NONE again.
    EXPECT_EQ(Step(), ExplainDlg::ANIMA_NONE);
}

TEST_F(Book, PagesStayWithinTheBook) {
    ASSERT_TRUE(Build());
    Open();
    // Page 0 shows the last opening frame (index 7 of the eight frames). Page n shows page picture
    // n-1. The next button stops at page 4 and the last button stops at page 0, each leaving the
    // picture unchanged.
    const struct {
        bool next;
        int page;
        int picture;  // -1: the open book's frame
    } steps[] = {{false, 0, -1}, {true, 1, 0},  {true, 2, 1},  {true, 3, 2},  {true, 4, 3},
                 {true, 4, 3},   {false, 3, 2}, {false, 2, 1}, {false, 1, 0}, {false, 0, -1}};
    for (const auto& s : steps) {
        // NextPage and PrevPage both return nothing, so this conditional only chooses which one to
        // call.
        s.next ? book_->NextPage() : book_->PrevPage();
        EXPECT_EQ(book_->GetPage(), s.page);
        const Image* want =
            s.picture < 0 ? book_->m_pFrameImage[7].Get() : book_->m_pPageImage[s.picture].Get();
        EXPECT_EQ(Shown(), want) << s.page;
    }
}

// The contents on the opened book promise chapters: the next button turns to each of them in
// the order listed, each page under its chapter's title and with its number, which stands clear
// of the spine where the two pages meet. The pages are read back from the screen.
TEST_F(Book, EveryPageShowsTheChapterTheContentsListForItAndItsNumber) {
    ASSERT_TRUE(Build());
    Open();
    const std::vector<std::string> chapters = mkres::BookContents();
    ASSERT_FALSE(chapters.empty());
    // The contents are read on page 0, the open book's frame, before any page turn.
    const Ink contents = ShownBook();
    for (const std::string& chapter : chapters)
        EXPECT_FALSE(FindText(contents, TextInk(chapter, mkres::kBookLineHeight)).empty())
            << "the contents do not list " << plat::Cp950ToUtf8(chapter);

    // Chapter i is expected on page i+1, which the i-th press of the next button reaches.
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const int page = book_->GetPage();
        book_->NextPage();
        // ASSERT ends the test when the book runs out of pages before the chapters do.
        ASSERT_NE(book_->GetPage(), page) << "no page for chapter " << i + 1;
        const Ink shown = ShownBook();
        EXPECT_FALSE(FindText(shown, TextInk(chapters[i], mkres::kBookTitleHeight, true)).empty())
            << "page " << i + 1 << " is not headed " << plat::Cp950ToUtf8(chapters[i]);
        const Ink number = TextInk(std::to_string(i + 1), mkres::kBookNumberHeight);
        const std::vector<TextPlace> numbers = FindText(shown, number);
        EXPECT_FALSE(numbers.empty()) << "page " << i + 1 << " shows no number";
        // The spine is taken at half the book's width. Each place the number is found must end
        // more than 4 pixels left of it or begin more than 4 pixels right of it.
        const int spine = mkres::kBook.w / 2;
        for (const TextPlace& at : numbers) {
            const int left = at.x + number.dx, right = left + number.w;
            EXPECT_TRUE(right < spine - 4 || left > spine + 4)
                << "page " << i + 1 << "'s number at x " << left << " to " << right
                << " touches the spine at " << spine;
        }
    }
}

// Every payout the table's payout table books is listed with its odds, booked by the payout
// table itself: for a player without a caste, and for each caste that it pays more (named in the
// table's head), a row: the payout's name and the odds, on one line.
TEST_F(Book, TheOddsListEveryPayoutThePayoutTableBooks) {
    using Booking = mkres::PayoutBooking;
    constexpr int kStake = 1000;
    // What a stake returns under a booking for a seat of the given caste; returned 0 when the
    // table books nothing for it.
    struct Booked {
        int stake, returned;
    };
    // A fresh PayoutTable is made for each booking, with the caste in all four seat options and a
    // bet of kStake on seat 0. The stake returned is the bet the booking applies to, which is the
    // insurance bet for insurance and kStake otherwise.
    auto book = [](Booking b, int caste) -> Booked {
        PayoutTable t;
        t.SetSeatOptions(caste, caste, caste, caste);
        t.SetBet(0, kStake);
        switch (b.kind) {
            case Booking::Hand:
                t.PayHand(0, 0, b.code);
                return {kStake, t.Payout(0, 0)};
            case Booking::Result:
                t.PayResult(0, 0, b.code);
                return {kStake, t.Payout(0, 0)};
            case Booking::Insurance:
                t.SetInsurance(0);
                t.PayInsurance(0);
                return {t.InsuranceBet(0), t.InsurancePayout(0)};
            case Booking::EvenMoney:
                t.PayEvenMoney(0);
                return {kStake, t.InsurancePayout(0)};
            case Booking::Surrender:
                t.Surrender(0);
                return {kStake, t.Payout(0, 0)};
        }
        // Reached only for a kind the switch does not name; it counts as nothing booked.
        return {kStake, 0};
    };
    // Insurance, even money and surrender are always listed. The hand and result codes from -1 to
    // 16 are added only when they return something for a seat of caste 0.
    std::vector<Booking> bookings = {
        {Booking::Insurance}, {Booking::EvenMoney}, {Booking::Surrender}};
    for (int code = -1; code <= 16; ++code)
        for (Booking::Kind kind : {Booking::Hand, Booking::Result})
            if (book({kind, code}, 0).returned > 0) bookings.push_back({kind, code});
    // The odds text comes from BookOdds applied to the stake and the amount returned. For example,
    // a 1000 stake booked under one caste is compared with the same booking under caste 0.
    auto odds = [&](Booking b, int caste) {
        const Booked booked = book(b, caste);
        return mkres::BookOdds(booked.stake, booked.returned);
    };
    std::vector<int> raised;
    // A caste counts as raised when any booking's odds differ from caste 0's. The break adds each
    // caste only once.
    for (int caste = 1; caste < kCasteCount; ++caste)
        for (Booking b : bookings)
            if (odds(b, caste) != odds(b, 0)) {
                raised.push_back(caste);
                break;
            }
    ASSERT_FALSE(raised.empty());

    ASSERT_TRUE(Build());
    Open();
    std::vector<Ink> pages;
    // Page starts at -1, so the first pass always runs. The loop stops when NextPage leaves the
    // page unchanged: on page 4 the next press stays on 4 and the condition fails. Each page, the
    // last one included, is captured once.
    for (int page = -1; page != book_->GetPage(); book_->NextPage()) {
        page = book_->GetPage();
        pages.push_back(ShownBook());
    }
    // True when any captured page shows all the given texts on one line at the given height.
    auto shown = [&](const std::vector<std::string>& line, int height) {
        const std::vector<std::string_view> texts(line.begin(), line.end());
        for (const Ink& page : pages)
            if (ShowsLine(page, texts, height)) return true;
        return false;
    };
    for (int caste : raised)
        EXPECT_TRUE(shown({mkres::CasteName(caste)}, mkres::kBookLineHeight))
            << "no column for caste " << caste;
    for (Booking b : bookings) {
        const std::string name = mkres::BookPayoutName(b);
        // The row holds the name, then the odds for caste 0, then the odds for each raised caste
        // in the same order as the column heads.
        std::vector<std::string> row = {name, odds(b, 0)};
        for (int caste : raised)
            row.push_back(odds(b, caste));
        std::string described;
        for (const std::string& text : row)
            described += plat::Cp950ToUtf8(text) + " ";
        // An empty name fails the row even if the odds are found.
        EXPECT_TRUE(!name.empty() && shown(row, mkres::kBookLineHeight))
            << "booking kind " << b.kind << " code " << b.code << ": no row " << described;
    }
}

TEST_F(Book, ClosingTurnsBackThePagesThenPlaysTheFramesBackwards) {
    ASSERT_TRUE(Build());
    Open();
    for (int i = 0; i < 3; ++i)
        book_->NextPage();
    book_->SetOpen(false);
    // The first step after closing hides the buttons and changes no picture.
    EXPECT_EQ(Step(1), ExplainDlg::ANIMA_NONE);  // the buttons go first
    EXPECT_FALSE(ButtonsShown());
    std::vector<const Image*> shown;
    int result = ExplainDlg::ANIMA_NONE;
    // Thirty steps is a cap; the loop ends at ANIMA_CLOSED. A picture is recorded only when it
    // differs from the last one recorded, so a picture held over several steps counts once.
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
    // Page picture 2 is on show while GetPage already reports 2, so the page counter runs one
    // ahead of the picture.
    Step();   // page 3 shows, the book is on page 2
    ASSERT_EQ(book_->GetPage(), 2);
    // Stepping forward sets page 3 but keeps the same picture, because page 3's picture is page
    // picture 2.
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
    // From page 3 the closing goes on to 2 and then 1. Only the first three steps are checked, and
    // the book ends on the first opening frame.
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.begin() + 3), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(Shown(), book_->m_pFrameImage[0].Get());
}

TEST_F(Book, GoldenPictures) {
    ASSERT_TRUE(Build());
    // Three default steps after Show catch the book part-way through its opening frames.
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

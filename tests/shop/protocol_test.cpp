// The shop protocol: the server's messages, read from texts as they come off the wire, and what
// the dialog shows and does after each.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ShopGame.h"
#include "shop_testing.h"
#include "shoplayout.h"

namespace {

namespace layout = mkres::shop;

// The caste table as the shop-server stand-in sends it, for a member of caste c with d days
// left and the given money, name and discount field.
std::string CasteTable(int c, int d, const std::string& money = "123456789",
                       const std::string& name = "Alice", const std::string& discount = "M") {
    return "109 0 0 0 0 " + money + " " + std::to_string(c) + " " + std::to_string(d) +
           " 0 0 r0 0 0 100 無 r1 1000 2700 100 一般 r2 3000 8000 80 特價 r3 5000 13000 80 特價 " +
           name + " " + discount;
}

class Protocol : public shoptest::ShopFolder {
protected:
    void SetUp() override {
        ShopFolder::SetUp();
        NewGame();
    }
    void NewGame() {
        game_.reset();
        game_ = std::make_unique<CShopGame>();
        ASSERT_TRUE(game_->InitScreen());
        ASSERT_TRUE(game_->LoadShopDialog());
        dlg_ = game_->ShopDialog();
    }
    void TearDown() override {
        game_.reset();
        ShopFolder::TearDown();
    }
    void Receive(const std::string& text, bool nul = true) {
        game_->OnPacket(text.c_str(), static_cast<int>(text.size() + (nul ? 1 : 0)));
    }
    bool Enabled(int id) const { return dlg_->Control(id)->enabled != 0; }
    bool MessageShown() const {
        return dlg_->MessageTextBox()->IsVisible() && dlg_->Control(IDC_MESSAGE_OK)->IsVisible();
    }

    std::unique_ptr<CShopGame> game_;
    CShopDlg* dlg_ = nullptr;
};

TEST(ProtocolText, ParseInt64) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {
        {"123", 123},
        {"-5", -5},
        {"0", 0},
        {"4294967296", 4294967296LL},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        // Beyond the 64-bit range, or 20 digits and more: 0.
        {"9223372036854775808", 0},
        {"9999999999999999999", 0},
        {"12345678901234567890", 0},
        {"-12345678901234567890", 0},
        // A lone minus, nothing, and text after the digits (each piece read up to its end).
        {"-", 0},
        {"", 0},
        {"12a45", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInt64(c.text), c.value) << c.text;
    EXPECT_EQ(ParseInt64(nullptr), 0);
}

TEST(ProtocolText, NextTokenTakesRunsOfBlanksAsOne) {
    char text[] = "  107   118 x ";
    char* cursor = nullptr;
    EXPECT_STREQ(NextToken(text, " ", &cursor), "107");
    EXPECT_STREQ(NextToken(cursor, " ", &cursor), "118");
    EXPECT_STREQ(NextToken(cursor, " ", &cursor), "x");
    EXPECT_EQ(NextToken(cursor, " ", &cursor), nullptr);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(NextToken(cursor, " ", &cursor), nullptr);

    char last[] = "end";
    EXPECT_STREQ(NextToken(last, " ", &cursor), "end");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(*cursor, '\0');  // at the end: the next call finds nothing
    EXPECT_EQ(NextToken(cursor, " ", &cursor), nullptr);
    EXPECT_EQ(NextToken(nullptr, " ", &cursor), nullptr);
}

TEST_F(Protocol, CasteTableFillsTheDialog) {
    for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
        EXPECT_FALSE(Enabled(id)) << id;
    Receive(CasteTable(1, 10));
    for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
        EXPECT_TRUE(Enabled(id)) << id;
    // Rows 1 to 3 take the prices; row 0 keeps the layout's text; the days stand in the
    // current caste's row only.
    const char* cells[4][3] = {
        {"-", "-", " "}, {"1000", "2700", "10"}, {"3000", "8000", " "}, {"5000", "13000", " "}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(dlg_->CellText(row, col), cells[row][col]) << row << "," << col;
    EXPECT_EQ(dlg_->CurrentCaste(), 1);
    EXPECT_EQ(dlg_->ChosenCaste(), 1);
    EXPECT_TRUE(dlg_->Discount());
    EXPECT_TRUE(dlg_->Highlight(1)->IsVisible());
    EXPECT_EQ(dlg_->Highlight(1)->screenY, 201);
    EXPECT_EQ(dlg_->Highlight(1)->screenX, 18);
    EXPECT_FALSE(dlg_->Highlight(0)->IsVisible());
    EXPECT_TRUE(dlg_->CasteLabel(0)->IsVisible());
    EXPECT_EQ(dlg_->SummaryText(0), "Alice");
    EXPECT_EQ(dlg_->SummaryText(1), " " + dlg_->CasteName(1) + " ");
    EXPECT_EQ(dlg_->SummaryText(2), " 123456789 ");
    EXPECT_EQ(dlg_->CostText(0), "1000");  // a renewal of caste 1 (no percentage)
    EXPECT_FALSE(MessageShown());
}

TEST_F(Protocol, CasteTableCases) {
    struct Case {
        std::string text;
        int current;  // the dialog's current caste afterwards
        bool choice;  // the caste-choice button usable
        bool discount;
        const char* money;  // summary S3
    };
    const Case cases[] = {
        // No caste: no days anywhere; the highest caste: nothing left to choose.
        {CasteTable(0, 0), 0, true, true, " 123456789 "},
        {CasteTable(3, 40), 3, false, true, " 123456789 "},
        // Only the discount field's first character counts.
        {CasteTable(2, 5, "1", "x", "Mxyz"), 2, true, true, " 1 "},
        {CasteTable(2, 5, "1", "x", "m"), 2, true, false, " 1 "},
        // The whole money shows, also beyond 32 bits and below 0.
        {CasteTable(1, 1, "4294967296"), 1, true, true, " 4294967296 "},
        {CasteTable(1, 1, "-70"), 1, true, true, " -70 "},
        {CasteTable(1, 1, "99999999999999999999"), 1, true, true, " 0 "},
        // Runs of blanks read as one.
        {"109  0 0   0 0 5 1 10 0 0 r0 0 0 100 a r1 1 2 100 b r2 3 4 80 c r3 5 6 80 d   Bob M", 1,
         true, true, " 5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game_.reset();
        game_ = std::make_unique<CShopGame>();
        ASSERT_TRUE(game_->InitScreen());
        ASSERT_TRUE(game_->LoadShopDialog());
        dlg_ = game_->ShopDialog();
        Receive(c.text);
        EXPECT_EQ(dlg_->CurrentCaste(), c.current);
        EXPECT_EQ(Enabled(IDC_CASTE_CHOICE), c.choice);
        EXPECT_EQ(dlg_->Discount(), c.discount);
        EXPECT_EQ(dlg_->SummaryText(2), c.money);
        if (c.current == 0) {
            // Row 0 never gets a days text: it keeps the layout's; the others are blank.
            EXPECT_EQ(dlg_->CellText(0, 2), "-");
            for (int row = 1; row < 4; ++row)
                EXPECT_EQ(dlg_->CellText(row, 2), " ") << row;
            EXPECT_EQ(dlg_->ChosenCaste(), 1);
            EXPECT_TRUE(dlg_->Highlight(0)->IsVisible());
            EXPECT_EQ(dlg_->Highlight(0)->screenY, 149);
        }
    }
}

TEST_F(Protocol, CastesOutsideTheTableAreNeverRows) {
    for (int caste : {-1, 4, 1000}) {
        SCOPED_TRACE(caste);
        Receive(CasteTable(caste, 10));
        EXPECT_EQ(dlg_->CurrentCaste(), -1);
        for (int row = 0; row < 4; ++row)
            EXPECT_FALSE(dlg_->Highlight(row)->IsVisible());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dlg_->SummaryText(i), "");
        // The cost is the plain price of the chosen caste: no row gives a credit.
        EXPECT_EQ(dlg_->CostText(2), " ");
    }
    Receive(CasteTable(2, 10));
    Receive("110 0 0 0 0 7 9 0");  // a new caste outside the table: kept as it was
    EXPECT_EQ(dlg_->CurrentCaste(), 2);
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(game_->Money(), 7);
}

TEST_F(Protocol, PurchaseAnswer) {
    Receive(CasteTable(1, 10));
    Receive("110 0 0 0 0 97600 2 31");
    EXPECT_EQ(game_->Money(), 97600);
    EXPECT_EQ(dlg_->CurrentCaste(), 2);
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(dlg_->MessageText(), "職位已購買，您目前的新職位是 " + dlg_->CasteName(2) + " ");
    // The highlight and the table stay as they were until the next caste table.
    EXPECT_TRUE(dlg_->Highlight(1)->IsVisible());
    EXPECT_EQ(dlg_->CellText(1, 2), "10");
    // OK closes the message; the dialog is not locked.
    dlg_->DoCommand(IDC_MESSAGE_OK);
    EXPECT_FALSE(MessageShown());
    EXPECT_FALSE(dlg_->ConfirmPicture()->IsVisible());
}

TEST_F(Protocol, Refusals) {
    struct Case {
        const char* text;
        const char* message;  // null: nothing shown
    };
    const Case cases[] = {
        {"107 118", kRefuseMoneyText},
        {"107 108", kRefuseTooLongText},
        {"107 117", kRefuseLowerText},
        {"107 999", nullptr},
        {"107", nullptr},
    };
    Receive(CasteTable(2, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dlg_->DoCommand(IDC_MESSAGE_OK);
        Receive(c.text);
        EXPECT_EQ(MessageShown(), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(dlg_->MessageText(), c.message);
        }
        EXPECT_FALSE(dlg_->Control(IDC_CONFIRM_YES)->IsVisible());
        EXPECT_FALSE(dlg_->Locked());
        EXPECT_EQ(dlg_->CurrentCaste(), 2);
    }
}

TEST_F(Protocol, NoticeAndKickOutLock) {
    Receive(CasteTable(1, 10));
    Receive("114 0 ignored");
    EXPECT_FALSE(MessageShown());
    EXPECT_FALSE(dlg_->Locked());

    Receive("114 1 維修中");
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(dlg_->MessageText(), "維修中");
    EXPECT_TRUE(dlg_->Locked());
    for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
        EXPECT_FALSE(Enabled(id)) << id;

    Receive("115 Alice");
    EXPECT_EQ(dlg_->MessageText(), "Alice 被後來玩家踢出\n請重新登入");
    // A long name: the text is cut to 51 bytes, on a whole character (byte 51 would split
    // the fourth two-byte character after the blank).
    const std::string name = std::string(41, 'n') + "玩";
    Receive("115 " + name);
    EXPECT_EQ(dlg_->MessageText(), (name + " 被後來玩家踢出\n請重新登入").substr(0, 50));
}

TEST_F(Protocol, ALaterCasteTableKeepsWhatHoldsTheChoices) {
    const int choices[] = {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN};
    // A notice or a kick-out locks the dialog; a caste table that follows leaves it locked: the
    // buy button takes no click and the message stays up until its OK.
    for (const char* lock : {"114 1 維修中", "115 Alice"}) {
        SCOPED_TRACE(lock);
        NewGame();
        Receive(CasteTable(1, 10));
        Receive(lock);
        Receive(CasteTable(1, 10));
        for (int id : choices)
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(dlg_->Locked());
        game_->OnMouseMove(layout::kBuy.CentreX(), layout::kBuy.CentreY());
        game_->OnLButtonUp(layout::kBuy.CentreX(), layout::kBuy.CentreY());
        EXPECT_FALSE(dlg_->Control(IDC_CONFIRM_YES)->IsVisible());
        EXPECT_TRUE(MessageShown());
    }
    NewGame();
    // The explanation page holds them the same way until it closes; then the table's caste
    // decides the caste choice.
    for (int caste : {1, 3}) {
        SCOPED_TRACE(caste);
        Receive(CasteTable(1, 10));
        dlg_->DoCommand(IDC_EXPLAIN_OPEN);
        Receive(CasteTable(caste, 10));
        for (int id : choices)
            EXPECT_FALSE(Enabled(id)) << id;
        dlg_->DoCommand(IDC_EXPLAIN_CLOSE);
        EXPECT_TRUE(Enabled(IDC_BUY));
        EXPECT_EQ(Enabled(IDC_CASTE_CHOICE), caste != 3);
    }
}

TEST_F(Protocol, ShortAndOddMessagesChangeNothing) {
    Receive(CasteTable(1, 10));
    const std::string before = dlg_->CellText(2, 0);
    for (const char* text : {"109 0 0 0 0 5 2 1", "110 0 0 0 0 5", "114", "114 1", "115", "", "   ",
                             "abc 1 2", "999 1 2 3", "-109 1"}) {
        SCOPED_TRACE(text);
        Receive(text);
        EXPECT_EQ(dlg_->CurrentCaste(), 1);
        EXPECT_EQ(dlg_->CellText(2, 0), before);
        EXPECT_FALSE(MessageShown());
        EXPECT_FALSE(dlg_->Locked());
    }
    // Without a NUL, and with text after an embedded NUL.
    Receive("107 118", false);
    EXPECT_EQ(dlg_->MessageText(), kRefuseMoneyText);
    dlg_->DoCommand(IDC_MESSAGE_OK);
    const char withNul[] = "107 117\0 118";
    game_->OnPacket(withNul, sizeof withNul - 1);
    EXPECT_EQ(dlg_->MessageText(), kRefuseLowerText);
}

TEST_F(Protocol, NothingReachesAMissingDialog) {
    // A game whose dialog could not be built takes messages without effect.
    CShopGame game;
    ASSERT_TRUE(game.InitScreen());
    const std::string text = CasteTable(1, 10);
    game.OnPacket(text.c_str(), static_cast<int>(text.size()));
    EXPECT_EQ(game.ShopDialog(), nullptr);
}

}  // namespace

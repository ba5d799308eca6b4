// CShopDlg: the caste shop on the shop's screen. Its elements are laid out at run time from
// "ShopResource\dlgshop.ini" (Build); the member then opens the caste choice and picks caste 1,
// 2 or 3, opens the period choice and picks a month or a season, reads the cost, buys,
// confirms, and reads the server's answer in a message box. The game object feeds it the
// server's caste table and answers, and hands it every click (OnCommand).
//
// The dialog's three numbers: the chosen caste k (1..3, at first 3), the chosen period p (0 a
// month, 1 a season) and the member's current caste c (0..3 from the server; -1 until then).
// Caste values from outside are taken only in 0..3; every price sum is 64-bit.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sprite.h"
#include "plat/window.h"
#include "ui/dialog_base.h"
#include "ui/input_elements.h"
#include "ui/text_elements.h"

class Screen;
class ToolTip;

inline constexpr int IDD_SHOP = 101;
inline constexpr const char* kShopDialogFile = "ShopResource\\dlgshop.ini";

// Control ids.
inline constexpr int IDC_BUY = 101008;            // btnupgrade
inline constexpr int IDC_CONFIRM_YES = 101009;    // btnconfirmyes
inline constexpr int IDC_CONFIRM_NO = 101010;     // btnconfirmno
inline constexpr int IDC_LEAVE = 101011;          // btnleave
inline constexpr int IDC_MESSAGE_OK = 101012;     // btnbuyok
inline constexpr int IDC_CASTE_CHOICE = 101021;   // btnCasteChocice
inline constexpr int IDC_PERIOD_CHOICE = 101022;  // btnRateChocice
inline constexpr int IDC_PERIOD_PANEL = 101023;   // ImgRatechoicePanel
inline constexpr int IDC_MONTH = 101024;          // btnRateMonthChoice
inline constexpr int IDC_SEASON = 101025;         // btnRateSeasonChoice
inline constexpr int IDC_CASTE_FIRST = 101032;    // btnCasteChoiceArray: + index
inline constexpr int IDC_EXPLAIN_OPEN = 101036;   // explain_open
inline constexpr int IDC_EXPLAIN_CLOSE = 101037;  // explain_close

// The texts the dialog shows.
inline constexpr const char* kLeaveTip = "離開";
inline constexpr const char* kConfirmText = "您確定要購買了嗎?";
inline constexpr const char* kBoughtFormat = "職位已購買，您目前的新職位是 %s ";
inline constexpr const char* kCreditFormat = "[原卡會員剩餘天數可折抵 %lld 金幣]";

// The value read from a text the way prices are read: its leading decimal number (blanks and a
// sign allowed first), held inside the 32-bit range; 0 for a text without one.
std::int64_t ReadPrice(const std::string& text);

// What the cost texts are computed from.
struct PriceState {
    int chosenCaste = 3;    // k, 1..3
    int chosenPeriod = 0;   // p, 0 a month, 1 a season
    int currentCaste = -1;  // c; outside 0..3: no current caste
    int remainDays = 0;     // D
    bool discount = false;  // F
    std::array<int, 4> percent{};
    std::array<std::string, 4> label;
    std::array<std::array<std::string, 2>, 4> price;  // [row][period]: the cell texts
};

// T1 the cost, T2 the percentage label, T3 the credit of the remaining days.
struct PriceTexts {
    std::string cost;
    std::string label;
    std::string credit;
};

// The pricing rule: a renewal (c = k) costs the price, times the chosen caste's percentage when
// the discount applies; a change of caste costs that minus the credit of the current caste's
// remaining days (its season price / 93 per day beyond 31 days, else its month price / 31),
// never below 0.
PriceTexts ComputePrice(const PriceState& state);

class CShopDlg : public DialogBase {
public:
    // Arrays of the layout file that the dialog's operations index (at least these many, at most
    // kMaxArray).
    static constexpr int kPanelPictures = 3;
    static constexpr int kCasteLabels = 3;
    static constexpr int kCasteButtons = 3;
    static constexpr int kHighlights = 4;
    static constexpr int kMaxArray = 16;
    static constexpr int kRows = 4;
    static constexpr int kColumns = 3;

    CShopDlg(Screen* screen, int dialogId);
    ~CShopDlg() override;

    // Reads the layout file and builds every element; false at the first failure (what failed
    // is in BuildError).
    bool Build(const char* path, plat::WindowId toolTipParent, ToolTip* toolTip,
               SpriteList* sprites);
    const std::string& BuildError() const { return m_BuildError; }

    // The control-event operation: a click runs the command of the control.
    void OnCtrlEvent(int controlId, int event) override { OnCommand(controlId, event); }
    void OnCommand(int controlId, int event);
    void DoCommand(int controlId);

    // What the protocol does to the dialog. While a notice or a kick-out has locked the dialog,
    // or the explanation page is open, the choices stay disabled (ChoicesHeld): only closing
    // the page (unlocked) enables them again.
    bool ChoicesHeld() const;
    void EnableChoices();
    void DisableChoices();
    void SetCell(const std::string& text, int row, int column);
    void SetCasteRow(int row, int percent, const std::string& label);
    void SetRemainInfo(int days, int first, int second);
    void SetDiscountFlag(bool on);
    void SelectCurrentCaste(int row);
    void ShowCasteChoices(int caste);
    void EnableCasteChoice(bool on);
    void UpdatePrice();
    void ShowMessage(const std::string& text);
    void ShowBought(int caste);
    void ShowSummary(const std::string& name, int caste, std::int64_t money);
    // A value outside 0..3 is ignored.
    void SetCurrentCaste(int caste);
    void SetLocked(bool locked) { m_Locked = locked; }

    void ShowConfirm();
    void HideConfirm();
    void CloseMessage();
    void OpenExplain();
    void CloseExplain();

    int ChosenCaste() const { return m_ChosenCaste; }
    int ChosenPeriod() const { return m_ChosenPeriod; }
    int CurrentCaste() const { return m_CurrentCaste; }
    bool Locked() const { return m_Locked; }
    bool Discount() const { return m_Discount; }
    const std::string& CasteName(int caste) const { return m_CasteNames[caste & 3]; }

    // The texts as last set, for whoever looks (the game's trace, tests).
    const std::string& CellText(int row, int column) const { return m_CellTexts[row][column]; }
    const std::string& SummaryText(int i) const { return m_SummaryTexts[i]; }
    const std::string& CostText(int i) const { return m_CostTexts[i]; }
    const std::string& MessageText() const { return m_MessageText; }
    // The element with this control id (0 names none), or the named parts below.
    Element* Control(int controlId) const;
    Element* ConfirmPicture() const { return m_pConfirm.get(); }
    Element* ExplainPicture() const { return m_pExplain.get(); }
    TextBox* MessageTextBox() const { return m_pMessage.get(); }
    Sprite* PanelPicture(int i) const { return Nth(m_PanelPictures, i); }
    Sprite* CasteLabel(int i) const { return Nth(m_CasteLabels, i); }
    Sprite* Highlight(int i) const { return Nth(m_Highlights, i); }
    Sprite* PeriodPanel() const { return m_pPeriodPanel.get(); }
    Sprite* MonthLabel() const { return m_pMonthLabel.get(); }
    Sprite* SeasonLabel() const { return m_pSeasonLabel.get(); }
    Label* Cell(int row, int column) const { return m_Cells[row][column].get(); }
    TextBox* Cost(int i) const { return m_Cost[i].get(); }
    TextBox* Summary(int i) const { return m_Summary[i].get(); }

private:
    struct Reader;

    template <typename T>
    static T* Nth(const std::vector<std::unique_ptr<T>>& v, int i) {
        return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)].get()
                                                        : nullptr;
    }

    bool Fail(const std::string& what);
    // The four choice buttons usable or not; the confirm box (picture, yes, no, text) shown or not.
    void SetChoices(bool on);
    void SetConfirm(bool shown);
    void PostClose() const;
    // keepFrom and keepLength: bytes of the text the box keeps on one line.
    void SetText(TextBox* box, std::string* kept, const std::string& text, std::size_t keepFrom = 0,
                 std::size_t keepLength = 0);
    // The text of the confirm and message box (written to the trace too).
    void SetMessageText(const std::string& text, std::size_t keepFrom = 0,
                        std::size_t keepLength = 0);
    void ShowMessageBox(const std::string& text, std::size_t keepFrom = 0,
                        std::size_t keepLength = 0);

    // Builders of the layout's keys.
    bool BuildButton(Reader& r, const char* key, int id, bool fallback, bool visible,
                     std::unique_ptr<Button>* out);
    bool BuildSprite(Reader& r, const char* key, int id, bool visible,
                     std::unique_ptr<Sprite>* out);
    bool BuildSprites(Reader& r, const char* key, int least, bool visible,
                      std::vector<std::unique_ptr<Sprite>>* out);
    bool BuildTextBox(Reader& r, const char* key, bool visible, std::unique_ptr<TextBox>* out);
    bool BuildItemTable(Reader& r);
    bool BuildCost(Reader& r);
    bool BuildPicture(Reader& r, const char* key, std::unique_ptr<Image>* image,
                      std::unique_ptr<Picture>* out);

    plat::WindowId m_hFrame = 0;
    plat::WindowId m_ToolTipParent = 0;
    ToolTip* m_pToolTip = nullptr;
    SpriteList* m_pSprites = nullptr;
    std::string m_BuildError;

    // Pictures the elements share; the dialog frees them.
    std::vector<std::unique_ptr<Image>> m_Images;
    std::unique_ptr<Image> m_pConfirmImage;
    std::unique_ptr<Picture> m_pConfirm;
    std::unique_ptr<Image> m_pExplainImage;
    std::unique_ptr<Picture> m_pExplain;
    std::unique_ptr<Button> m_pExplainOpen, m_pExplainClose;
    std::unique_ptr<Button> m_pBuy, m_pCasteChoice, m_pPeriodChoice;
    std::vector<std::unique_ptr<Sprite>> m_PanelPictures;
    std::vector<std::unique_ptr<Sprite>> m_CasteLabels;
    std::vector<std::unique_ptr<Sprite>> m_Highlights;
    std::vector<std::unique_ptr<Button>> m_CasteButtons;
    std::unique_ptr<Sprite> m_pPeriodPanel, m_pMonthLabel, m_pSeasonLabel;
    std::unique_ptr<Button> m_pMonth, m_pSeason;
    std::unique_ptr<Button> m_pConfirmYes, m_pConfirmNo, m_pLeave, m_pMessageOk;
    std::array<std::unique_ptr<TextBox>, 3> m_Summary;
    std::array<std::unique_ptr<TextBox>, 2> m_PeriodTexts;
    std::unique_ptr<TextBox> m_pMessage;
    std::array<std::unique_ptr<TextBox>, 3> m_Cost;
    std::array<std::array<std::unique_ptr<Label>, kColumns>, kRows> m_Cells;

    std::array<int, 4> m_Percent{};
    std::array<std::string, 4> m_Labels;
    bool m_Discount = false;
    int m_RemainFirst = 0, m_RemainSecond = 0;
    int m_RemainDays = 0;
    bool m_Locked = false;
    std::array<std::string, 2> m_ItemExtra;
    std::array<std::string, 4> m_CasteNames;
    int m_ChosenCaste = 3;
    int m_ChosenPeriod = 0;
    int m_CurrentCaste = -1;

    std::array<std::array<std::string, kColumns>, kRows> m_CellTexts;
    std::array<std::string, 3> m_SummaryTexts;
    std::array<std::string, 3> m_CostTexts;
    std::string m_MessageText;
};

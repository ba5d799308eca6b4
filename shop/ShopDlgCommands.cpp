// The shop dialog at work: its commands, the pricing of the chosen caste and period, and the
// texts the server's answers show.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string_view>

#include "ShopDlg.h"
#include "plat/codec.h"
#include "plat/trace.h"

namespace {

// Where the row highlights stand, rows 0 to 3.
constexpr int kHighlightX = 18;
// Indexed only by SelectCurrentCaste's loop counter, 0..3, so its four entries cover every row it
// can highlight.
constexpr int kHighlightY[4] = {149, 201, 248, 320};
// The summary texts are cut to this many bytes.
constexpr std::size_t kSummaryMax = 63;

// Multiplies with saturation: on 64-bit overflow the result sticks at INT64_MIN when the signs
// differ, else INT64_MAX, so a credit never wraps to a wrong sign.
std::int64_t MulSat(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

std::string Decimal(std::int64_t v) {
    return std::to_string(static_cast<long long>(v));
}

// Keeps the prefix whose byte length plat::Big5CutLength gives for max; substr also accepts a
// length past the end of the text.
std::string Cut(const std::string& text, std::size_t max) {
    return text.substr(0, plat::Big5CutLength(text, max));
}

std::string Bracketed(const std::string& label) {
    return "[" + label + "]";
}

// Null-tolerant, so callers may pass the nullptr that Nth returns for an index past the built
// elements.
void SetVisible(Element* e, bool visible) {
    if (!e) return;
    if (visible)
        e->Show();
    else
        e->Hide();
}

void Enable(Button* b, bool on) {
    if (!b) return;
    if (on)
        b->Enable();
    else
        b->Disable();
}

}  // namespace

// Example: "  -12abc" skips the blanks, takes the minus, reads 12 and stops at 'a', giving -12; ""
// and "abc" give 0.
std::int64_t ReadPrice(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // Only one sign is taken, so "+-5" reads 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
    return negative ? -v : v;
}

PriceTexts ComputePrice(const PriceState& s) {
    // Returned unchanged when k or the period is out of range: empty cost, one space for the label
    // and credit.
    PriceTexts t{"", " ", " "};
    const int k = s.chosenCaste, c = s.currentCaste;
    if (k < 1 || k > 3 || s.chosenPeriod < 0 || s.chosenPeriod > 1) return t;
    const std::int64_t price = ReadPrice(s.price[k][s.chosenPeriod]);
    // The discount is governed by the chosen caste's percentage alone, and only one strictly
    // between 0 and 100 counts.
    const bool applies = s.discount && s.percent[k] > 0 && s.percent[k] < 100;
    // Integer division truncates: price "300" at 80 gives 240.
    const std::int64_t value = applies ? price * s.percent[k] / 100 : price;
    if (applies) t.label = Bracketed(s.label[k]);
    // A renewal earns no credit; a negative value (from a "-" price text) shows as 0.
    if (c == k) {
        t.cost = Decimal(std::max<std::int64_t>(0, value));
        return t;
    }
    // A current caste outside the table gives no credit and reads no row.
    std::int64_t credit = 0;
    if (c >= 0 && c <= 3) {
        // Remaining days pick the price column: 40 days use the season price over 93, 20 days the
        // month price over 31.
        const bool season = s.remainDays > 31;
        std::int64_t base = ReadPrice(s.price[c][season ? 1 : 0]);
        // Example: k=2 month "300" at 80% gives 240; c=1 with 40 days and season price "930" at
        // 80% gives base 744, credit 744*40/93 = 320, so the cost is 0 and the credit text shows
        // 320.
        if (applies) base = MulSat(base, s.percent[c]) / 100;
        credit = MulSat(base, s.remainDays) / (season ? 93 : 31);
    }
    // With no credit (no days, an empty price cell) the credit text stays one space and the full
    // value is shown.
    if (credit > 0) {
        t.cost = Decimal(value > credit ? value - credit : 0);
        char text[96];
        std::snprintf(text, sizeof text, kCreditFormat, static_cast<long long>(credit));
        t.credit = text;
    } else {
        t.cost = Decimal(value);
    }
    return t;
}

// ---- Commands ----

void CShopDlg::OnCommand(int controlId, int event) {
    // Hover and leave events run nothing; only a click does.
    if (event == kCtrlClick) DoCommand(controlId);
}

void CShopDlg::DoCommand(int controlId) {
    switch (controlId) {
        case IDC_BUY:
            ShowConfirm();
            break;
        // Yes only hides the box here; the mouse handler calls the game object's OnCommand after
        // this one, and that sends the purchase with ChosenCaste and ChosenPeriod.
        case IDC_CONFIRM_YES:  // the game object sends the purchase
        case IDC_CONFIRM_NO:
            HideConfirm();
            break;
        case IDC_LEAVE:
            PostClose();
            break;
        case IDC_MESSAGE_OK:
            CloseMessage();
            break;
        case IDC_CASTE_CHOICE: {
            const int c = m_CurrentCaste;
            // The panel picture that ShowCasteChoices(c) shows: index 1 for caste 2, else 0. If it
            // is up, the click closes the panel; otherwise it opens it for the current caste.
            const int j = c == 1 || c == 2 ? c - 1 : 0;
            if (PanelPicture(j) && PanelPicture(j)->IsVisible())
                ShowCasteChoices(-1);
            else
                ShowCasteChoices(c);
            break;
        }
        case IDC_PERIOD_CHOICE: {
            const bool show = m_pPeriodPanel && !m_pPeriodPanel->IsVisible();
            SetVisible(m_pPeriodPanel.get(), show);
            SetVisible(m_pMonth.get(), show);
            SetVisible(m_pSeason.get(), show);
            break;
        }
        case IDC_MONTH:
        case IDC_SEASON: {
            SetVisible(m_pPeriodPanel.get(), false);
            SetVisible(m_pMonth.get(), false);
            SetVisible(m_pSeason.get(), false);
            // Stored before UpdatePrice so the cost is read from the new period's column.
            m_ChosenPeriod = controlId == IDC_SEASON ? 1 : 0;
            SetVisible(m_pMonthLabel.get(), m_ChosenPeriod == 0);
            SetVisible(m_pSeasonLabel.get(), m_ChosenPeriod == 1);
            UpdatePrice();
            break;
        }
        case IDC_CASTE_FIRST:
        case IDC_CASTE_FIRST + 1:
        case IDC_CASTE_FIRST + 2:
            // Caste is index plus one, so IDC_CASTE_FIRST + 2 picks caste 3; it is set before
            // ShowCasteChoices(-1), whose UpdatePrice prices the new choice and whose label loop
            // spares its label.
            m_ChosenCaste = controlId - IDC_CASTE_FIRST + 1;
            ShowCasteChoices(-1);
            SetVisible(CasteLabel(m_ChosenCaste - 1), true);
            break;
        case IDC_EXPLAIN_OPEN:
            OpenExplain();
            break;
        case IDC_EXPLAIN_CLOSE:
            CloseExplain();
            break;
        default:
            break;
    }
}

// The confirm and message boxes share one picture and text box; hiding OK leaves only Yes and No.
void CShopDlg::ShowConfirm() {
    SetVisible(m_pMessageOk.get(), false);
    SetMessageText(kConfirmText);
    SetConfirm(true);
}

void CShopDlg::HideConfirm() {
    SetConfirm(false);
}

void CShopDlg::SetConfirm(bool shown) {
    for (Element* e :
         {static_cast<Element*>(m_pConfirm.get()), static_cast<Element*>(m_pConfirmYes.get()),
          static_cast<Element*>(m_pConfirmNo.get()), static_cast<Element*>(m_pMessage.get())})
        SetVisible(e, shown);
}

void CShopDlg::CloseMessage() {
    SetVisible(m_pConfirm.get(), false);
    SetVisible(m_pMessage.get(), false);
    SetVisible(m_pMessageOk.get(), false);
    // A locked dialog closes the whole window once its message is dismissed.
    if (m_Locked) PostClose();
}

void CShopDlg::OpenExplain() {
    DisableChoices();
    SetVisible(m_pExplain.get(), true);
    SetVisible(m_pExplainClose.get(), true);
}

void CShopDlg::CloseExplain() {
    SetVisible(m_pExplain.get(), false);
    SetVisible(m_pExplainClose.get(), false);
    // A dialog locked while the page was open stays locked, and a member of the highest caste
    // still has no caste to choose.
    EnableChoices();
    if (m_CurrentCaste == 3) EnableCasteChoice(false);
}

void CShopDlg::PostClose() const {
    // Without a frame nothing is posted and the dialog stays.
    if (m_hFrame) plat::PostMessage(m_hFrame, plat::msg::kClose);
}

// ---- Choices ----

void CShopDlg::SetChoices(bool on) {
    for (Button* b :
         {m_pBuy.get(), m_pCasteChoice.get(), m_pPeriodChoice.get(), m_pExplainOpen.get()})
        Enable(b, on);
}

bool CShopDlg::ChoicesHeld() const {
    return m_Locked || (m_pExplain && m_pExplain->IsVisible());
}

void CShopDlg::EnableChoices() {
    // What disabled the choices holds them until it is answered: a caste table arriving
    // meanwhile does not free them.
    if (ChoicesHeld()) return;
    SetChoices(true);
}

void CShopDlg::DisableChoices() {
    SetChoices(false);
}

void CShopDlg::EnableCasteChoice(bool on) {
    // Disabling always goes through; enabling is refused while a lock or the explanation page
    // holds the choices.
    if (on && ChoicesHeld()) return;
    Enable(m_pCasteChoice.get(), on);
}

// Which caste buttons show for n: 0 or 1 shows all three, 2 hides the first, 3 and -1 hide all.
// Panel picture 0 shows for n 0 or 1, picture 1 for n 2, none for 3 or -1. Only n -1 hides the
// labels, all but the chosen caste's.
void CShopDlg::ShowCasteChoices(int n) {
    for (int i = 0; i < 3; ++i) {
        if (i == 0)
            SetVisible(PanelPicture(0), n == 0);
        else if (i == n)
            SetVisible(PanelPicture(i - 1), true);
        else
            SetVisible(PanelPicture(i), false);
        if (n == -1 && i != m_ChosenCaste - 1) SetVisible(CasteLabel(i), false);
        const bool hidden = n == -1 || i < n - 1 || (i == 2 && n == 3);
        SetVisible(Nth(m_CasteButtons, i), !hidden);
    }
    UpdatePrice();
}

void CShopDlg::SelectCurrentCaste(int row) {
    for (int i = 0; i < 4; ++i) {
        if (i < 3) SetVisible(CasteLabel(i), false);
        Sprite* highlight = Highlight(i);
        if (i != row) {
            SetVisible(highlight, false);
            continue;
        }
        SetVisible(highlight, true);
        if (highlight) {
            const SpritePoint at{kHighlightX, kHighlightY[i]};
            highlight->Move(at, at, 0, 0, 0, 0);
        }
        // Row 0 (no caste yet) selects caste 1, rows 1..3 their own caste; a row outside 0..3
        // hides every highlight and label and keeps the chosen caste. The cost is not recomputed
        // here.
        m_ChosenCaste = row >= 1 ? row : 1;
        SetVisible(CasteLabel(m_ChosenCaste - 1), true);
    }
}

void CShopDlg::SetCurrentCaste(int caste) {
    if (caste < 0 || caste > 3) {
        plat::Trace("shop: caste %d is none of 0..3, ignored", caste);
        return;
    }
    m_CurrentCaste = caste;
}

// ---- Prices ----

void CShopDlg::SetCell(const std::string& text, int row, int column) {
    // Out-of-range cells are ignored; the text is kept even when the label element was never
    // built.
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
    m_CellTexts[row][column] = text;
    if (Label* cell = m_Cells[row][column].get()) cell->SetText(text.c_str());
}

void CShopDlg::SetCasteRow(int row, int percent, const std::string& label) {
    if (row < 0 || row >= kRows) return;
    // Stored unchecked; ComputePrice only applies percentages between 0 and 100.
    m_Percent[static_cast<std::size_t>(row)] = percent;
    m_Labels[static_cast<std::size_t>(row)] = label;
}

void CShopDlg::SetRemainInfo(int days, int first, int second) {
    // The cost is not recomputed; the next UpdatePrice reads the new days. First and second are
    // only stored.
    m_RemainDays = days;
    m_RemainFirst = first;
    m_RemainSecond = second;
}

void CShopDlg::SetDiscountFlag(bool on) {
    m_Discount = on;
    UpdatePrice();
}

// Snapshots the dialog's state for ComputePrice, taking cell columns 0 and 1 as each row's month
// and season price, then writes cost, label and credit to the three cost boxes.
void CShopDlg::UpdatePrice() {
    PriceState s;
    s.chosenCaste = m_ChosenCaste;
    s.chosenPeriod = m_ChosenPeriod;
    s.currentCaste = m_CurrentCaste;
    s.remainDays = m_RemainDays;
    s.discount = m_Discount;
    s.percent = m_Percent;
    s.label = m_Labels;
    for (int row = 0; row < kRows; ++row)
        for (int period = 0; period < 2; ++period)
            s.price[static_cast<std::size_t>(row)][static_cast<std::size_t>(period)] =
                m_CellTexts[row][period];
    const PriceTexts t = ComputePrice(s);
    SetText(m_Cost[0].get(), &m_CostTexts[0], t.cost);
    SetText(m_Cost[1].get(), &m_CostTexts[1], t.label);
    SetText(m_Cost[2].get(), &m_CostTexts[2], t.credit);
}

// ---- Texts ----

void CShopDlg::SetText(TextBox* box, std::string* kept, const std::string& text,
                       std::size_t keepFrom, std::size_t keepLength) {
    *kept = text;
    // The kept copy is updated even without a box, so the text accessors still report what was
    // set.
    if (box) box->SetText(text.c_str(), keepFrom, keepLength);
}

void CShopDlg::SetMessageText(const std::string& text, std::size_t keepFrom,
                              std::size_t keepLength) {
    plat::Trace("shop: message \"%s\"", text.c_str());
    SetText(m_pMessage.get(), &m_MessageText, text, keepFrom, keepLength);
}

void CShopDlg::ShowMessageBox(const std::string& text, std::size_t keepFrom,
                              std::size_t keepLength) {
    SetMessageText(text, keepFrom, keepLength);
    SetVisible(m_pConfirm.get(), true);
    SetVisible(m_pMessage.get(), true);
    SetVisible(m_pMessageOk.get(), true);
}

void CShopDlg::ShowMessage(const std::string& text) {
    SetVisible(m_pConfirmYes.get(), false);
    SetVisible(m_pConfirmNo.get(), false);
    ShowMessageBox(text);
}

void CShopDlg::ShowBought(int caste) {
    if (caste < 1 || caste > 3) return;
    const std::string& name = m_CasteNames[caste];
    char text[128];
    std::snprintf(text, sizeof text, kBoughtFormat, name.c_str());
    // The box keeps the caste name whole on one line.
    ShowMessageBox(text, std::string_view(kBoughtFormat).find("%s"), name.size());
}

void CShopDlg::ShowSummary(const std::string& name, int caste, std::int64_t money) {
    std::string texts[3];
    // A caste outside 0..3 blanks all three summary boxes; otherwise each text, padded with a
    // space on each side where shown, is cut to 63 bytes.
    if (caste >= 0 && caste <= 3) {
        texts[0] = Cut(name, kSummaryMax);
        texts[1] = Cut(std::string(" ").append(m_CasteNames[caste]).append(" "), kSummaryMax);
        texts[2] = Cut(std::string(" ").append(Decimal(money)).append(" "), kSummaryMax);
    }
    for (int i = 0; i < 3; ++i)
        SetText(m_Summary[static_cast<std::size_t>(i)].get(), &m_SummaryTexts[i], texts[i]);
}

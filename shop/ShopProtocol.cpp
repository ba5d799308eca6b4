// The shop protocol: the server's messages and what the dialog does with them. Every message is
// a decimal code and blank-separated fields; one whose fields run short is dropped whole.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ShopGame.h"
#include "plat/codec.h"
#include "plat/trace.h"

namespace {

constexpr const char* kBlank = " ";
// The fields of SC_1stFILLCASTEBUY after the code: nine, four rows of five, the name and the
// discount field.
constexpr std::size_t kCasteTableFields = 31;
constexpr std::size_t kRowFields = 5;
constexpr std::size_t kFirstRow = 9;

// A decimal field as the C library's atoi reads it, held inside the 32-bit range.
int Decimal(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long v = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        v = std::min<long long>(v * 10 + (*text - '0'), 1LL << 31);
    v = negative ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The fields after the code; true when there are at least need of them.
bool Fields(char* rest, std::size_t need, std::vector<const char*>* out) {
    char* cursor = rest;
    while (const char* f = NextToken(cursor, kBlank, &cursor))
        out->push_back(f);
    return out->size() >= need;
}

}  // namespace

char* NextToken(char* text, const char* separators, char** cursor) {
    if (!text) {
        *cursor = nullptr;
        return nullptr;
    }
    text += std::strspn(text, separators);
    if (*text == '\0') {
        *cursor = nullptr;
        return nullptr;
    }
    char* end = text + std::strcspn(text, separators);
    if (*end == '\0') {
        *cursor = end;  // the next call finds the end
    } else {
        *end = '\0';
        *cursor = end + 1;
    }
    return text;
}

std::int64_t ParseInt64(const char* text) {
    if (!text) return 0;
    const bool negative = text[0] == '-';
    const char* digits = text + (negative ? 1 : 0);
    const std::size_t length = std::strlen(digits);
    if (length >= 20) return 0;
    // Right-aligned in nineteen places filled with '0', read in pieces of 3, 8 and 8.
    char field[20];
    std::memset(field, '0', 19);
    std::memcpy(field + 19 - length, digits, length);
    field[19] = '\0';
    auto piece = [&](int from, int count) {
        std::uint64_t v = 0;
        for (int i = from; i < from + count && field[i] >= '0' && field[i] <= '9'; ++i)
            v = v * 10 + static_cast<std::uint64_t>(field[i] - '0');
        return v;
    };
    const std::uint64_t magnitude =
        (piece(0, 3) * 100000000u + piece(3, 8)) * 100000000u + piece(11, 8);
    // A value beyond the 64-bit range reads as 0, like one with too many digits.
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(INT64_MAX);
    if (magnitude > kLimit + (negative ? 1 : 0)) return 0;
    return negative ? static_cast<std::int64_t>(~magnitude + 1)
                    : static_cast<std::int64_t>(magnitude);
}

void CShopGame::OnPacket(const char* payload, int length) {
    if (!payload || length < 0) return;
    // The text is the payload up to its first NUL; the server may send one or not.
    std::string text(payload, static_cast<std::size_t>(length));
    text.push_back('\0');
    char* cursor = nullptr;
    const char* code = NextToken(text.data(), kBlank, &cursor);
    if (!code) return;
    plat::Trace("shop: server message %s", code);
    // Messages that come before the dialog stands (or after it failed) have nowhere to go.
    if (!m_pShopDlg) return;
    switch (Decimal(code)) {
        case SC_BUYCASTE_FAIL: {
            std::vector<const char*> f;
            if (Fields(cursor, 1, &f)) OnRefusal(Decimal(f[0]));
            break;
        }
        case SC_1stFILLCASTEBUY:
            OnFillCasteBuy(cursor);
            break;
        case SC_AFTERFILLCASTEBUY:
            OnAfterFillCasteBuy(cursor);
            break;
        case SC_SHOPNOTICE:
            OnNotice(cursor);
            break;
        case SC_KICKOUT:
            OnKickOut(cursor);
            break;
        default:
            break;
    }
}

void CShopGame::OnFillCasteBuy(char* rest) {
    std::vector<const char*> f;
    if (!m_pShopDlg || !Fields(rest, kCasteTableFields, &f)) {
        plat::Trace("shop: caste table too short, dropped");
        return;
    }
    CShopDlg& dlg = *m_pShopDlg;
    dlg.EnableChoices();
    const std::int64_t money = ParseInt64(f[4]);
    const int caste = Decimal(f[5]);
    const int days = Decimal(f[6]);
    const int first = Decimal(f[7]), second = Decimal(f[8]);
    if (caste < 0 || caste > 3) plat::Trace("shop: current caste %d is no row, ignored", caste);
    for (int row = 0; row < 4; ++row) {
        const std::size_t at = kFirstRow + kRowFields * static_cast<std::size_t>(row);
        if (row >= 1) {
            dlg.SetCell(f[at + 1], row, 0);
            dlg.SetCell(f[at + 2], row, 1);
        }
        dlg.SetCasteRow(row, Decimal(f[at + 3]), f[at + 4]);
        dlg.SetRemainInfo(days, first, second);
        if (row == caste) {
            if (row >= 1) dlg.SetCell(std::to_string(days), row, 2);
            dlg.SelectCurrentCaste(row);
            dlg.SetCurrentCaste(row);
            dlg.EnableCasteChoice(row != 3);
        } else {
            dlg.SetCell(" ", row, 2);
        }
    }
    dlg.UpdatePrice();
    const char* discount = f[kCasteTableFields - 1];
    dlg.SetDiscountFlag(discount[0] == 'M');
    // The whole money shows, not only its low 32 bits.
    dlg.ShowSummary(f[kCasteTableFields - 2], caste, money);
}

void CShopGame::OnAfterFillCasteBuy(char* rest) {
    std::vector<const char*> f;
    if (!Fields(rest, 7, &f)) return;
    m_Money = ParseInt64(f[4]);
    const int caste = Decimal(f[5]);
    // A caste outside 0..3 is never the dialog's.
    m_pShopDlg->SetCurrentCaste(caste);
    m_pShopDlg->ShowBought(caste);
}

void CShopGame::OnRefusal(int reason) {
    switch (reason) {
        case kRefuseMoney:
            m_pShopDlg->ShowMessage(kRefuseMoneyText);
            break;
        case kRefuseTooLong:
            m_pShopDlg->ShowMessage(kRefuseTooLongText);
            break;
        case kRefuseLower:
            m_pShopDlg->ShowMessage(kRefuseLowerText);
            break;
        default:
            break;
    }
}

void CShopGame::OnNotice(char* rest) {
    std::vector<const char*> f;
    if (!Fields(rest, 1, &f) || Decimal(f[0]) == 0 || f.size() < 2) return;
    m_pShopDlg->ShowMessage(f[1]);
    m_pShopDlg->SetLocked(true);
    m_pShopDlg->DisableChoices();
}

void CShopGame::OnKickOut(char* rest) {
    std::vector<const char*> f;
    if (!Fields(rest, 1, &f)) return;
    const std::string format = kKickOutFormat;
    const std::size_t at = format.find("%s");
    std::string text = format.substr(0, at) + f[0] + format.substr(at + 2);
    // What the old buffer held, cut on a whole character.
    text.resize(plat::Big5CutLength(text, kKickOutBuffer - 1));
    m_pShopDlg->ShowMessage(text);
    m_pShopDlg->SetLocked(true);
    m_pShopDlg->DisableChoices();
}

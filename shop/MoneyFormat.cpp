/*
 * Turns a signed amount, given as a number or as decimal text, into the digit string m_Digits,
 * then builds two display forms from it: columns of four digits, each passed through the column
 * pattern and followed by its unit word, and three-digit groups joined by a separator. Settings
 * are borrowed by pointer, and an empty set stands in when none is given. Each Set call replaces
 * m_Digits before it formats, so every Get reflects the last Set.
 */
#include "MoneyFormat.h"

#include <algorithm>
#include <cstdio>

#include "IniFile.h"

namespace {

// Matches the 19 digits of the largest 64-bit magnitude, so five four-digit columns and seven
// three-digit groups cover any amount that is kept.
constexpr std::size_t kMaxDigits = 19;
constexpr std::uint64_t kSplit = 100000000;  // 10^8

// Stands in while no settings are set. Its empty pattern fails IsColumnFormat, so columns become
// bare digits with no unit words and no separator.
const MoneyFormatSettings kNoSettings;

}  // namespace

bool IsColumnFormat(const std::string& pattern) {
    int texts = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        // A lone '%' at the end fails too, which lets FormatColumn read the byte after every '%'
        // without a bounds check.
        if (i + 1 >= pattern.size()) return false;
        const char c = pattern[++i];
        if (c == 's')
            ++texts;
        else if (c != '%')
            return false;
    }
    return texts == 1;
}

std::string FormatColumn(const std::string& pattern, const std::string& text) {
    if (!IsColumnFormat(pattern)) return text;
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        // The check at the top guarantees a byte after each '%', and that byte is either 's' or
        // '%'.
        out += pattern[++i] == 's' ? text : std::string("%");
    }
    return out;
}

int LoadMoneyFormat(MoneyFormatSettings* settings, const char* path) {
    IniFile ini;
    if (!settings || ini.Read(path) != 0) return 0;
    // Filling a local copy is what keeps the caller's settings intact on each early return.
    MoneyFormatSettings read;
    ini.Get("fmtmoneycolumnc_s", read.columnFormat);
    // A pattern of the file is only ever used when it is one "%s": anything else is a file the
    // formatter cannot take.
    if (!IsColumnFormat(read.columnFormat)) return 0;
    std::string units;
    ini.Get("strmoneyunitcs", units);
    std::size_t at = 0;
    // Fills unitWords[1] to [4] from space-separated words. When the last word runs to the end of
    // the string, end is npos, and the next search from npos also gives npos, which ends the loop.
    for (int word = 1; word <= 4; ++word) {
        std::size_t start = units.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::size_t end = units.find(' ', start);
        read.unitWords[word] = units.substr(start, end - start);
        at = end;
    }
    ini.Get("strmoneyunite", read.groupSeparator);
    ini.Get("strmoneycolumnskipc", read.columnSkip);
    ini.Get("strmoneyname", read.moneyName);
    *settings = std::move(read);
    return 1;
}

CMoneyFormat::~CMoneyFormat() = default;

const MoneyFormatSettings& CMoneyFormat::Settings() const {
    return m_pSettings ? *m_pSettings : kNoSettings;
}

void CMoneyFormat::TakeValue(std::int64_t value) {
    // The magnitude is taken unsigned, so the most negative amount has one too.
    std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    // The magnitude is printed in parts of eight digits, with the lower parts zero-padded:
    // 9223372036854775808 splits into 922, 33720368 and 54775808, and 100000005 into 1 and
    // 00000005.
    const std::uint64_t low = magnitude % kSplit, rest = magnitude / kSplit;
    char text[32];
    if (rest == 0) {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(low));
    } else {
        const std::uint64_t middle = rest % kSplit, top = rest / kSplit;
        if (top != 0)
            std::snprintf(
                text, sizeof text, "%llu%08llu%08llu", static_cast<unsigned long long>(top),
                static_cast<unsigned long long>(middle), static_cast<unsigned long long>(low));
        else
            std::snprintf(text, sizeof text, "%llu%08llu", static_cast<unsigned long long>(middle),
                          static_cast<unsigned long long>(low));
    }
    m_Digits = value < 0 ? std::string("-") + text : std::string(text);
}

void CMoneyFormat::TakeDigits(const char* digits) {
    m_Digits.clear();
    if (!digits) return;
    const bool negative = digits[0] == '-';
    std::string run;
    for (const char* p = digits + (negative ? 1 : 0); *p >= '0' && *p <= '9'; ++p)
        run += *p;
    if (run.size() > kMaxDigits) run.erase(0, run.size() - kMaxDigits);
    // Null, "-" alone or a leading non-digit leaves m_Digits empty, so formatting gives empty
    // columns and empty grouped text.
    if (run.empty()) return;
    m_Digits = negative ? "-" + run : run;
}

void CMoneyFormat::SetValue(std::int64_t value) {
    TakeValue(value);
    Format();
}

void CMoneyFormat::SetDigits(const char* digits) {
    TakeDigits(digits);
    Format();
}

void CMoneyFormat::SetValueColumns(std::int64_t value) {
    TakeValue(value);
    FormatColumns();
}

void CMoneyFormat::SetDigitsColumns(const char* digits) {
    TakeDigits(digits);
    FormatColumns();
}

void CMoneyFormat::SetValueGrouped(std::int64_t value) {
    TakeValue(value);
    FormatGrouped();
}

void CMoneyFormat::SetDigitsGrouped(const char* digits) {
    TakeDigits(digits);
    FormatGrouped();
}

void CMoneyFormat::Format() {
    FormatColumns();
    FormatGrouped();
}

void CMoneyFormat::FormatColumns() {
    for (auto& column : m_Columns)
        column.clear();
    const MoneyFormatSettings& s = Settings();
    const bool negative = !m_Digits.empty() && m_Digits[0] == '-';
    std::string rest = m_Digits.substr(negative ? 1 : 0);
    bool written = false;
    for (int i = 0; i < kColumns && !rest.empty(); ++i) {
        const std::size_t take = rest.size() < 4 ? rest.size() : 4;
        const std::string digits = rest.substr(rest.size() - take);
        rest.erase(rest.size() - take);
        // A column equal to columnSkip is dropped only while no lower column has been written.
        // With columnSkip "0000", "1230000" leaves column 0 empty and gives column 1 as "123" plus
        // unitWords[1], while a matching column above a written one would be kept.
        if (digits == s.columnSkip && !written) continue;
        m_Columns[i] = FormatColumn(s.columnFormat, digits) + s.unitWords[i];
        if (rest.empty() && negative) m_Columns[i].insert(m_Columns[i].begin(), '-');
        written = true;
    }
}

void CMoneyFormat::FormatGrouped() {
    m_Grouped.clear();
    if (m_Digits.empty()) return;
    const std::string& separator = Settings().groupSeparator;
    const bool negative = m_Digits[0] == '-';
    std::string rest = m_Digits.substr(negative ? 1 : 0);
    for (int i = 0; i < kGroups && !rest.empty(); ++i) {
        const std::size_t take = rest.size() < 3 ? rest.size() : 3;
        // Groups are built from the right, each followed by the separator. With ",", "1234567"
        // becomes "567,", then "234,567,", then "1,234,567,", and the final erase drops the last
        // ",".
        m_Grouped.insert(0, rest.substr(rest.size() - take) + separator);
        rest.erase(rest.size() - take);
    }
    if (negative) m_Grouped.insert(m_Grouped.begin(), '-');
    // The separator behind the lowest group goes.
    m_Grouped.erase(m_Grouped.size() - std::min(separator.size(), m_Grouped.size()));
}

const std::string& CMoneyFormat::GetText(std::string& out, int count) const {
    out.clear();
    int appended = 0;
    for (int i = kColumns - 1; i >= 0 && appended < count; --i) {
        if (m_Columns[i].empty()) continue;
        out += m_Columns[i];
        ++appended;
    }
    return out;
}

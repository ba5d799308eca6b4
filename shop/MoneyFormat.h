// The money formatter: a signed 64-bit amount as display texts in two styles, columns of four
// digits each followed by its unit word (ten thousands, then ten thousand times that, ...), and
// groups of three digits with a separator between them. Its words and its column format come from
// "ShopResource\poolfmt.ini".
//
//     MoneyFormatSettings settings;
//     LoadMoneyFormat(&settings, "ShopResource\\poolfmt.ini");
//     CMoneyFormat money;
//     money.SetSettings(&settings);
//     money.SetValue(123456789);
//     std::string two;
//     money.GetText(two, 2);            // the two highest columns, highest first
//     money.GetGroupedText();           // "123,456,789" with a comma separator
//
// The column format is a pattern from the file; it is used only through a checked formatter
// that accepts one "%s" (and any "%%"), so a file cannot make it read or write anything else.
#pragma once
#include <cstdint>
#include <string>

inline constexpr const char* kPoolFormatFile = "ShopResource\\poolfmt.ini";

struct MoneyFormatSettings {
    std::string columnFormat;    // fmtmoneycolumnc_s: applied to each column's digits
    std::string unitWords[5];    // unit of column i; word 0 has no key and stays empty
    std::string groupSeparator;  // strmoneyunite
    std::string columnSkip;      // strmoneycolumnskipc
    std::string moneyName;       // strmoneyname; loaded, not used by the formatter
};

// Whether pattern holds exactly one "%s" and otherwise only "%%" conversions.
bool IsColumnFormat(const std::string& pattern);
// The pattern with its "%s" replaced by text and each "%%" by "%". The pattern must pass
// IsColumnFormat; one that does not gives the text alone.
std::string FormatColumn(const std::string& pattern, const std::string& text);

// Fills settings from the file. 1, or 0 when the file cannot be read or its column format is not
// one "%s" (settings are then unchanged).
int LoadMoneyFormat(MoneyFormatSettings* settings, const char* path);

class CMoneyFormat {
public:
    static constexpr int kColumns = 5;
    static constexpr int kGroups = 7;

    CMoneyFormat() = default;
    explicit CMoneyFormat(const MoneyFormatSettings* settings) : m_pSettings(settings) {}
    CMoneyFormat(const CMoneyFormat&) = delete;
    CMoneyFormat& operator=(const CMoneyFormat&) = delete;
    virtual ~CMoneyFormat();

    void SetSettings(const MoneyFormatSettings* settings) { m_pSettings = settings; }

    // Set an amount (or its decimal text: an optional '-' and digits), then format both styles,
    // only the columns, or only the grouped text. A decimal text keeps at most 19 digits (its
    // lowest); any byte other than a leading '-' and digits ends it.
    void SetValue(std::int64_t value);
    void SetDigits(const char* digits);
    void SetValueColumns(std::int64_t value);
    void SetDigitsColumns(const char* digits);
    void SetValueGrouped(std::int64_t value);
    void SetDigitsGrouped(const char* digits);

    void Format();
    void FormatColumns();
    void FormatGrouped();

    // The highest non-empty columns, at most count of them, highest first; returns out.
    const std::string& GetText(std::string& out, int count) const;
    const std::string& GetGroupedText() const { return m_Grouped; }
    const std::string& GetColumn(int i) const { return m_Columns[i]; }
    const std::string& GetDigits() const { return m_Digits; }

private:
    void TakeValue(std::int64_t value);
    void TakeDigits(const char* digits);
    const MoneyFormatSettings& Settings() const;

    const MoneyFormatSettings* m_pSettings = nullptr;
    std::string m_Digits;  // an optional '-' and at most 19 digits
    std::string m_Columns[kColumns];
    std::string m_Grouped;
};

// The money formatter: amounts as columns of four digits with unit words and as groups of
// three, from the words of poolfmt.ini, and the check of the file's column format.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "MoneyFormat.h"
#include "child_process.h"
#include "shop_testing.h"

namespace {

namespace fs = std::filesystem;

// Builds settings where column i ends in a one-letter unit word for i from 1 to 4 and column 0 has
// none, so a column such as "2345W" shows where its word came from; "0000" is the run of zeros a
// column may drop.
MoneyFormatSettings Words(const char* format = "%s") {
    MoneyFormatSettings s;
    s.columnFormat = format;
    s.unitWords[1] = "W";
    s.unitWords[2] = "Y";
    s.unitWords[3] = "Z";
    s.unitWords[4] = "J";
    s.groupSeparator = ",";
    s.columnSkip = "0000";
    return s;
}

TEST(MoneyFormat, ColumnsAndGroups) {
    struct Case {
        std::int64_t value;
        const char* digits;
        const char* columns[5];  // column 0 (lowest) to 4
        const char* two;         // GetText with a count of 2
        const char* grouped;
    };
    // Example: 123456789 splits from the right into 6789, 2345 and 1, giving "6789", "2345W" and
    // "1Y"; a count of 2 joins the two highest written columns, highest first, into "1Y2345W".
    const Case cases[] = {
        {0, "0", {"0", "", "", "", ""}, "0", "0"},
        {123456789, "123456789", {"6789", "2345W", "1Y", "", ""}, "1Y2345W", "123,456,789"},
        // Columns of four zeros are left out while nothing lower was written...
        {100000000, "100000000", {"", "", "1Y", "", ""}, "1Y", "100,000,000"},
        // ... and kept once something lower was.
        {100005678, "100005678", {"5678", "0000W", "1Y", "", ""}, "1Y0000W", "100,005,678"},
        {-1234567, "-1234567", {"4567", "-123W", "", "", ""}, "-123W4567", "-1,234,567"},
        {-5, "-5", {"-5", "", "", "", ""}, "-5", "-5"},
        {INT32_MAX, "2147483647", {"3647", "4748W", "21Y", "", ""}, "21Y4748W", "2,147,483,647"},
        {INT64_MAX,
         "9223372036854775807",
         {"5807", "5477W", "0368Y", "3372Z", "922J"},
         "922J3372Z",
         "9,223,372,036,854,775,807"},
        // The most negative amount has a magnitude too.
        {INT64_MIN,
         "-9223372036854775808",
         {"5808", "5477W", "0368Y", "3372Z", "-922J"},
         "-922J3372Z",
         "-9,223,372,036,854,775,808"},
    };
    const MoneyFormatSettings words = Words();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        // Each case gets a new formatter, so nothing from an earlier value can leak into a column.
        CMoneyFormat money(&words);
        money.SetValue(c.value);
        EXPECT_EQ(money.GetDigits(), c.digits);
        for (int i = 0; i < CMoneyFormat::kColumns; ++i)
            EXPECT_EQ(money.GetColumn(i), c.columns[i]) << "column " << i;
        std::string two;
        EXPECT_EQ(money.GetText(two, 2), c.two);
        EXPECT_EQ(money.GetGroupedText(), c.grouped);

        // The decimal text gives the same.
        CMoneyFormat text(&words);
        text.SetDigits(c.digits);
        EXPECT_EQ(text.GetGroupedText(), c.grouped);
        EXPECT_EQ(text.GetText(two, 5), money.GetText(two, 5));
    }
}

// SetValue fills both styles; 99999 through SetValueColumns then gives columns "9999" and "9W" but
// leaves the grouped "1,234", and SetDigitsGrouped in turn leaves column 1 alone.
TEST(MoneyFormat, SettersRefreshOnlyTheirStyle) {
    const MoneyFormatSettings words = Words();
    CMoneyFormat money(&words);
    money.SetValue(1234);
    money.SetValueColumns(99999);
    EXPECT_EQ(money.GetColumn(1), "9W");
    EXPECT_EQ(money.GetGroupedText(), "1,234");
    money.SetDigitsGrouped("7654321");
    EXPECT_EQ(money.GetGroupedText(), "7,654,321");
    EXPECT_EQ(money.GetColumn(1), "9W");
    // A text keeps its lowest 19 digits; anything after the digits ends it.
    money.SetDigits("12345678901234567890123");
    EXPECT_EQ(money.GetDigits(), "5678901234567890123");
    money.SetDigits("12x34");
    EXPECT_EQ(money.GetDigits(), "12");
    money.SetDigits("");
    EXPECT_EQ(money.GetGroupedText(), "");
}

TEST(MoneyFormat, ColumnFormatIsChecked) {
    struct Case {
        const char* pattern;
        bool accepted;
        const char* column;  // what the digits 42 become
    };
    // Only a pattern with exactly one plain %s and otherwise only %% is accepted; a refused
    // pattern is not applied, so the digits come out bare.
    const Case cases[] = {
        {"%s", true, "42"},    {"[%s]", true, "[42]"}, {"%s%%", true, "42%"},
        {"%%%s", true, "%42"}, {"", false, "42"},      {"no text", false, "42"},
        {"%s%s", false, "42"}, {"%d", false, "42"},    {"%s%n", false, "42"},
        {"%s %", false, "42"}, {"%5s", false, "42"},   {"%x%s", false, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(IsColumnFormat(c.pattern), c.accepted);
        EXPECT_EQ(FormatColumn(c.pattern, "42"), c.column);
    }
}

// Writes the text as poolfmt.ini and returns what LoadMoneyFormat gives: 1 when the file was
// taken, 0 when it was refused.
class PoolFormatFile : public ::testing::Test {
protected:
    int Load(const std::string& text) {
        const fs::path p = fs::path(temp_.path()) / "poolfmt.ini";
        shoptest::WriteText(p, text);
        return LoadMoneyFormat(&settings_, p.c_str());
    }
    testing_support::TempFolder temp_;
    MoneyFormatSettings settings_;
};

TEST_F(PoolFormatFile, ReadsEveryKey) {
    // The unit list is split on blanks, with a run of them read as one; its first word goes to
    // column 1, so slot 0 stays empty.
    ASSERT_EQ(Load("fmtmoneycolumnc_s=<%s>\nstrmoneyunitcs=A  B C D E\nstrmoneyunite=.\n"
                   "strmoneycolumnskipc=0000\nstrmoneyname=coins\n"),
              1);
    EXPECT_EQ(settings_.columnFormat, "<%s>");
    EXPECT_EQ(settings_.unitWords[0], "");
    EXPECT_EQ(settings_.unitWords[1], "A");
    EXPECT_EQ(settings_.unitWords[2], "B");
    EXPECT_EQ(settings_.unitWords[4], "D");
    EXPECT_EQ(settings_.groupSeparator, ".");
    EXPECT_EQ(settings_.columnSkip, "0000");
    EXPECT_EQ(settings_.moneyName, "coins");

    CMoneyFormat money(&settings_);
    money.SetValue(123456789);
    std::string two;
    // The column format wraps only the digits and the unit word follows outside it: "<1>" then
    // "B", "<2345>" then "A".
    EXPECT_EQ(money.GetText(two, 2), "<1>B<2345>A");
}

TEST_F(PoolFormatFile, MissingUnitsLeaveWordsEmpty) {
    ASSERT_EQ(Load("fmtmoneycolumnc_s=%s\nstrmoneyunite=,\n"), 1);
    for (const std::string& word : settings_.unitWords)
        EXPECT_EQ(word, "");
    EXPECT_EQ(settings_.groupSeparator, ",");
}

TEST_F(PoolFormatFile, RefusedFilesLeaveTheSettings) {
    settings_.groupSeparator = "kept";
    // Although this file names a separator, a refused file assigns nothing at all, so the earlier
    // value "kept" must survive this call, the one with no column format, and the missing file
    // alike.
    EXPECT_EQ(Load("fmtmoneycolumnc_s=%s%s%n\nstrmoneyunite=,\n"), 0);
    EXPECT_EQ(Load("strmoneyunite=,\n"), 0);  // no column format at all
    EXPECT_EQ(settings_.groupSeparator, "kept");
    EXPECT_EQ(LoadMoneyFormat(&settings_, (fs::path(temp_.path()) / "none.ini").c_str()), 0);
    EXPECT_EQ(settings_.groupSeparator, "kept");
}

}  // namespace

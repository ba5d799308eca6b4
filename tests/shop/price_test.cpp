// The pricing of a caste and a period: renewal, change of caste with the credit of the remaining
// days, the discount's percentage, and the numbers that would not fit 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "ShopDlg.h"

namespace {

std::string kCredit(int credit) {
    char text[96];
    std::snprintf(text, sizeof text, kCreditFormat, static_cast<long long>(credit));
    return text;
}

// The price table of the shop-server stand-in: row 0 keeps the layout's cell text.
PriceState Table(int current, int days, bool discount) {
    PriceState s;
    s.currentCaste = current;
    s.remainDays = days;
    s.discount = discount;
    s.percent = {100, 100, 80, 80};
    s.label = {"none", "plain", "sale", "sale"};
    s.price = {{{"-", "-"}, {"1000", "2700"}, {"3000", "8000"}, {"5000", "13000"}}};
    return s;
}

PriceState Choose(PriceState s, int caste, int period) {
    s.chosenCaste = caste;
    s.chosenPeriod = period;
    return s;
}

void Expect(const PriceState& s, const std::string& cost, const std::string& label,
            const std::string& credit) {
    const PriceTexts t = ComputePrice(s);
    EXPECT_EQ(t.cost, cost);
    EXPECT_EQ(t.label, label);
    EXPECT_EQ(t.credit, credit);
}

TEST(Price, EveryCasteAndPeriod) {
    struct Case {
        int current, caste, period;
        const char* cost;
        const char* label;
        int credit;  // 0: none shown
    };
    const Case cases[] = {
        // A member of caste 1 with 10 days left, the discount on: renewing caste 1 (percentage
        // 100: no discount) costs the price; castes 2 and 3 (80 %) cost 80 % of theirs, less
        // 1000 / 31 per remaining day.
        {1, 1, 0, "1000", " ", 0},
        {1, 1, 1, "2700", " ", 0},
        {1, 2, 0, "2078", "[sale]", 322},
        {1, 2, 1, "6078", "[sale]", 322},
        {1, 3, 0, "3678", "[sale]", 322},
        {1, 3, 1, "10078", "[sale]", 322},
        // A member without a caste: row 0's cells read 0, so there is no credit.
        {0, 1, 0, "1000", " ", 0},
        {0, 1, 1, "2700", " ", 0},
        {0, 2, 0, "2400", "[sale]", 0},
        {0, 2, 1, "6400", "[sale]", 0},
        {0, 3, 0, "4000", "[sale]", 0},
        {0, 3, 1, "10400", "[sale]", 0},
        // Before the server named a caste (or after it named none of 0..3): no credit.
        {-1, 3, 1, "10400", "[sale]", 0},
        {7, 2, 0, "2400", "[sale]", 0},
        // A member of caste 3 renewing: 80 % of the price.
        {3, 3, 0, "4000", "[sale]", 0},
        {3, 3, 1, "10400", "[sale]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.caste << "/" << c.period);
        Expect(Choose(Table(c.current, 10, true), c.caste, c.period), c.cost, c.label,
               c.credit ? kCredit(c.credit) : " ");
    }
}

TEST(Price, TheRulesEdges) {
    // Renewal without the discount: the price; with it and 80 %: 80 % and the label.
    PriceState s = Choose(Table(3, 10, false), 3, 0);
    s.price[3][0] = "3000";
    Expect(s, "3000", " ", " ");
    s.discount = true;
    Expect(s, "2400", "[sale]", " ");

    // Change from caste 1 to caste 3 by the month: 1000 * 10 / 31 = 322 off 5000.
    s = Choose(Table(1, 10, false), 3, 0);
    Expect(s, "4678", " ", kCredit(322));
    // More than 31 days left: the season price and 93: 2700 * 45 / 93 = 1306.
    s.remainDays = 45;
    Expect(s, "3694", " ", kCredit(1306));
    // 31 days: the month price and 31; 32 days: the season price and 93.
    s.remainDays = 31;
    Expect(s, "4000", " ", kCredit(1000));
    s.remainDays = 32;
    Expect(s, "4071", " ", kCredit(929));

    // The discount takes the current caste's percentage for the credit: 1000 * 50 % * 10 / 31.
    s = Choose(Table(1, 10, true), 3, 0);
    s.percent[1] = 50;
    Expect(s, "3839", "[sale]", kCredit(161));
    // A chosen caste at 100 % takes no percentage anywhere, whatever the current caste's is.
    s.percent[3] = 100;
    Expect(s, "4678", " ", kCredit(322));
    // 0 and 100 are no percentage either.
    s.percent[3] = 0;
    Expect(s, "4678", " ", kCredit(322));

    // A credit larger than the price leaves nothing to pay.
    s = Choose(Table(2, 93, false), 3, 0);
    Expect(s, "0", " ", kCredit(8000));
}

TEST(Price, LargeNumbersNeedNotFit32Bits) {
    // Prices are read up to the 32-bit range; the products are 64-bit.
    PriceState s = Choose(Table(1, 10, true), 3, 1);
    s.price[3][1] = "2147483647";
    s.percent[3] = 99;
    Expect(s, "2126008488", "[sale]", kCredit(322));
    s.price[3][1] = "99999999999999999999";  // read as the largest 32-bit number
    Expect(s, "2126008488", "[sale]", kCredit(322));

    // Days and percentages from the wire that would overflow the credit: nothing to pay.
    s = Choose(Table(1, 2000000000, true), 3, 1);
    s.percent[1] = 2000000000;
    s.price[1][1] = "2147483647";
    const PriceTexts t = ComputePrice(s);
    EXPECT_EQ(t.cost, "0");
    EXPECT_NE(t.credit, " ");
    // Negative days give no credit.
    s = Choose(Table(1, -40, false), 2, 0);
    Expect(s, "3000", " ", " ");
}

TEST(Price, ReadPrice) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {{"1000", 1000},
                          {"  42x", 42},
                          {"-7", -7},
                          {"+9", 9},
                          {"abc", 0},
                          {"", 0},
                          {"-", 0},
                          {"4294967296", INT32_MAX},
                          {"-4294967296", -INT32_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadPrice(c.text), c.value) << c.text;
}

}  // namespace

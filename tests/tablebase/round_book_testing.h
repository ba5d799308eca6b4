// A round set up by hand, for the tests only: the frame itself changes the round's records
// through its book's calls alone, and the book's tests reach the records this way only where no
// message brings a value there.
#pragma once
#include "RoundBook.h"

struct RoundBookTesting {
    static RoundState& Round(RoundBook& book) { return book; }
    static MoneyBook& Money(RoundBook& book) { return book; }
};

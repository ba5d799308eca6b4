// The round book's records reached directly, for the book's own tests in this folder only
// (round_book_test.cpp): they set a record that no message brings to the value the case needs (a
// jackpot already counted or still to roll, the deal done, a jackpot mark, whose turn it was
// before a turn message decides afresh) and read what the book keeps to itself. The frame and
// its tests change the round only through the book's calls.
#pragma once
#include "RoundBook.h"

struct RoundBookTesting {
    static RoundState& Round(RoundBook& book) { return book; }
    static MoneyBook& Money(RoundBook& book) { return book; }
};

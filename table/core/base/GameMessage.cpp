/*
 * Turns a received text into an id and fields: Cut copies the bytes into the message's own string,
 * reads the first token as the id through ReadInt, then keeps the remainder whole for
 * IsFreeTextId's ids or splits it into fields. WordReader walks such a free text word by word.
 */
#include "GameMessage.h"

#include <climits>
#include <cstring>

#include "plat/codec.h"

int ReadInt(std::string_view text) {
    std::size_t i = 0;
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past INT_MAX + 1 keeps the long long from overflowing; INT_MAX + 1 itself
        // still passes, so "-2147483648" negates to exactly INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // saturated either way
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool IsDigitString(const char* text) {
    if (!text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

std::string CutBig5(std::string_view text, std::size_t max_bytes) {
    return std::string(text.substr(0, plat::Big5CutLength(text, max_bytes)));
}

bool IsFreeTextId(int id) {
    switch (id) {
        case 136:
        case 147:
        case 148:
        case 149:
        case 179:
        case 186:
            return true;
        default:
            return false;
    }
}

bool GameMessage::Cut(StrBuf& work, const char* data, std::size_t length) {
    // Cleared before any check, so a rejected text leaves no id, fields or rest from the previous
    // message.
    m_Id = 0;
    m_Count = 0;
    m_Rest = nullptr;
    m_Copy.clear();
    if (length > kMaxText || (length > 0 && !data)) return false;
    m_Copy.assign(data, length);  // std::string keeps the terminating NUL behind the bytes

    char* rest = nullptr;
    char* first = work.Tokenize(m_Copy.data(), " ", &rest);
    m_Id = ReadInt(first);
    if (IsFreeTextId(m_Id))
        m_Rest = rest;
    else
        m_Count = StrBuf::Split(rest, m_Fields.data(), " ");
    return true;
}

std::string_view WordReader::Next() {
    std::size_t start = m_Text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        m_Text = {};
        return {};
    }
    std::size_t end = m_Text.find(' ', start);
    std::string_view word = m_Text.substr(start, end == std::string_view::npos ? end : end - start);
    // Only the one blank after the word is consumed, so later blanks stay for the next call: "  ab
    // cd" gives "ab" and leaves " cd", then "cd" and an empty text.
    m_Text = end == std::string_view::npos ? std::string_view() : m_Text.substr(end + 1);
    return word;
}

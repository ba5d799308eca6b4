// A received game message, copied and cut into its id and fields, and the bounded readers the
// handlers use on it. Nothing here reads past the bytes received: a field that was not sent
// reads as 0 (a number) or as an empty text.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "StrBuf.h"

// A received integer is read like atoi: leading white space, an optional sign, digits up to the
// first non-digit; no digits read as 0. Values beyond 32 bits stop at INT_MIN / INT_MAX.
int ReadInt(std::string_view text);

// False for a null text; true for an empty text; otherwise true when every byte is '0'..'9'.
bool IsDigitString(const char* text);

// The longest prefix of text of at most max_bytes bytes that ends on a whole CP950 character.
std::string CutBig5(std::string_view text, std::size_t max_bytes);

// True for the ids whose text after the id is kept whole (136, 147, 148, 149, 179, 186).
bool IsFreeTextId(int id);

class GameMessage {
public:
    // The zone binding delivers at most this many bytes; anything longer is not a message.
    static constexpr std::size_t kMaxText = 4096;

    GameMessage() = default;
    GameMessage(const GameMessage&) = delete;
    GameMessage& operator=(const GameMessage&) = delete;

    // Copies exactly length bytes of data, terminates the copy and cuts it: the first word is
    // the id; for the free-text ids the rest is kept whole, for the others it is split at runs
    // of blanks into at most 256 fields. work is the frame's StrBuf (its text is replaced).
    // False, and nothing kept, for a text longer than kMaxText.
    bool Cut(StrBuf& work, const char* data, std::size_t length);

    int Id() const { return m_Id; }
    std::size_t FieldCount() const { return m_Count; }
    bool Has(std::size_t i) const { return i < m_Count; }
    // Field i, or "" when the message has no field i.
    std::string_view Field(std::size_t i) const {
        const char* f = At(i);
        return f ? std::string_view(f) : std::string_view();
    }
    // Field i read as an integer, 0 when the message has no field i.
    int Int(std::size_t i) const {
        const char* f = At(i);
        return f ? ReadInt(f) : 0;
    }
    // The whole text after the id's blank (free-text ids only; "" otherwise or when empty).
    std::string_view Rest() const { return m_Rest ? std::string_view(m_Rest) : std::string_view(); }

private:
    const char* At(std::size_t i) const {
        return (i < m_Count && i < m_Fields.size()) ? m_Fields[i] : nullptr;
    }

    std::string m_Copy;
    int m_Id = 0;
    std::array<char*, StrBuf::kMaxFields> m_Fields{};
    std::size_t m_Count = 0;
    const char* m_Rest = nullptr;
};

// Reads the fields of a message one after the other; past the last field it reads 0 and stays.
class FieldReader {
public:
    FieldReader(const GameMessage& message, std::size_t start) : m_Msg(message), m_Next(start) {}
    int Int() { return m_Msg.Int(Advance()); }
    std::string_view Word() { return m_Msg.Field(Advance()); }
    std::size_t Left() const {
        return m_Next < m_Msg.FieldCount() ? m_Msg.FieldCount() - m_Next : 0;
    }
    std::size_t Index() const { return m_Next; }

private:
    // The index of the next field, or the field count (which reads as nothing) at the end.
    std::size_t Advance() { return m_Next < m_Msg.FieldCount() ? m_Next++ : m_Msg.FieldCount(); }
    const GameMessage& m_Msg;
    std::size_t m_Next;
};

// Word by word reading of a free text: Next skips blanks, returns the word up to the next blank
// and consumes that one blank; Remainder is what is left, blanks kept.
class WordReader {
public:
    explicit WordReader(std::string_view text) : m_Text(text) {}
    std::string_view Next();
    std::string_view Remainder() const { return m_Text; }

private:
    std::string_view m_Text;
};

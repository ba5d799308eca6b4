// The 4096-byte text buffer in which every request is formatted and sent, and the cutting of
// received texts into fields.
#pragma once
#include <cstddef>

class StrBuf {
public:
    static constexpr std::size_t kSize = 4096;  // a text of at most 4095 bytes and its NUL
    static constexpr std::size_t kMaxFields = 256;

    StrBuf() { m_Text[0] = '\0'; }
    StrBuf(const StrBuf&) = delete;
    StrBuf& operator=(const StrBuf&) = delete;

    // printf-style formatting that replaces the text. A result longer than 4095 bytes is cut on
    // a whole CP950 character and false is returned: a request built from it must not be sent.
    bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same, appended at the current end of the text.
    bool AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* c_str() const { return m_Text; }
    std::size_t length() const { return m_Length; }

    // Copies source into the buffer (cut to 4095 bytes on a whole character), cuts source in
    // place at its first delimiter and returns source, now its first token. rest receives the
    // text after that delimiter, or null when nothing follows it. A null source returns null.
    char* Tokenize(char* source, const char* delimiters, char** rest);

    // Cuts source in place at every delimiter (a run counts once; no field is empty) and stores
    // a pointer to each token in fields, at most kMaxFields of them; returns how many were
    // stored. A null source returns 0. The buffer itself is not touched.
    static std::size_t Split(char* source, char** fields, const char* delimiters);

private:
    bool FinishWrite(int written, std::size_t start);

    char m_Text[kSize];
    std::size_t m_Length = 0;
};

/*
 * Formats requests into the fixed 4096-byte buffer and cuts received text. Format and AppendFormat
 * write with vsnprintf and pass the result to FinishWrite, which sets the length and steps an
 * overlong text back to a whole CP950 character. Tokenize copies a text into the buffer before
 * cutting it, and Split only cuts the caller's text in place.
 */
#include "StrBuf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "plat/codec.h"

bool StrBuf::FinishWrite(int written, std::size_t start) {
    if (written < 0) {  // an encoding error: keep what was there before
        m_Text[start] = '\0';
        m_Length = start;
        return false;
    }
    std::size_t end = start + static_cast<std::size_t>(written);
    // An end below kSize means vsnprintf fitted the whole text and its NUL. For AppendFormat,
    // written counts only the appended part, so start is added first.
    if (end < kSize) {
        m_Length = end;
        return true;
    }
    // vsnprintf stopped at byte 4095 wherever that was; step back to a whole character. The
    // text went on, so a lead byte in the last place had its trail byte cut off.
    std::size_t keep = 0;
    // The scan starts at byte 0, not at start, because only walking from the front tells lead
    // bytes from trail bytes. With a lead byte at 4094, the step to 4096 is refused, keep stays
    // 4094, and that byte becomes the NUL.
    while (keep < kSize - 1) {
        std::size_t n = plat::IsBig5Lead(static_cast<unsigned char>(m_Text[keep])) ? 2 : 1;
        if (keep + n > kSize - 1) break;
        keep += n;
    }
    m_Length = keep;
    m_Text[m_Length] = '\0';
    return false;
}

bool StrBuf::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(m_Text, kSize, format, args);
    va_end(args);
    return FinishWrite(written, 0);
}

bool StrBuf::AppendFormat(const char* format, ...) {
    std::size_t start = m_Length;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(m_Text + start, kSize - start, format, args);
    va_end(args);
    return FinishWrite(written, start);
}

char* StrBuf::Tokenize(char* source, const char* delimiters, char** rest) {
    if (rest) *rest = nullptr;
    if (!source) return nullptr;
    std::string_view whole(source);
    // The copy is taken before the cut below, so c_str() keeps the whole line, delimiters
    // included.
    m_Length = plat::Big5CutLength(whole, kSize - 1);
    std::memcpy(m_Text, source, m_Length);
    m_Text[m_Length] = '\0';

    // Runs are not skipped here, so a leading delimiter yields an empty first token.
    char* cut = std::strpbrk(source, delimiters);
    if (cut) {
        *cut = '\0';
        if (rest && cut[1] != '\0') *rest = cut + 1;
    }
    return source;
}

std::size_t StrBuf::Split(char* source, char** fields, const char* delimiters) {
    if (!source) return 0;
    std::size_t count = 0;
    char* p = source;
    while (count < kMaxFields) {
        // Example: "a,,b," with "," stores "a" and "b" and returns 2; the trailing comma ends the
        // scan.
        p += std::strspn(p, delimiters);
        if (*p == '\0') break;
        fields[count++] = p;
        p += std::strcspn(p, delimiters);
        if (*p == '\0') break;
        *p++ = '\0';
    }
    return count;
}

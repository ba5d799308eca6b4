// IniFile: the reader of the shop's small settings files ("dlgshop.ini", "poolfmt.ini"). It keeps
// the key lines (a key, '=', a value) of the whole file, or of one named section, in file order,
// and hands out values by key: the first line whose key matches exactly, case and blanks
// included.
//
// A key line is a line whose first character is a letter; every other line (blank, comment,
// indented, a digit or a sign first) is skipped. Lines are read at most 511 characters at a
// time, so a longer physical line arrives in pieces, each judged by its own first character.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

class IniFile {
public:
    // The caller's buffer for Get: no value is longer than 510 characters.
    static constexpr int kBufferSize = 512;
    // The largest file read. The shop's settings files are a few kilobytes; a file hundreds of
    // times that size is none of them, and reading it would hold the shop before its window
    // shows.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    virtual ~IniFile();

    // Drops what was kept and reads the file: all key lines, or with a section name only those
    // of the first section of that name (exact, case-sensitive). 0, or -1 when the file does not
    // open, is larger than kMaxFileBytes (said in a trace line) or the section is not there
    // (nothing is kept then).
    int Read(const char* path, const char* section = nullptr);
    // Copies the value of the first line with this key into buffer (kBufferSize bytes) and
    // returns 0; -1 with an empty text in buffer when there is none.
    int Get(const char* key, char* buffer) const;
    // The same into a string.
    int Get(const char* key, std::string& value) const;

    int Count() const { return m_Count; }
    int Capacity() const { return m_Capacity; }

private:
    void Clear();
    void Append(const char* line);
    const char* Find(const char* key) const;

    int m_Capacity = 0;
    int m_Count = 0;
    // Each kept text is the key, a NUL where the first '=' stood, then the value.
    std::unique_ptr<std::unique_ptr<char[]>[]> m_Lines;
    char m_Buffer[kBufferSize] = {};
};

// ScriptReader: the key = value scripts (.scp) that lay out every dialog of the table.
//
// Syntax, one line each: "KEY = value", "+ = value" (a value without a key, reached only by
// NextValue), "# comment". A value is the rest of its line, unchanged. Find selects a key's value,
// NextValue the next stored line; the Read operations then take numbers and words from it, in a
// chain that stops at the first failure and leaves every later target unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ScriptReader {
public:
    ScriptReader() = default;
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // Parses a script file (binary: a '\r' before '\n' stays in the line). False when the file
    // cannot be read, or when no key has been stored by this or an earlier load.
    bool Load(const char* path);
    // Parses a script held in memory (read up to its first NUL). Here '\r' is an ordinary
    // character. False for a null text or when no key is stored.
    bool LoadText(const char* text);
    bool LoadText(std::string_view text);

    // Selects the value of key. A missing key selects nothing: the reads that follow fail.
    bool Find(const char* key);
    // Selects the value stored after the current one. Past the last stored value the last value
    // is read again from its start and the result is false; with nothing selected nothing
    // changes (false).
    bool NextValue();

    ScriptReader& ReadInt(int& out);
    // A 32-bit number, as on the platform the scripts were written for.
    ScriptReader& ReadNumber(long& out);
    // The next word into buffer (size bytes with the NUL); a longer word is cut on a whole
    // character. The whole word is consumed either way.
    ScriptReader& ReadWord(char* buffer, int size);
    ScriptReader& ReadString(std::string& out);

    // False once a read of the current chain has failed.
    bool Good() const { return !failed_; }

private:
    bool Parse(std::string_view text, bool crSpecial);
    void ParseLine(std::string_view line, bool crSpecial);
    void Select(std::size_t index);
    // The next white-space-delimited item, or false (and the chain fails) when none is left.
    bool NextItem(std::string_view* item);
    bool ReadInteger(std::int64_t low, std::int64_t high, std::int64_t* out);

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::map<std::string, std::size_t, std::less<>> values_;  // key -> index into list_
    std::vector<std::string> list_;                           // every stored value, in file order
    std::size_t current_ = kNone;
    std::string stream_;  // the text the reads take items from
    std::size_t pos_ = 0;
    bool failed_ = false;
};

class WadFile;

// Opens a widget's script from path ("dir/name.scp"; the extension does not matter): when the
// archive "dir/name.wad" opens, its entry "name.scp" is read, and the archive stays open for the
// script's pictures; otherwise the loose file "dir/name.scp" is read. False when neither loads
// (the archive is then closed).
bool OpenWidgetScript(const char* path, ScriptReader& reader, WadFile& wad);

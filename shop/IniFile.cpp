#include "IniFile.h"

#include <cstring>

#include "plat/files.h"
#include "plat/trace.h"

namespace {

constexpr int kFirstSlots = 10;

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The name of a section line: the text after its leading '[' up to the next '[' or ']', as a
// tokenizer with the delimiters "[]" finds it (leading delimiters are skipped).
std::string SectionName(const char* line) {
    std::size_t start = std::strspn(line, "[]");
    std::size_t length = std::strcspn(line + start, "[]");
    return std::string(line + start, length);
}

}  // namespace

IniFile::~IniFile() = default;

void IniFile::Clear() {
    m_Lines = std::make_unique<std::unique_ptr<char[]>[]>(kFirstSlots);
    m_Capacity = kFirstSlots;
    m_Count = 0;
}

void IniFile::Append(const char* line) {
    if (m_Count == m_Capacity) {
        // Doubling: a long file costs a few moves of the list, not one per ten lines.
        auto grown = std::make_unique<std::unique_ptr<char[]>[]>(2 * m_Capacity);
        for (int i = 0; i < m_Count; ++i)
            grown[i] = std::move(m_Lines[i]);
        m_Lines = std::move(grown);
        m_Capacity *= 2;
    }
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        --length;
    // Two NULs at the end: a line without '=' then reads as its key and an empty value.
    auto text = std::make_unique<char[]>(length + 2);
    std::memcpy(text.get(), line, length);
    text[length] = '\0';
    text[length + 1] = '\0';
    if (char* equals = std::strchr(text.get(), '=')) *equals = '\0';
    m_Lines[m_Count++] = std::move(text);
}

int IniFile::Read(const char* path, const char* section) {
    Clear();
    if (!path) return -1;
    std::string text;
    {
        plat::FilePtr disk = plat::OpenFile(path, "r");
        if (!disk) return -1;
        char chunk[16384];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, disk.get())) {
            if (text.size() + n > kMaxFileBytes) {
                plat::Trace("shop: %s is larger than %zu bytes: not read", path, kMaxFileBytes);
                return -1;
            }
            text.append(chunk, n);
        }
    }
    // The lines are taken from the bytes read exactly as from the disk.
    plat::FilePtr file(fmemopen(text.data(), text.size(), "r"));
    if (!file) return -1;
    if (section) {
        bool found = false;
        while (std::fgets(m_Buffer, kBufferSize, file.get())) {
            if (m_Buffer[0] == '[' && SectionName(m_Buffer) == section) {
                found = true;
                break;
            }
        }
        if (!found) return -1;
    }
    while (std::fgets(m_Buffer, kBufferSize, file.get())) {
        if (m_Buffer[0] == '[') {
            // The next section has begun; without a section name the whole file is read.
            if (section) break;
            continue;
        }
        if (IsLetter(m_Buffer[0])) Append(m_Buffer);
    }
    return 0;
}

const char* IniFile::Find(const char* key) const {
    if (!key) return nullptr;
    for (int i = 0; i < m_Count; ++i) {
        const char* line = m_Lines[i].get();
        if (std::strcmp(line, key) == 0) return line + std::strlen(line) + 1;
    }
    return nullptr;
}

int IniFile::Get(const char* key, char* buffer) const {
    buffer[0] = '\0';
    const char* value = Find(key);
    if (!value) return -1;
    // Values come from lines of at most 511 characters, so they always fit.
    std::strncpy(buffer, value, kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';
    return 0;
}

int IniFile::Get(const char* key, std::string& value) const {
    const char* found = Find(key);
    value = found ? found : "";
    return found ? 0 : -1;
}

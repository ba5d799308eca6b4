// The .wad resource archive: a 12-byte head ("RXDC", version 3, entry count), a directory of
// 528-byte WadEntry records, then the entries' bytes. WadFile reads an archive (entries found
// by file name without regard to ASCII case) and can create and rewrite one.
//
// The buffers that ReadRaw and ReadText return stay owned by the object until the next call
// of the same operation or Close; a caller that keeps the bytes copies them. Every count,
// offset and size is checked against the file's real size when the archive opens.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/files.h"

constexpr std::uint32_t kWadMagic = 0x43445852;  // "RXDC"
constexpr std::uint32_t kWadVersion = 3;
constexpr std::size_t kWadHeadSize = 12;
constexpr std::size_t kWadEntrySize = 528;

struct WadEntry {
    char name[256] = {};    // file name with extension, NUL-terminated
    char srcdir[256] = {};  // folder the file was added from (informational)
    std::uint32_t offset = 0;
    std::uint32_t atime = 0;
    std::uint32_t mtime = 0;
    std::uint32_t size = 0;
};

class WadFile {
public:
    WadFile() = default;
    WadFile(const WadFile&) = delete;
    WadFile& operator=(const WadFile&) = delete;
    ~WadFile() { Close(); }

    bool Open(const char* path);
    bool IsOpen() const { return data_ != nullptr; }
    void Close();

    // Heap copy of the entry's bytes (owned by the object), or null.
    std::uint8_t* ReadRaw(const char* name);
    std::uint8_t* RawBuffer() const { return IsOpen() ? raw_.get() : nullptr; }
    // Entry size in bytes, or -1 when missing.
    int SizeOf(const char* name) const;
    // The same as SizeOf but 0 when missing; the second needs only a loaded directory.
    int SizeOrZero(const char* name) const;
    int DirectorySizeOf(const char* name) const;
    // Heap copy of the entry's bytes followed by a NUL (owned by the object), or null.
    char* ReadText(const char* name);
    char* TextBuffer() const { return IsOpen() ? text_.get() : nullptr; }
    bool GetTimes(const char* name, std::uint32_t* access, std::uint32_t* modification) const;

    // Writes the entry to "CDX.TMP" in the working folder with the stored times; returns that
    // name, or null. Names are compared on their first 13 characters only.
    const char* ExtractToTemp(const char* name);
    // Writes every entry to a file of its name in the working folder; false at the first
    // failure, and for a name that would leave the folder.
    bool ExtractAll();
    // Adds the files (replacing entries of the same name) / removes entries, by rewriting the
    // archive through a temporary file beside it; true when the archive now holds the result
    // and is open again.
    bool AddFiles(const char* const* paths, int count);
    bool RemoveFiles(const char* const* names, int count);
    // A new empty archive at path, opened.
    bool Create(const char* path);

    // Read-only views for tools and tests.
    std::uint32_t Version() const { return version_; }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(directory_.size()); }
    const WadEntry* Entries() const { return directory_.data(); }
    const std::string& Path() const { return path_; }
    // The opened file's device, inode, size and time of change, read once when it opened: what
    // the entries' bytes come from, whatever has happened at the path since.
    const std::array<std::int64_t, 5>& Stamp() const { return stamp_; }

private:
    int Find(const char* name, std::size_t compare = 256) const;
    // The name index: open addressing over a power-of-two table of entry numbers plus one (0:
    // free), by a hash of the case-folded name; of entries of one name only the first is in it.
    void BuildIndex();
    bool Rewrite(const std::vector<const WadEntry*>& keep,
                 const std::vector<std::string>& add_paths);

    plat::FilePtr data_;
    plat::FilePtr temp_;
    std::string path_;
    std::uint32_t version_ = 0;
    std::array<std::int64_t, 5> stamp_{};
    std::vector<WadEntry> directory_;
    std::vector<std::uint32_t> index_;
    std::unique_ptr<char[]> text_;
    std::unique_ptr<std::uint8_t[]> raw_;
    bool wrote_temp_ = false;
};

// The file name and extension of a path ('\\', '/' and a drive part dropped).
std::string WadReduceName(std::string_view path);

// Building archives in memory (the resource generator's writer): entries in the given order,
// data blocks back to back, source folders empty.
struct WadSource {
    std::string name;
    std::span<const std::uint8_t> data;
    std::uint32_t atime = 0;
    std::uint32_t mtime = 0;
};
// Empty on a name that is empty, longer than 255 bytes or holds a folder part, or on an
// archive that would pass 4 GB.
std::vector<std::uint8_t> WadBuildImage(std::span<const WadSource> entries);
bool WadWriteFile(const char* path, std::span<const WadSource> entries);

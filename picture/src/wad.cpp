// The .wad archive.
#include "picture/wad.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "plat/codec.h"
#include "plat/fileops.h"
#include "plat/trace.h"

namespace {

// Extraction always writes to this one fixed name in the working folder, so each extraction
// replaces the previous one.
constexpr const char* kExtractName = "CDX.TMP";
// Open refuses any path whose strlen exceeds this.
constexpr std::size_t kMaxPath = 259;

// Little-endian: Put32 with 0x01020304 stores the bytes 04 03 02 01, and Get32 reads them back in
// that order.
void Put32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}
// The top byte is widened to 32 bits before shifting, because an int shifted left by 24 overflows
// for bytes of 0x80 and above.
std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) |
           static_cast<std::uint32_t>(at[3]) << 24;
}

// The field is zeroed first, so a name of at most 255 bytes always keeps a NUL inside its 256-byte
// field; the four numbers follow at 512, 516, 520 and 524.
void EncodeEntry(const WadEntry& e, std::uint8_t* out) {
    std::memset(out, 0, kWadEntrySize);
    std::memcpy(out, e.name, strnlen(e.name, 255));
    std::memcpy(out + 256, e.srcdir, strnlen(e.srcdir, 255));
    Put32(out + 512, e.offset);
    Put32(out + 516, e.atime);
    Put32(out + 520, e.mtime);
    Put32(out + 524, e.size);
}

WadEntry DecodeEntry(const std::uint8_t* in) {
    WadEntry e;
    // Names are read bounded: a name without its NUL inside the field is cut at 255 bytes.
    std::memcpy(e.name, in, 255);
    std::memcpy(e.srcdir, in + 256, 255);
    e.offset = Get32(in + 512);
    e.atime = Get32(in + 516);
    e.mtime = Get32(in + 520);
    e.size = Get32(in + 524);
    return e;
}

// Folds ASCII letters only; other bytes, Big5 bytes among them, compare as they are.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Equal ignoring ASCII case over at most n characters (both end at their NUL).
bool SameName(const char* a, const char* b, std::size_t n) {
    // Once n characters match with no NUL among them the names count as equal, so a small n
    // compares only a prefix; Find relies on this for its short comparisons.
    for (std::size_t i = 0; i < n; ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

// FNV-1a over the case-folded name, up to its NUL or n characters.
std::uint32_t NameHash(const char* name, std::size_t n) {
    // Hashes the same folded bytes that SameName compares, so names equal apart from case land in
    // the same probe sequence of the index.
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n && name[i] != '\0'; ++i)
        h = (h ^ static_cast<unsigned char>(Fold(name[i]))) * 16777619u;
    return h;
}

bool WriteAll(std::FILE* f, const void* p, std::size_t n) {
    // A zero-length write succeeds without calling fwrite.
    return n == 0 || std::fwrite(p, 1, n, f) == n;
}

// A path without its drive ("C:") prefix, and where its last separator ends (0 without one);
// Big5-aware, so a trail byte 0x5C is no separator.
std::pair<std::string_view, std::size_t> SplitAtLastSeparator(std::string_view path) {
    std::string_view rest = path;
    // The drive prefix is dropped only when the first byte is ASCII.
    if (rest.size() >= 2 && rest[1] == ':' && static_cast<unsigned char>(rest[0]) < 0x80)
        rest.remove_prefix(2);
    std::size_t cut = 0;
    for (std::size_t i = 0; i < rest.size();) {
        std::size_t n = plat::Big5CharLen(rest, i);
        // A separator counts only as a one-byte character: for "C:dir\a.txt" the result is
        // "dir\a.txt" with cut 4.
        if (n == 1 && (rest[i] == '\\' || rest[i] == '/')) cut = i + 1;
        i += n;
    }
    return {rest, cut};
}

// The folder part of a path without a drive prefix.
std::string FolderPart(std::string_view path) {
    auto [rest, cut] = SplitAtLastSeparator(path);
    return std::string(rest.substr(0, cut));
}

// A name that stays inside the working folder when used as a file name there.
bool SafeFileName(const char* name) {
    std::string_view n(name, strnlen(name, 256));
    // An empty name, "." and ".." are refused outright.
    if (n.empty() || n == "." || n == "..") return false;
    // Any '/' or '\\' byte is refused, even as a Big5 trail byte: the path layer would take it
    // for a separator.
    return n.find_first_of("/\\") == std::string_view::npos &&
           n.find(':') == std::string_view::npos;
}

}  // namespace

std::string WadReduceName(std::string_view path) {
    auto [rest, cut] = SplitAtLastSeparator(path);
    return std::string(rest.substr(cut));
}

// Every check runs before Close, so a failed Open leaves the archive that was already open
// untouched.
bool WadFile::Open(const char* path) {
    if (!path) return false;
    plat::FilePtr f = plat::OpenFile(path, "rb");
    if (!f) return false;
    std::uint8_t head[kWadHeadSize];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return false;
    // The head holds three little-endian words: magic at 0, version at 4, entry count at 8.
    if (Get32(head) != kWadMagic) return false;
    if (Get32(head + 4) != kWadVersion) return false;
    if (std::strlen(path) > kMaxPath) return false;
    std::uint32_t count = Get32(head + 8);
    // The file's size and identity at once: the size bounds every entry, the identity names
    // what the entries' bytes come from.
    struct stat st;
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto file_size = static_cast<unsigned long long>(st.st_size);
    // The sum is taken in 64 bits, so a count near 0xFFFFFFFF cannot wrap past the file-size test.
    if (kWadHeadSize + static_cast<unsigned long long>(count) * kWadEntrySize > file_size) {
        plat::Trace("wad: %s: %u entries do not fit in %llu bytes", path, count, file_size);
        return false;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(count) * kWadEntrySize);
    if (std::fseek(f.get(), static_cast<long>(kWadHeadSize), SEEK_SET) != 0 ||
        (!raw.empty() && std::fread(raw.data(), 1, raw.size(), f.get()) != raw.size()))
        return false;
    std::vector<WadEntry> dir;
    dir.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        WadEntry e = DecodeEntry(raw.data() + static_cast<std::size_t>(i) * kWadEntrySize);
        // Each entry must lie inside the file, and its size stays below INT_MAX so that SizeOf's
        // int result and ReadText's extra byte stay in range.
        if (static_cast<unsigned long long>(e.offset) + e.size > file_size ||
            e.size > INT_MAX - 1) {
            plat::Trace("wad: %s: entry %u lies outside the file", path, i);
            return false;
        }
        dir.push_back(e);
    }
    // The old archive is released only once the new directory has passed every check.
    Close();
    // The stamp records device, inode, size and modification time of the file the directory was
    // read from.
    stamp_ = {static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino),
              static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
              static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    data_ = std::move(f);
    path_ = path;
    version_ = kWadVersion;
    directory_ = std::move(dir);
    BuildIndex();
    return true;
}

void WadFile::BuildIndex() {
    // Slots is the smallest power of two at least twice the entry count: 5 entries give 16 slots,
    // and 0 entries give 1, so at least half the table stays empty.
    std::size_t slots = 1;
    while (slots < 2 * directory_.size())
        slots *= 2;
    index_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < directory_.size(); ++i) {
        const char* name = directory_[i].name;
        // Linear probing; slots store index plus one, so 0 marks an empty slot.
        for (std::size_t at = NameHash(name, 256) & mask;; at = (at + 1) & mask) {
            if (index_[at] == 0) {
                index_[at] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (SameName(directory_[index_[at] - 1].name, name, 256)) break;  // the first stays
        }
    }
}

void WadFile::Close() {
    // Only the extraction file this object wrote is removed; another one is not ours.
    if (wrote_temp_) {
        temp_.reset();
        plat::RemoveFile(kExtractName);
        wrote_temp_ = false;
    }
    temp_.reset();
    data_.reset();
    path_.clear();
    version_ = 0;
    stamp_ = {};
    directory_.clear();
    index_.clear();
    text_.reset();
    raw_.reset();
}

int WadFile::Find(const char* name, std::size_t compare) const {
    if (!name || !IsOpen()) return -1;
    std::string reduced = WadReduceName(name);
    if (reduced.empty()) return -1;
    // A short comparison scans the directory in order and returns the first entry whose first
    // compare characters match, ignoring case.
    if (compare < 256) {
        for (std::size_t i = 0; i < directory_.size(); ++i)
            if (SameName(directory_[i].name, reduced.c_str(), compare)) return static_cast<int>(i);
        return -1;
    }
    // A whole name: by the index.
    const std::size_t mask = index_.size() - 1;
    // Probing ends at an empty slot, and one always exists because the table is at most half full;
    // an empty archive's single slot is 0, so the result is -1.
    for (std::size_t at = NameHash(reduced.c_str(), reduced.size()) & mask; index_[at] != 0;
         at = (at + 1) & mask) {
        const std::uint32_t i = index_[at] - 1;
        if (SameName(directory_[i].name, reduced.c_str(), 256)) return static_cast<int>(i);
    }
    return -1;
}

std::uint8_t* WadFile::ReadRaw(const char* name) {
    // Each call frees the previous buffer first, so a pointer from an earlier ReadRaw is invalid
    // even when this call fails.
    raw_.reset();
    int i = Find(name);
    if (i < 0) return nullptr;
    const WadEntry& e = directory_[static_cast<std::size_t>(i)];
    // A zero-size entry still gets a one-byte buffer, so success returns a non-null pointer.
    std::unique_ptr<std::uint8_t[]> buf(new (std::nothrow) std::uint8_t[e.size ? e.size : 1]);
    if (!buf || std::fseek(data_.get(), static_cast<long>(e.offset), SEEK_SET) != 0 ||
        (e.size && std::fread(buf.get(), 1, e.size, data_.get()) != e.size))
        return nullptr;
    raw_ = std::move(buf);
    return raw_.get();
}

char* WadFile::ReadText(const char* name) {
    text_.reset();
    int i = Find(name);
    if (i < 0) return nullptr;
    const WadEntry& e = directory_[static_cast<std::size_t>(i)];
    // One byte more than the entry, so the NUL can always be appended and the result used as a C
    // string.
    std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<std::size_t>(e.size) + 1]);
    if (!buf || std::fseek(data_.get(), static_cast<long>(e.offset), SEEK_SET) != 0 ||
        (e.size && std::fread(buf.get(), 1, e.size, data_.get()) != e.size))
        return nullptr;
    buf[e.size] = '\0';
    text_ = std::move(buf);
    return text_.get();
}

int WadFile::SizeOf(const char* name) const {
    int i = Find(name);
    return i < 0 ? -1 : static_cast<int>(directory_[static_cast<std::size_t>(i)].size);
}

int WadFile::SizeOrZero(const char* name) const {
    int s = SizeOf(name);
    return s < 0 ? 0 : s;
}

int WadFile::DirectorySizeOf(const char* name) const {
    // Needs only the directory, which is loaded exactly while the archive is open.
    return SizeOrZero(name);
}

bool WadFile::GetTimes(const char* name, std::uint32_t* access, std::uint32_t* modification) const {
    // version_ is set only by a successful Open, so this fails on a closed archive.
    if (version_ != kWadVersion) return false;
    int i = Find(name);
    if (i < 0) return false;
    if (access) *access = directory_[static_cast<std::size_t>(i)].atime;
    if (modification) *modification = directory_[static_cast<std::size_t>(i)].mtime;
    return true;
}

const char* WadFile::ExtractToTemp(const char* name) {
    if (!name || !*name) return nullptr;
    if (wrote_temp_) {
        temp_.reset();
        plat::RemoveFile(kExtractName);
        wrote_temp_ = false;
    }
    // Only the first 13 characters are compared, so names sharing them resolve to the first such
    // entry.
    int i = Find(name, 13);
    if (i < 0) return nullptr;
    const WadEntry& e = directory_[static_cast<std::size_t>(i)];
    temp_ = plat::OpenFile(kExtractName, "wb");
    if (!temp_) return nullptr;
    // Set as soon as the file exists, so any later failure or Close removes the partial copy.
    wrote_temp_ = true;
    bool ok = std::fseek(data_.get(), static_cast<long>(e.offset), SEEK_SET) == 0;
    char buf[4096];
    for (std::uint32_t left = e.size; ok && left > 0;) {
        std::size_t n = std::min<std::size_t>(left, sizeof buf);
        ok = std::fread(buf, 1, n, data_.get()) == n && WriteAll(temp_.get(), buf, n);
        left -= static_cast<std::uint32_t>(n);
    }
    // The flush runs even after a failed copy, and a flush error also fails the extraction.
    ok = std::fflush(temp_.get()) == 0 && ok;
    temp_.reset();
    // Times are set after the handle is closed.
    ok = ok && plat::SetFileTimes(kExtractName, plat::FileTimes{e.atime, e.mtime});
    if (!ok) {
        plat::RemoveFile(kExtractName);
        wrote_temp_ = false;
        return nullptr;
    }
    return kExtractName;
}

bool WadFile::ExtractAll() {
    if (!IsOpen()) return false;
    std::vector<char> buf(4096);
    for (const WadEntry& e : directory_) {
        // Names are checked one by one during extraction, so a refused name stops the run after
        // the earlier entries are already written.
        if (!SafeFileName(e.name)) {
            plat::Trace("wad: refusing to extract \"%s\"", e.name);
            return false;
        }
        plat::FilePtr out = plat::OpenFile(e.name, "wb");
        if (!out || std::fseek(data_.get(), static_cast<long>(e.offset), SEEK_SET) != 0)
            return false;
        for (std::uint32_t left = e.size; left > 0;) {
            std::size_t n = std::min<std::size_t>(left, buf.size());
            if (std::fread(buf.data(), 1, n, data_.get()) != n ||
                !WriteAll(out.get(), buf.data(), n))
                return false;
            left -= static_cast<std::uint32_t>(n);
        }
        if (std::fflush(out.get()) != 0) return false;
    }
    return true;
}

bool WadFile::Rewrite(const std::vector<const WadEntry*>& keep,
                      const std::vector<std::string>& add_paths) {
    // The new archive is built in a temporary file and renamed over the old one only on success;
    // on failure the temporary file is removed and the original stays as it was.
    auto temp = plat::CreateTempFileBeside(path_);
    if (!temp) return false;
    std::FILE* out = temp->file.get();
    std::vector<WadEntry> dir;
    const std::size_t count = keep.size() + add_paths.size();
    // end is the next data offset, starting right after the head and directory; it is tracked in
    // 64 bits so the UINT32_MAX checks can see overflow.
    unsigned long long end = kWadHeadSize + static_cast<unsigned long long>(count) * kWadEntrySize;
    bool ok = end <= UINT32_MAX;
    // The directory area is written as zeros first and overwritten at the end, once every offset
    // and size is known.
    std::vector<std::uint8_t> head(kWadHeadSize + count * kWadEntrySize, 0);
    Put32(head.data(), kWadMagic);
    Put32(head.data() + 4, kWadVersion);
    Put32(head.data() + 8, static_cast<std::uint32_t>(count));
    ok = ok && WriteAll(out, head.data(), head.size());
    char buf[1024];
    for (const WadEntry* old : keep) {
        if (!ok) break;
        WadEntry e = *old;
        // A kept entry keeps its name and times but gets its new offset; its bytes are copied from
        // the open archive.
        e.offset = static_cast<std::uint32_t>(end);
        ok = std::fseek(data_.get(), static_cast<long>(old->offset), SEEK_SET) == 0;
        for (std::uint32_t left = old->size; ok && left > 0;) {
            std::size_t n = std::min<std::size_t>(left, sizeof buf);
            ok = std::fread(buf, 1, n, data_.get()) == n && WriteAll(out, buf, n);
            left -= static_cast<std::uint32_t>(n);
        }
        end += old->size;
        ok = ok && end <= UINT32_MAX;
        dir.push_back(e);
    }
    for (const std::string& path : add_paths) {
        if (!ok) break;
        WadEntry e;
        std::string name = WadReduceName(path);
        std::string folder = FolderPart(path);
        plat::FilePtr in = plat::OpenFile(path, "rb");
        auto times = plat::GetFileTimes(path);
        // Any unreadable path, missing times, empty name or name or folder longer than 255 bytes
        // fails the whole rewrite.
        ok = in && times && !name.empty() && name.size() <= 255 && folder.size() <= 255;
        if (!ok) break;
        std::memcpy(e.name, name.data(), name.size());
        std::memcpy(e.srcdir, folder.data(), folder.size());
        e.offset = static_cast<std::uint32_t>(end);
        e.atime = times->access;
        e.mtime = times->modification;
        unsigned long long size = 0;
        // The size is counted from the bytes actually read, not taken from the file's stated size.
        while (std::size_t n = std::fread(buf, 1, sizeof buf, in.get())) {
            ok = ok && WriteAll(out, buf, n);
            size += n;
        }
        ok = ok && !std::ferror(in.get()) && end + size <= UINT32_MAX;
        e.size = static_cast<std::uint32_t>(size);
        end += size;
        dir.push_back(e);
    }
    if (ok) {
        for (std::size_t i = 0; i < dir.size(); ++i)
            EncodeEntry(dir[i], head.data() + kWadHeadSize + i * kWadEntrySize);
        // Seeks back past the head and writes the finished directory over the zeros.
        ok = std::fseek(out, static_cast<long>(kWadHeadSize), SEEK_SET) == 0 &&
             WriteAll(out, head.data() + kWadHeadSize, head.size() - kWadHeadSize) &&
             std::fflush(out) == 0;
    }
    // The temporary file is closed before the rename.
    temp->file.reset();
    if (!ok || !plat::RenameFile(temp->path, path_)) {
        plat::RemoveFile(temp->path);
        return false;
    }
    // Open calls Close, which clears path_, so the path is copied before being handed back to
    // Open.
    std::string path = path_;
    if (!Open(path.c_str())) {
        // The file changed under us; do not go on showing the old directory.
        Close();
        return false;
    }
    return true;
}

bool WadFile::AddFiles(const char* const* paths, int count) {
    if (!IsOpen() || !paths || count <= 0) return false;
    std::vector<std::string> add;
    std::vector<std::string> reduced;
    for (int i = 0; i < count; ++i) {
        if (!paths[i]) return false;
        add.emplace_back(paths[i]);
        reduced.push_back(WadReduceName(paths[i]));
    }
    std::vector<const WadEntry*> keep;
    for (const WadEntry& e : directory_) {
        // An existing entry is dropped when any added file's reduced name matches it ignoring
        // case; the new data is appended after the kept entries.
        bool replaced = std::any_of(reduced.begin(), reduced.end(), [&](const std::string& r) {
            return !r.empty() && SameName(e.name, r.c_str(), 256);
        });
        if (!replaced) keep.push_back(&e);
    }
    return Rewrite(keep, add);
}

bool WadFile::RemoveFiles(const char* const* names, int count) {
    if (!IsOpen() || !names || count <= 0) return false;
    std::vector<std::string> reduced;
    for (int i = 0; i < count; ++i)
        if (names[i]) reduced.push_back(WadReduceName(names[i]));
    std::vector<const WadEntry*> keep;
    for (const WadEntry& e : directory_) {
        bool removed = std::any_of(reduced.begin(), reduced.end(), [&](const std::string& r) {
            return !r.empty() && SameName(e.name, r.c_str(), 256);
        });
        if (!removed) keep.push_back(&e);
    }
    // When nothing matches, no rewrite happens and the call returns false.
    if (keep.size() == directory_.size()) return false;
    return Rewrite(keep, {});
}

bool WadFile::Create(const char* path) {
    if (!path) return false;
    // Close comes first, so the previous archive is released even if creating fails.
    Close();
    plat::FilePtr f = plat::OpenFile(path, "wb");
    if (!f) return false;
    std::uint8_t head[kWadHeadSize];
    Put32(head, kWadMagic);
    Put32(head + 4, kWadVersion);
    Put32(head + 8, 0);
    bool ok = WriteAll(f.get(), head, sizeof head) && std::fflush(f.get()) == 0;
    f.reset();
    if (!ok) {
        plat::RemoveFile(path);
        return false;
    }
    // The new file is opened like any archive, which also checks what was written.
    return Open(path);
}

std::vector<std::uint8_t> WadBuildImage(std::span<const WadSource> entries) {
    unsigned long long end = kWadHeadSize + entries.size() * kWadEntrySize;
    for (const WadSource& s : entries) {
        // Names must be bare file names that WadReduceName returns unchanged, so "dir\a" is
        // refused.
        if (s.name.empty() || s.name.size() > 255 || WadReduceName(s.name) != s.name) return {};
        end += s.data.size();
    }
    // All data must be addressable by 32-bit offsets; an empty vector signals failure.
    if (end > UINT32_MAX) return {};
    std::vector<std::uint8_t> out(kWadHeadSize + entries.size() * kWadEntrySize);
    Put32(out.data(), kWadMagic);
    Put32(out.data() + 4, kWadVersion);
    Put32(out.data() + 8, static_cast<std::uint32_t>(entries.size()));
    // The first data offset lies just past the directory: with 2 entries it is kWadHeadSize + 2 *
    // kWadEntrySize.
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        WadEntry e;
        std::memcpy(e.name, entries[i].name.data(), entries[i].name.size());
        e.offset = offset;
        e.atime = entries[i].atime;
        e.mtime = entries[i].mtime;
        e.size = static_cast<std::uint32_t>(entries[i].data.size());
        EncodeEntry(e, out.data() + kWadHeadSize + i * kWadEntrySize);
        offset += e.size;
    }
    // Data is appended in entry order, matching the offsets written above.
    for (const WadSource& s : entries)
        out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

bool WadWriteFile(const char* path, std::span<const WadSource> entries) {
    if (!path) return false;
    std::vector<std::uint8_t> image = WadBuildImage(entries);
    // A built image always holds at least the head, so empty means it was refused.
    if (image.empty()) return false;
    return plat::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

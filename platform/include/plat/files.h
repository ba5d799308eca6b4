// Files and folders. Paths in the programs keep their Windows spelling ("..\\qnvrun.dat",
// "resource\\back.wad"); every function here takes such paths and maps them: '\\' becomes
// '/', "//" collapses, and a name that does not exist as spelt is looked up case-insensitively,
// component by component.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// '\\' to '/', runs of '/' collapsed to one. Nothing else changes.
std::string NormalizePath(std::string_view path);

// NormalizePath, then the case-insensitive fallback for every component that does not exist
// as spelt. When nothing matches, the normalised path is returned.
std::string ResolvePath(std::string_view path);

// "QnvRes.dll" -> "libQnvRes.so", in the same folder; other names pass unchanged.
std::string LibraryFileName(std::string_view path);

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen of the resolved path; mode as fopen's ("rb", "wb", "ab", ...). A mode that reads or
// appends ("r", "rb", "r+b", "ab", "a+b") opens only a regular file: a folder, a named pipe or a
// device is refused at once, as a missing file is.
FilePtr OpenFile(std::string_view path, const char* mode);

// open(2) of path as it stands (no mapping) that takes only a regular file and never waits for
// a named pipe's other end: a pipe, a device or a folder is refused at once. flags as open's
// (O_RDONLY, O_RDWR, O_WRONLY | O_CREAT | O_APPEND; O_CLOEXEC as the caller wants); a file it
// makes gets 0666 less the umask. The descriptor returned blocks as usual. -1 on failure, with
// errno EISDIR for a folder and EINVAL for anything else there that is no regular file.
int OpenRegularFile(const std::string& path, int flags);

// Files served from memory in place of the disk's (fuzz targets, which would otherwise spend
// their time in system calls): while a set is given, OpenFile for reading serves a path whose
// normalised spelling names one of them from its bytes, read-only; every other path goes to
// the disk as before. The set and its bytes must stay unchanged while a file of it is open.
// Null ends it.
using MemoryFiles = std::map<std::string, std::string>;
void UseMemoryFiles(const MemoryFiles* files);

bool FileExists(std::string_view path);       // a regular file
bool PathExists(std::string_view path);       // anything of that name, a broken link too
bool DirectoryExists(std::string_view path);  // a folder
std::optional<std::uint64_t> FileSize(std::string_view path);
// Reads a whole regular file; nullopt when it cannot be read or is larger than max_bytes.
std::optional<std::string> ReadWholeFile(std::string_view path, std::size_t max_bytes = 64u << 20);
// Writes through a temporary file beside the target ("<name>.tmp<pid>") and a rename.
bool WriteFileAtomic(std::string_view path, std::string_view bytes);
// Removes the temporary files of path that a WriteFileAtomic left behind when its process ended
// in the middle of the write: those of processes that no longer run (and this process's own).
void RemoveStaleTempFiles(std::string_view path);
bool MakeDirectory(std::string_view path);  // true when it exists afterwards
bool RemoveFile(std::string_view path);

// Names (not paths) of the entries of a folder that match a pattern with '*' and '?',
// case-insensitively, like FindFirstFile: "..\\Picture\\R7*.bmp". Sorted by name.
std::vector<std::string> ListFiles(std::string_view pattern);
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The folder that holds the running program (absolute, no trailing '/').
std::string ProgramFolder();
// An absolute path for a path relative to the program's folder (Windows spelling accepted).
std::string InProgramFolder(std::string_view relative);
// Makes the program's folder the working folder.
bool EnterProgramFolder();

}  // namespace plat

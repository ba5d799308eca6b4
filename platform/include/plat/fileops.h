// File operations beyond plain reading and writing: times, atomic rename and unique temporary
// files. Paths take the Windows spelling as in files.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plat/files.h"

namespace plat {

// Last access and modification time in whole seconds since 1970-01-01 UTC, cut to 32 bits as
// the archive format stores them.
struct FileTimes {
    std::uint32_t access = 0;
    std::uint32_t modification = 0;
};

std::optional<FileTimes> GetFileTimes(std::string_view path);
bool SetFileTimes(std::string_view path, FileTimes times);

// Replaces `to` by `from` in one step (both in the same folder for atomicity).
bool RenameFile(std::string_view from, std::string_view to);

// A new empty file with a unique name in the folder of `beside` (a file path), opened "w+b" and
// readable and writable by the user only. The name starts with the file name of `beside`.
struct TempFile {
    std::string path;
    FilePtr file;
};
std::optional<TempFile> CreateTempFileBeside(std::string_view beside);

}  // namespace plat

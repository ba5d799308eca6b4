/*
 * Wraps POSIX calls on paths passed through ResolvePath. They read and set a file's access and
 * modification times in whole seconds, rename a file, and create a uniquely named temporary file
 * beside a path, opened for binary reading and writing.
 */
#include "plat/fileops.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace plat {

std::optional<FileTimes> GetFileTimes(std::string_view path) {
    struct stat st;
    if (stat(ResolvePath(path).c_str(), &st) != 0) return std::nullopt;
    // Seconds are narrowed to 32 bits, and nanoseconds are dropped.
    return FileTimes{static_cast<std::uint32_t>(st.st_atim.tv_sec),
                     static_cast<std::uint32_t>(st.st_mtim.tv_sec)};
}

bool SetFileTimes(std::string_view path, FileTimes times) {
    struct timespec ts[2];
    ts[0].tv_sec = times.access;
    ts[0].tv_nsec = 0;
    ts[1].tv_sec = times.modification;
    ts[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, ResolvePath(path).c_str(), ts, 0) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    return std::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

std::optional<TempFile> CreateTempFileBeside(std::string_view beside) {
    std::string name = ResolvePath(beside) + ".XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return std::nullopt;
    std::FILE* f = fdopen(fd, "w+b");
    // When fdopen fails, the descriptor is closed and the created file unlinked, so no stray
    // temporary file remains.
    if (!f) {
        close(fd);
        unlink(name.c_str());
        return std::nullopt;
    }
    return TempFile{name, FilePtr(f)};
}

}  // namespace plat

/*
 * Removes a single regular file, or a whole folder tree, on paths passed through NormalizePath.
 * The tree is emptied recursively through descriptors relative to each open folder, and symbolic
 * links are never followed. Below 64 levels nothing is opened, so those folders and their parents
 * stay in place.
 */
#include "plat/filetree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/files.h"

namespace plat {
namespace {

// Deeper trees are not ours to clean (and would exhaust descriptors).
constexpr int kMaxDepth = 64;

// Empties the folder open as dir_fd (which this takes over); false when something stayed.
bool EmptyFolder(int dir_fd, int depth) {
    DIR* d = fdopendir(dir_fd);
    if (!d) {
        close(dir_fd);
        return false;
    }
    // All names are collected before any is removed, so unlinking does not disturb the readdir
    // walk.
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    bool all = true;
    int fd = dirfd(d);
    for (const auto& name : names) {
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // At the depth limit no descriptor is opened, and sub stays -1, which marks this entry
            // as not removed.
            int sub = depth < kMaxDepth ? openat(fd, name.c_str(),
                                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                        : -1;
            if (sub < 0 || !EmptyFolder(sub, depth + 1) ||
                unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                all = false;
        } else if (unlinkat(fd, name.c_str(), 0) != 0) {  // files and links alike
            all = false;
        }
    }
    // closedir also closes dir_fd, which is why the caller hands the descriptor over.
    closedir(d);
    return all;
}

}  // namespace

bool RemoveRegularFile(std::string_view path) {
    std::string p = NormalizePath(path);
    struct stat st;
    // lstat is used, not stat, so a symbolic link is refused even when it points at a regular
    // file.
    if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return unlink(p.c_str()) == 0;
}

bool RemoveFolderTree(std::string_view path) {
    std::string p = NormalizePath(path);
    // Trailing slashes are stripped, but a lone "/" is kept.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // The result is ignored, because rmdir then fails on whatever stayed.
    EmptyFolder(fd, 0);
    return rmdir(p.c_str()) == 0;
}

}  // namespace plat

/*
 * Path and file helpers that accept backslashes and tolerate case mismatches. NormalizePath turns
 * backslashes into slashes and collapses repeated slashes; ResolvePath then replaces each missing
 * component with a case-insensitive match, and the existence, size, open, write and remove
 * functions resolve their paths this way before the system call. OpenFile can serve reads from an
 * in-memory map set by UseMemoryFiles and otherwise reads or appends only to regular files.
 * WriteFileAtomic writes a temporary named after the process id and renames it, and
 * RemoveStaleTempFiles deletes such temporaries whose writer has ended.
 */
#include "plat/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace plat {
namespace {

// lstat, so a dangling symbolic link still counts as existing.
bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The entry of folder dir whose name equals name ignoring ASCII case; empty when none.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
    // An empty dir means the current folder. When several names match, the first in readdir order
    // wins.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// "a/b/c" gives {"a/b","c"}, "/c" gives {"/","c"} and "c" gives {"","c"}.
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

}  // namespace

// "a\\b//c" becomes "a/b/c"; a leading double slash also becomes one.
std::string NormalizePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

std::string ResolvePath(std::string_view path) {
    std::string norm = NormalizePath(path);
    if (norm.empty() || Exists(norm)) return norm;
    // Walk the components, replacing each missing one by a case-insensitive match.
    std::string out;
    std::size_t i = 0;
    if (norm[0] == '/') {
        out = "/";
        i = 1;
    }
    while (i <= norm.size()) {
        std::size_t next = norm.find('/', i);
        if (next == std::string::npos) next = norm.size();
        std::string part = norm.substr(i, next - i);
        if (!part.empty()) {
            std::string candidate = out + part;
            if (!Exists(candidate) && part != "." && part != "..") {
                std::string dir = out.empty() ? "." : out;
                // The folder passed to opendir loses its trailing slash, except for the root.
                if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
                std::string match = FindIgnoringCase(dir, part);
                if (match.empty()) return norm;
                candidate = out + match;
            }
            out = candidate;
            if (next < norm.size()) out += '/';
        }
        i = next + 1;
    }
    return out;
}

// "Plugins\\Foo.DLL" gives "Plugins/libFoo.so". The name must be longer than ".dll" itself, and
// other names pass unchanged.
std::string LibraryFileName(std::string_view path) {
    std::string norm = NormalizePath(path);
    auto [dir, name] = SplitFolder(norm);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0) {
        name = "lib" + name.substr(0, name.size() - 4) + ".so";
    }
    if (dir.empty()) return name;
    return dir == "/" ? "/" + name : dir + "/" + name;
}

namespace {
// Only the pointer is stored, so the map must outlive its use; the atomic lets another thread swap
// it.
std::atomic<const MemoryFiles*> g_memory_files{nullptr};
}  // namespace

void UseMemoryFiles(const MemoryFiles* files) {
    g_memory_files.store(files);
}

// Memory files serve only read modes without '+', looked up by normalized (not resolved) path and
// opened read-only over the map's bytes. Modes other than r and a go straight to fopen.
FilePtr OpenFile(std::string_view path, const char* mode) {
    if (const MemoryFiles* files = g_memory_files.load();
        files && mode && mode[0] == 'r' && !std::strchr(mode, '+')) {
        auto it = files->find(NormalizePath(path));
        if (it != files->end())
            return FilePtr(fmemopen(const_cast<char*>(it->second.data()), it->second.size(), "r"));
    }
    std::string p = ResolvePath(path);
    if (!mode || (mode[0] != 'r' && mode[0] != 'a')) return FilePtr(std::fopen(p.c_str(), mode));
    // Only a regular file is read or appended to: a named pipe would hold the open until its
    // other end came, for ever at a start; a folder or a device holds no file's bytes.
    const bool both = std::strchr(mode, '+') != nullptr;
    // "r" maps to O_RDONLY and "r+" to O_RDWR; "a" maps to O_WRONLY|O_CREAT|O_APPEND and "a+" to
    // O_RDWR with the same extras. An 'e' in the mode adds O_CLOEXEC.
    int flags = mode[0] == 'a' ? (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND
                               : (both ? O_RDWR : O_RDONLY);
    if (std::strchr(mode, 'e')) flags |= O_CLOEXEC;
    const int fd = OpenRegularFile(p, flags);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return FilePtr(f);
}

// The file is opened with O_NONBLOCK, so a FIFO with no other end does not block. Once fstat shows
// a regular file, O_NONBLOCK is cleared so later reads and writes wait as usual.
int OpenRegularFile(const std::string& path, int flags) {
    // The open does not wait, and what it opened is looked at before anything is read or
    // written.
    const int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        // A pipe without a reader (opened to write) or a device without its device.
        if (errno == ENXIO) errno = EINVAL;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // st starts zeroed, so a failed fstat reports EINVAL; a folder reports EISDIR.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool PathExists(std::string_view path) {
    return Exists(ResolvePath(path));
}

bool FileExists(std::string_view path) {
    struct stat st;
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
    struct stat st;
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSize(std::string_view path) {
    struct stat st;
    if (stat(ResolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Reads in 64 KiB chunks. Growing past max_bytes or a read error gives nullopt rather than a
// partial result, and an empty file gives an empty string.
std::optional<std::string> ReadWholeFile(std::string_view path, std::size_t max_bytes) {
    FilePtr f = OpenFile(path, "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buf[65536];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f.get())) {
        if (data.size() + n > max_bytes) return std::nullopt;
        data.append(buf, n);
    }
    if (std::ferror(f.get())) return std::nullopt;
    return data;
}

// The temporary sits next to the target, so the rename replaces it in one step.
bool WriteFileAtomic(std::string_view path, std::string_view bytes) {
    std::string target = ResolvePath(path);
    std::string temp = target + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Each step is written first in its && so it runs even after an earlier failure; the file is
    // always closed, and ok keeps any failure. fsync puts the bytes on disk before the name points
    // at them.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;  // what failed, for the caller's message
        std::remove(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

// Matches names of the form target + ".tmp" + 1 to 9 digits, which keeps stol in range. A pid
// counts as running when kill(pid, 0) succeeds or fails with anything but ESRCH (EPERM means it
// exists). The process's own pid is skipped. Unlinking waits until the folder listing is closed.
void RemoveStaleTempFiles(std::string_view path) {
    const std::string target = ResolvePath(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view digits = name.substr(prefix.size());
        if (digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // A writer that is still running finishes or removes its own.
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        const bool running = pid != getpid() && (kill(pid, 0) == 0 || errno != ESRCH);
        if (!running) stale.emplace_back(name);
    }
    closedir(d);
    for (const std::string& name : stale)
        unlink((slash == std::string::npos ? name : folder + name).c_str());
}

// True also when the folder already existed.
bool MakeDirectory(std::string_view path) {
    std::string p = ResolvePath(path);
    if (mkdir(p.c_str(), 0755) == 0) return true;
    return DirectoryExists(p);
}

bool RemoveFile(std::string_view path) {
    return unlink(ResolvePath(path).c_str()) == 0;
}

// '?' matches one character and '*' any run, both ignoring ASCII case. On a mismatch after a star,
// the star absorbs one more name character and matching resumes. Example: "*.txt" against "a.txt"
// backs up once, then matches. An empty pattern matches only an empty name.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Iterative '*' matching with one back-tracking point.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Returns bare names matching the mask, without "." and "..", in byte order. Only the folder is
// resolved ignoring case.
std::vector<std::string> ListFiles(std::string_view pattern) {
    auto [dir, mask] = SplitFolder(NormalizePath(pattern));
    std::string folder = dir.empty() ? "." : ResolvePath(dir);
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (WildcardMatch(mask, e->d_name)) names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Read from /proc/self/exe; "." when that fails, and "/" for a program in the root.
std::string ProgramFolder() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    std::string exe(buf.data(), static_cast<std::size_t>(n));
    auto slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

// An absolute path is returned normalized but not resolved.
std::string InProgramFolder(std::string_view relative) {
    std::string norm = NormalizePath(relative);
    if (!norm.empty() && norm[0] == '/') return norm;
    return ResolvePath(ProgramFolder() + "/" + norm);
}

bool EnterProgramFolder() {
    return chdir(ProgramFolder().c_str()) == 0;
}

}  // namespace plat

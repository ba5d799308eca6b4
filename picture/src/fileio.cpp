// File classes and the error log.
#include "picture/fileio.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// A null file counts as a failed seek.
bool Seek(std::FILE* f, long offset, int whence) {
    return f && std::fseek(f, offset, whence) == 0;
}

struct LogState {
    // A relative name, so it is opened in the current working directory.
    std::string primary = "ErrMsg.TXT";
    std::string fallback;
    bool enabled = true;
    bool first_line = true;
};

LogState& Log() {
    static LogState state = [] {
        LogState s;
        // The fallback path is built once, on first use: $XDG_STATE_HOME if it is set and not
        // empty, else $HOME/.local/state, else no fallback; then /qnv/ErrMsg.TXT is appended.
        const char* state_home = std::getenv("XDG_STATE_HOME");
        const char* home = std::getenv("HOME");
        std::string base = state_home && *state_home ? state_home
                           : home && *home           ? std::string(home) + "/.local/state"
                                                     : std::string();
        if (!base.empty()) s.fallback = base + "/qnv/ErrMsg.TXT";
        return s;
    }();
    return state;
}

plat::FilePtr OpenLog(const LogState& s) {
    plat::FilePtr f;
    // An empty primary path skips straight to the fallback.
    if (!s.primary.empty()) f = plat::OpenFile(s.primary, "ab");
    if (!f && !s.fallback.empty()) {
        std::string folder = s.fallback.substr(0, s.fallback.rfind('/'));
        std::string parent = folder.substr(0, folder.rfind('/'));
        // Only the last folder of the fallback path is created, and only when its parent already
        // exists.
        if (plat::DirectoryExists(parent)) plat::MakeDirectory(folder);
        f = plat::OpenFile(s.fallback, "ab");
    }
    return f;
}

}  // namespace

// ---- CReadFile_ ----
int CReadFile_::Open(const char* path) {
    // A second Open on an open object fails without touching the file already open.
    if (file_ || !path || !*path) return 0;
    plat::FilePtr f = plat::OpenFile(path, "rb");
    // The size is measured once, here, by seeking to the end and back; file_ and size_ change only
    // if every step succeeds.
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
    long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return 0;
    file_ = std::move(f);
    size_ = size;
    return 1;
}

int CReadFile_::Close() {
    // Returns -1 when nothing is open, 1 after closing, and size_ goes back to 0.
    if (!file_) return -1;
    file_.reset();
    size_ = 0;
    return 1;
}

int CReadFile_::Size(long* size) const {
    // Reports the size measured at Open, not the file's current length.
    if (!file_ || !size) return 0;
    *size = size_;
    return 1;
}

int CReadFile_::SeekSet(long offset) {
    // The bool from Seek becomes 1 or 0.
    return Seek(file_.get(), offset, SEEK_SET);
}
int CReadFile_::SeekEnd(long offset) {
    return Seek(file_.get(), offset, SEEK_END);
}
int CReadFile_::SeekCur(long offset) {
    return Seek(file_.get(), offset, SEEK_CUR);
}

int CReadFile_::Tell(long* position) const {
    if (!file_ || !position) return 0;
    long p = std::ftell(file_.get());
    if (p < 0) return 0;
    *position = p;
    return 1;
}

int CReadFile_::Read(void* buffer, long n) {
    // A zero-length read succeeds even with no file open.
    if (n == 0) return 1;
    if (n < 0 || !file_ || !buffer) return 0;
    // A short read, such as one that reaches the end of the file, counts as failure.
    return std::fread(buffer, 1, static_cast<std::size_t>(n), file_.get()) ==
           static_cast<std::size_t>(n);
}

// ---- CWriteFile_ ----
int CWriteFile_::Open(const char* path, bool create) {
    // Any previously open file is dropped first, so a failed Open leaves nothing open.
    file_.reset();
    if (!path || !*path) return 0;
    // Without create, an existing file is opened for update and keeps its contents; only if that
    // fails is the file created, and "w+b" empties a file that already exists.
    if (!create) file_ = plat::OpenFile(path, "r+b");
    if (!file_) file_ = plat::OpenFile(path, "w+b");
    return file_ != nullptr;
}

int CWriteFile_::Close() {
    if (!file_) return -1;
    // The result is 1 when the flush succeeds and 0 when it fails; the file is released either
    // way.
    int ok = std::fflush(file_.get()) == 0;
    file_.reset();
    return ok;
}

int CWriteFile_::SeekSet(long offset) {
    return Seek(file_.get(), offset, SEEK_SET);
}
int CWriteFile_::SeekEnd(long offset) {
    return Seek(file_.get(), offset, SEEK_END);
}
int CWriteFile_::SeekCur(long offset) {
    return Seek(file_.get(), offset, SEEK_CUR);
}

int CWriteFile_::Tell(long* position) const {
    if (!file_ || !position) return 0;
    long p = std::ftell(file_.get());
    if (p < 0) return 0;
    *position = p;
    return 1;
}

int CWriteFile_::Write(const void* buffer, long n) {
    if (n == 0) return 1;
    if (n < 0 || !file_ || !buffer) return 0;
    return std::fwrite(buffer, 1, static_cast<std::size_t>(n), file_.get()) ==
           static_cast<std::size_t>(n);
}

// ---- Raising forms ----
// Each failure is logged with what was asked, then raised with its text.
void CReadFileE_::Open_(const char* path) {
    if (Open(path)) return;
    // Failures are thrown as string literals, so handlers must catch const char*.
    ErrorLog("<CReadFileE_::Open_> (File:%s)", path ? path : "");
    throw "開檔失敗";
}

void CReadFileE_::SeekSet_(long offset) {
    if (SeekSet(offset)) return;
    ErrorLog("<CReadFileE_::SeekSet_> (Offset:%d)", static_cast<int>(offset));
    throw "讀檔定位失敗";
}

void CReadFileE_::SeekEnd_(long offset) {
    if (SeekEnd(offset)) return;
    ErrorLog("<CReadFileE_::SeekEnd_> (Offset:%d)", static_cast<int>(offset));
    throw "讀檔定位失敗";
}

void CReadFileE_::SeekCur_(long offset) {
    if (SeekCur(offset)) return;
    ErrorLog("<CReadFileE_::SeekCur_> (Offset:%d)", static_cast<int>(offset));
    throw "讀檔定位失敗";
}

void CReadFileE_::Read_(void* buffer, long size) {
    if (Read(buffer, size)) return;
    ErrorLog("<CReadFileE_::Read_> (Buf:%p)(Siz:%d)", buffer, static_cast<int>(size));
    throw "讀檔失敗";
}

long CReadFileE_::Position_() {
    long p = 0;
    if (Tell(&p)) return p;
    ErrorLog("<CReadFileE_::Position_>");
    throw "取得位置失敗";
}

long CReadFileE_::Size_() {
    long s = 0;
    if (Size(&s)) return s;
    ErrorLog("<CReadFileE_::Size_>");
    throw "取得容量失敗";
}

void CWriteFileE_::Open_(const char* path, bool create) {
    // The write forms throw without adding a line to the error log.
    if (!Open(path, create)) throw "<CWriteFileE_::Open_> 開檔失敗";
}

void CWriteFileE_::Write_(const void* buffer, long size) {
    if (!Write(buffer, size)) throw "<CWriteFileE_::Write_> 寫檔失敗";
}

void CMemE_::Alloc_(long n) {
    // The old block is freed before any check, so after a throw the object holds no memory.
    Free_();
    if (n <= 0) throw "<CMemE_::Alloc_> 參數錯誤";
    // Sizes range from 1 byte to 1<<30 bytes; 1<<30 plus one is refused.
    if (static_cast<unsigned long>(n) > (1ul << 30)) throw "<CMemE_::Alloc_> 配置記憶體失敗";
    // Value-initialised, so the block starts zeroed, and nothrow turns an allocation failure into
    // the text thrown below, not std::bad_alloc.
    std::uint8_t* raw = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)]();
    if (!raw) throw "<CMemE_::Alloc_> 配置記憶體失敗";
    bytes_.reset(raw);
    size_ = n;
}

// ---- Error log ----
void ErrorLog(const char* format, ...) {
    LogState& s = Log();
    if (!s.enabled || !format) return;
    // The log file is opened again for every message and appended to, and when no path can be
    // opened the message is dropped.
    plat::FilePtr f = OpenLog(s);
    if (!f) return;
    // A header with the local date and time comes before the first message, and again after each
    // ErrorLogRestart; all line ends are CRLF.
    if (s.first_line) {
        s.first_line = false;
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        // If localtime fails, the header shows the zeroed tm.
        if (std::tm* local = std::localtime(&now)) tm = *local;
        char date[16], clock[16];
        std::strftime(date, sizeof date, "%m/%d/%y", &tm);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
        std::fprintf(f.get(), "\r\n\r\n%s\r\nTime:", "");
        std::fprintf(f.get(), "%s ", date);
        std::fprintf(f.get(), "%s\r\n", clock);
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(f.get(), format, args);
    va_end(args);
    std::fputs("\r\n", f.get());
}

void ErrorLogSetPaths(const std::string& primary, const std::string& fallback) {
    // Clearing both paths stops every message from being written.
    Log().primary = primary;
    Log().fallback = fallback;
}

void ErrorLogRestart() {
    Log().first_line = true;
}

// ---- Whole files ----
bool PicReadWholeFile_(const char* path, std::vector<std::uint8_t>& out) {
    if (!path) return false;
    // Files over 1<<30 bytes are not read, and out is left unchanged on any failure.
    auto data = plat::ReadWholeFile(path, 1u << 30);
    if (!data) return false;
    out.assign(data->begin(), data->end());
    return true;
}

long PicReadFilePart_(const char* path, void* buffer, long n) {
    if (!path || !buffer || n < 0) return -1;
    plat::FilePtr f = plat::OpenFile(path, "rb");
    if (!f) return -1;
    // Reads up to n bytes from the start of the file: a shorter file returns its length, n=0
    // returns 0, and -1 means an error.
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(n), f.get());
    if (std::ferror(f.get())) return -1;
    return static_cast<long>(got);
}

bool PicWriteWholeFile_(const char* path, const void* buffer, long n) {
    // A shorter new content must not leave the old tail behind: the file is replaced whole.
    if (!path || n < 0 || (!buffer && n > 0)) return false;
    // With n zero a null buffer is allowed, and the file is replaced by an empty one.
    return plat::WriteFileAtomic(
        path, std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(n)));
}

// File classes of the picture library and its error log.
//
// CReadFile_ and CWriteFile_ report failure by result (1 success, 0 failure). The classes
// whose names end in E_ raise a constant CP950 text (a const char*) instead; a raising method
// that catches a failure appends its own line to the error log "ErrMsg.TXT" and raises the
// same text again, so the log records the chain of methods a failure passed through. Only the
// package code (package.h) uses the raising classes, and it catches every raise at its edge.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "plat/files.h"

class CReadFile_ {
public:
    CReadFile_() = default;
    CReadFile_(const CReadFile_&) = delete;
    CReadFile_& operator=(const CReadFile_&) = delete;
    virtual ~CReadFile_() = default;

    // Fails when already open (the open file is kept) or the path is null or empty.
    int Open(const char* path);
    int Close();  // 1 closed, -1 when it was not open
    bool IsOpen() const { return file_ != nullptr; }
    int Size(long* size) const;               // 0 when not open
    long SizeValue() const { return size_; }  // -1 before open, 0 after close
    int SeekSet(long offset);
    int SeekEnd(long offset);
    int SeekCur(long offset);
    int Tell(long* position) const;
    // Exactly n bytes; n = 0 succeeds at once, n < 0 fails.
    int Read(void* buffer, long n);

private:
    plat::FilePtr file_;
    long size_ = -1;
};

class CWriteFile_ {
public:
    CWriteFile_() = default;
    CWriteFile_(const CWriteFile_&) = delete;
    CWriteFile_& operator=(const CWriteFile_&) = delete;
    virtual ~CWriteFile_() = default;

    // create: a new empty file; else an existing file is kept and written from its start.
    // A file this object already holds is closed first.
    int Open(const char* path, bool create);
    int Close();
    bool IsOpen() const { return file_ != nullptr; }
    int SeekSet(long offset);
    int SeekEnd(long offset);
    int SeekCur(long offset);
    int Tell(long* position) const;
    int Write(const void* buffer, long n);

private:
    plat::FilePtr file_;
};

class CReadFileE_ : public CReadFile_ {
public:
    void Open_(const char* path);
    void SeekSet_(long offset);
    void SeekEnd_(long offset);
    void SeekCur_(long offset);
    void Read_(void* buffer, long size);
    long Position_();
    long Size_();
};

class CWriteFileE_ : public CWriteFile_ {
public:
    void Open_(const char* path, bool create);
    void Write_(const void* buffer, long size);
};

// An array of n records that raises: "<CAryE_::Alloc_> 參數錯誤" for n <= 0 and
// "<CAryE_::Alloc_> 配置記憶體失敗" when out of memory; either releases what it held.
template <class T>
class CAryE_ {
public:
    void Alloc_(long n);
    void Free_() {
        items_.reset();
        count_ = 0;
    }
    long Count() const { return count_; }
    T& operator[](long i) { return items_[static_cast<std::size_t>(i)]; }
    const T& operator[](long i) const { return items_[static_cast<std::size_t>(i)]; }

private:
    std::unique_ptr<T[]> items_;
    long count_ = 0;
};

// One byte block that raises like CAryE_ with its own texts.
class CMemE_ {
public:
    void Alloc_(long n);
    void Free_() {
        bytes_.reset();
        size_ = 0;
    }
    std::uint8_t* Get() { return bytes_.get(); }
    long Size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    long size_ = 0;
};

// Appends one formatted line to "ErrMsg.TXT" in the working folder, or to the fallback file
// when that cannot be opened; the first line of a run is preceded by the title block.
void ErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where the log goes. The fallback stands in for a fixed path on the system drive: by default
// ErrMsg.TXT in the user's state folder ($XDG_STATE_HOME or ~/.local/state, under qnv/).
// Two empty paths turn the log off.
void ErrorLogSetPaths(const std::string& primary, const std::string& fallback);
// Starts a new run (the next line gets the title block again); for tests.
void ErrorLogRestart();

// Whole-file helpers.
bool PicReadWholeFile_(const char* path, std::vector<std::uint8_t>& out);
// At most n bytes into buffer; bytes read, or -1.
long PicReadFilePart_(const char* path, void* buffer, long n);
// Writes the bytes as the whole new content of the file.
bool PicWriteWholeFile_(const char* path, const void* buffer, long n);

// ---- template body ----
template <class T>
void CAryE_<T>::Alloc_(long n) {
    Free_();
    if (n <= 0) throw "<CAryE_::Alloc_> 參數錯誤";
    if (static_cast<unsigned long>(n) > (1ul << 30) / sizeof(T))
        throw "<CAryE_::Alloc_> 配置記憶體失敗";
    T* raw = new (std::nothrow) T[static_cast<std::size_t>(n)]();
    if (!raw) throw "<CAryE_::Alloc_> 配置記憶體失敗";
    items_.reset(raw);
    count_ = n;
}

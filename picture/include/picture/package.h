// Picture packages ("PicPak_2": a checksummed 64-byte head, then entries of a 32-byte
// checksummed head - size, "Pic_", u16 ID, colour-format flag - and one SPic16_ block) and the
// older offset-table pack (a u32 table of entry boundaries, then the entries).
//
// The package classes raise CP950 texts (see fileio.h) and log the methods a failure passes
// through to "ErrMsg.TXT"; CObj3E_::New_ and PicLoadPakEntry_ catch every raise and return
// null, so nothing escapes the library. Every count, size and offset is checked against the
// file, and every picture read is checked whole (PicCheck_) before it is handed out.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "picture/fileio.h"
#include "picture/pic16.h"

// Three sums of four byte lanes each: lane j sees every byte from position j on; added,
// exclusive-or'ed and subtracted modulo 256.
struct PicDamageSum_ {
    std::uint32_t add = 0;
    std::uint32_t xor_ = 0;
    std::uint32_t sub = 0;
};
PicDamageSum_ PicDamageChecksum_(std::span<const std::uint8_t> data);

constexpr std::size_t kPakHeadSize = 64;
constexpr std::size_t kPakEntryHeadSize = 32;
constexpr std::uint32_t kPakMaxCount = 0x1FFFFFFF;

struct SPic16MPak2_FileHead_ {
    std::uint8_t bytes[kPakHeadSize] = {};
    // Zeroed, then magic, 56 and n; raises "參數錯誤" for n < 0 or above kPakMaxCount.
    void Initial_(long n);
    void SetSums();
    bool Check() const;  // magic and the three sums over the stored length
    std::uint32_t Count() const;
};

// One package entry: its 32-byte head and the picture, in one owned block.
class SPic16MPak2_PakInf_ {
public:
    // A zeroed entry of size bytes with its size and tag set; raises "參數錯誤" when it
    // cannot be made.
    static std::unique_ptr<SPic16MPak2_PakInf_> New_(std::uint32_t size);
    // Entry i of a package file, its picture converted as the format flag requires.
    static std::unique_ptr<SPic16MPak2_PakInf_> New_(const char* path, long i, bool to555);

    std::uint32_t Size() const { return size_; }
    std::uint16_t ID() const;
    std::uint8_t Flag() const { return bytes_[24]; }
    std::uint8_t* Bytes() { return bytes_.get(); }
    const std::uint8_t* Bytes() const { return bytes_.get(); }
    // The picture inside the entry, for reading and converting; it is not a picture of its
    // own (PicFree_ must not see it): copy it with PicFromBlock_ to keep or draw it.
    SPic16_* Picture() { return reinterpret_cast<SPic16_*>(bytes_.get() + kPakEntryHeadSize); }
    std::span<const std::uint8_t> PictureBytes() const {
        return {bytes_.get() + kPakEntryHeadSize, size_ - kPakEntryHeadSize};
    }
    void SetSums();
    bool CheckSums() const;
    void ConvertTo555_();  // only when the flag says 5-6-5; the flag becomes 1
    void ConvertTo565_();  // only when the flag says 5-5-5; the flag becomes 0

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::uint32_t size_ = 0;
};

class CReadPic16MPak2_ {
public:
    void Open_(const char* path);
    // The n-th package stored after a first package head (blocks that each begin with their
    // own u32 size precede it).
    void Open_(const char* path, long n);
    std::unique_ptr<SPic16MPak2_PakInf_> Load_(long i);
    long FindID_(std::uint16_t id, long start) const;
    long Count() const { return count_; }
    void Close();

private:
    struct Record {
        std::uint32_t offset = 0;
        std::uint8_t head[kPakEntryHeadSize] = {};
    };
    void ReadHead(SPic16MPak2_FileHead_& head);
    void ReadEntries(const SPic16MPak2_FileHead_& head);

    CAryE_<Record> records_;
    long count_ = 0;
    CReadFileE_ file_;
    SPic16MPak2_FileHead_ head_;
};

class CPic16MPak2_ {
public:
    void Initial_(const char* path, bool to555);
    void Initial_(const char* path, long n, bool to555);
    void ConvertTo555_();
    void ConvertTo565_();
    long FindID(std::uint16_t id) const;  // -1 when absent
    long Count() const { return count_; }
    SPic16MPak2_PakInf_* Entry(long i) {
        return i >= 0 && i < count_ ? entries_[i].get() : nullptr;
    }

private:
    void Load(CReadPic16MPak2_& reader, bool to555);
    CAryE_<std::unique_ptr<SPic16MPak2_PakInf_>> entries_;
    long count_ = 0;
};

class CWritePic16MPak2_ {
public:
    CWritePic16MPak2_() = default;
    CWritePic16MPak2_(const CWritePic16MPak2_&) = delete;
    CWritePic16MPak2_& operator=(const CWritePic16MPak2_&) = delete;
    // A writer dropped before Close_ removes an incomplete file.
    ~CWritePic16MPak2_();
    void Open_(const char* path, long n);
    // length: the picture's block size (checked against the block for every kind but PIC_RAW).
    void Write_(std::uint16_t id, const SPic16_* picture, long length, int is555);
    void Close_();

private:
    void Abandon();
    CMemE_ path_;
    CWriteFileE_ file_;
    long declared_ = 0;
    long written_ = 0;
};

// A raw heap copy of entry i's picture (PicFree_), or null; a file that is not a package is
// read as an offset-table pack. The 555 forms also convert the copy to 5-5-5.
struct CObj3E_ {
    static SPic16_* New_(const char* path, long i);
    static SPic16_* New_(const char* path, long n, long i);
    static SPic16_* New555_(const char* path, long i);
    static SPic16_* New555_(const char* path, long n, long i);
};
SPic16_* PicLoadPakEntry_(const char* path, int i);

// ---- Offset-table packs ----
constexpr std::uint32_t kPackMaxTable = 0x40000;

class PicPackReader_ {
public:
    int Open(const char* path);
    // Entry n of the file as a pack of its own (its range starts 2 bytes into the entry).
    int OpenSub(const char* path, long n);
    void Close();
    long Count() const { return static_cast<long>(bounds_.size()) - 1; }
    long EntrySize(long i) const;  // -1 outside
    int Seek(long i);
    int Read(long i, void* buffer, long capacity);  // whole entry; 0 when it does not fit
    int ReadAt(long i, long offset, void* buffer, long n);
    std::vector<std::uint8_t> ReadEntry(long i);  // empty on failure

private:
    int ReadTable(long start, long length);
    CReadFile_ file_;
    std::vector<std::uint32_t> bounds_;  // absolute offsets: entry i is [bounds_[i], bounds_[i+1])
};
// Entry i of a pack file as a new block, or false.
bool PicPackReadEntry_(const char* path, long i, std::vector<std::uint8_t>& out);

class PicPackWriter_ {
public:
    PicPackWriter_(const PicPackWriter_&) = delete;
    PicPackWriter_& operator=(const PicPackWriter_&) = delete;
    // A new pack file for n entries (the old file is deleted), or null.
    static std::unique_ptr<PicPackWriter_> Create(const char* path, long n);
    // Appends the next entry; after the n-th the table is written and the file closed.
    int Append(const void* data, long size);
    // True when all n entries were appended.
    bool Close();
    ~PicPackWriter_() { Close(); }

private:
    PicPackWriter_() = default;
    CWriteFile_ file_;
    std::vector<std::uint32_t> table_;
    long appended_ = 0;
    bool complete_ = false;
};

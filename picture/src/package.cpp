// Picture packages and offset-table packs.
#include "picture/package.h"

#include <algorithm>
#include <cstring>

#include "pic_internal.h"
#include "plat/files.h"

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// Thrown as a bare const char* pointer; every catch (const char*) below logs its own context and
// rethrows the same pointer, so callers see this text unchanged.
constexpr const char* kDataError = "檔案資料錯誤";
constexpr const char* kParamError = "參數錯誤";
// The eight bytes at offset 0 of a package head; Check rejects a head whose first eight bytes
// differ.
constexpr const char kMagic[8] = {'P', 'i', 'c', 'P', 'a', 'k', '_', '2'};
// Stored at offset 16 of every entry head; ReadEntries rejects an entry whose head lacks it.
constexpr const char kTag[4] = {'P', 'i', 'c', '_'};

// Little-endian read. The top byte is widened to u32 before the shift by 24, because shifting an
// int byte of 128 or more into bit 31 would overflow int.
u32 Get32(const u8* p) {
    return static_cast<u32>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<u32>(p[3]) << 24;
}
// Little-endian write, the low byte first, matching Get32.
void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<u8>(v >> (8 * i));
}

// The sums of a structure whose three checksum fields (at sums_at) count as zero.
PicDamageSum_ SumsWithoutFields(std::span<const u8> range, std::size_t sums_at) {
    // Works on a copy so the caller's stored sums stay as they are. The bound on copy.size() lets
    // a range shorter than the 12 bytes of fields still be summed.
    std::vector<u8> copy(range.begin(), range.end());
    for (std::size_t i = sums_at; i < sums_at + 12 && i < copy.size(); ++i)
        copy[i] = 0;
    return PicDamageChecksum_(copy);
}

// Field layout at at: add at 0, xor at 4, sub at 8, each little-endian; SameSums compares the same
// three slots.
void StoreSums(u8* at, const PicDamageSum_& s) {
    Put32(at, s.add);
    Put32(at + 4, s.xor_);
    Put32(at + 8, s.sub);
}

bool SameSums(const u8* at, const PicDamageSum_& s) {
    return Get32(at) == s.add && Get32(at + 4) == s.xor_ && Get32(at + 8) == s.sub;
}

}  // namespace

// Four byte-wide lanes per sum: lane j covers the bytes from position j on, found by removing byte
// j - 1 from lane j - 1. For {1, 2, 3}: add lanes 6, 5, 3, 0; xor lanes 0, 1, 3, 0; sub lanes 250,
// 251, 253, 0.
PicDamageSum_ PicDamageChecksum_(std::span<const u8> data) {
    // Lane j sums every byte from position j on: the whole sum less the first j bytes.
    u8 add = 0, x = 0;
    for (u8 b : data) {
        add = static_cast<u8>(add + b);
        x = static_cast<u8>(x ^ b);
    }
    PicDamageSum_ s;
    for (std::size_t j = 0; j < 4; ++j) {
        // The size test keeps the removal inside data when data has fewer than four bytes.
        if (j > 0 && j - 1 < data.size()) {
            add = static_cast<u8>(add - data[j - 1]);
            x = static_cast<u8>(x ^ data[j - 1]);
        }
        // A lane that starts at or past the end covers no bytes, so it is zero; for size 1, lanes
        // 1 to 3 are all 0.
        if (j >= data.size() && j > 0) add = x = 0;
        s.add |= static_cast<std::uint32_t>(add) << (8 * j);
        s.xor_ |= static_cast<std::uint32_t>(x) << (8 * j);
        // The sub lane is the byte negation of the add lane, so add + sub is 0 modulo 256 in every
        // lane.
        s.sub |= static_cast<std::uint32_t>(static_cast<u8>(-add)) << (8 * j);
    }
    return s;
}

// ---- File head ----
void SPic16MPak2_FileHead_::Initial_(long n) {
    // n above kPakMaxCount is refused here, so a writer can never declare more entries than
    // ReadEntries accepts.
    if (n < 0 || n > static_cast<long>(kPakMaxCount)) {
        ErrorLog("<SPic16MPak2_FileHead_::Initial_(%d)>", static_cast<int>(n));
        throw kParamError;
    }
    // Head layout: magic at 0, the summed length 56 at 8, sums at 12 to 23, entry count at 24,
    // every other byte zero. The summed range runs from offset 8 for 56 bytes.
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, kMagic, 8);
    Put32(bytes + 8, 56);
    Put32(bytes + 24, static_cast<u32>(n));
}

void SPic16MPak2_FileHead_::SetSums() {
    StoreSums(bytes + 12, SumsWithoutFields({bytes + 8, 56}, 4));
}

// Sums only the length the head claims, with the sum fields (offset 4 in that range, 12 in the
// head) counted as zero. A length above 56 would read past the head.
bool SPic16MPak2_FileHead_::Check() const {
    if (std::memcmp(bytes, kMagic, 8) != 0) return false;
    // The stored length counts from offset 8 and cannot pass the head.
    u32 length = Get32(bytes + 8);
    if (length > 56) return false;
    return SameSums(bytes + 12, SumsWithoutFields({bytes + 8, length}, 4));
}

std::uint32_t SPic16MPak2_FileHead_::Count() const {
    return Get32(bytes + 24);
}

// ---- Entries ----
std::unique_ptr<SPic16MPak2_PakInf_> SPic16MPak2_PakInf_::New_(u32 size) {
    // Sizes below the entry head or above 1 << 30 leave bytes_ empty, so the bad size and a failed
    // allocation both end in kParamError. The () zero-fills the buffer.
    std::unique_ptr<SPic16MPak2_PakInf_> e(new (std::nothrow) SPic16MPak2_PakInf_);
    if (e && size >= kPakEntryHeadSize && size <= (1u << 30))
        e->bytes_.reset(new (std::nothrow) u8[size]());
    if (!e || !e->bytes_) {
        ErrorLog("<SPic16MPak2_PakInf_::New_(%u)> ", size);
        throw kParamError;
    }
    e->size_ = size;
    // Entry head layout used here and by Write_: total size at 0, sums at 4 to 15, tag at 16, ID
    // at 20 and 21, format flag at 24, the picture after the head.
    Put32(e->bytes_.get(), size);
    std::memcpy(e->bytes_.get() + 16, kTag, 4);
    return e;
}

std::unique_ptr<SPic16MPak2_PakInf_> SPic16MPak2_PakInf_::New_(const char* path, long i,
                                                               bool to555) {
    // The reader is local, so the file closes on return; the entry owns its bytes and lives on.
    try {
        CReadPic16MPak2_ reader;
        reader.Open_(path);
        std::unique_ptr<SPic16MPak2_PakInf_> e = reader.Load_(i);
        if (to555)
            e->ConvertTo555_();
        else
            e->ConvertTo565_();
        return e;
    } catch (const char*) {
        ErrorLog("<SPic16MPak2_PakInf_::New_(%s,%d)>", path ? path : "", static_cast<int>(i));
        throw;
    }
}

std::uint16_t SPic16MPak2_PakInf_::ID() const {
    return static_cast<std::uint16_t>(bytes_[20] | bytes_[21] << 8);
}

// The sums cover the whole entry with its sum fields as zero, so this must run after every other
// byte is final, as Write_ does.
void SPic16MPak2_PakInf_::SetSums() {
    StoreSums(bytes_.get() + 4, SumsWithoutFields({bytes_.get(), size_}, 4));
}

bool SPic16MPak2_PakInf_::CheckSums() const {
    return SameSums(bytes_.get() + 4, SumsWithoutFields({bytes_.get(), size_}, 4));
}

// Converts only from flag 0 and then sets flag 1 in byte 24, so a second call leaves the pixels
// alone. Load_ checks the sums before any conversion; after converting, the stored sums describe
// the bytes as read from the file.
void SPic16MPak2_PakInf_::ConvertTo555_() {
    if (Flag() != 0) return;
    picdetail::ConvertInPlace(Picture(), true);
    bytes_[24] = 1;
}

void SPic16MPak2_PakInf_::ConvertTo565_() {
    if (Flag() != 1) return;
    picdetail::ConvertInPlace(Picture(), false);
    bytes_[24] = 0;
}

// ---- Reader ----
void CReadPic16MPak2_::Close() {
    // With count_ at 0, Load_ and FindID_ see no entries until the next successful open.
    records_.Free_();
    count_ = 0;
    file_.Close();
}

void CReadPic16MPak2_::ReadHead(SPic16MPak2_FileHead_& head) {
    file_.Read_(head.bytes, kPakHeadSize);
    if (!head.Check()) throw kDataError;
}

// Reads only each entry head and seeks past the body, keeping the offset and head for Load_ and
// FindID_.
void CReadPic16MPak2_::ReadEntries(const SPic16MPak2_FileHead_& head) {
    long file_size = file_.Size_();
    long here = file_.Position_();
    u32 count = head.Count();
    // Every entry takes at least its head: a count the file cannot hold is damage, and the
    // record array is never larger than the file.
    if (count > kPakMaxCount || static_cast<unsigned long long>(count) * kPakEntryHeadSize >
                                    static_cast<unsigned long long>(file_size - here))
        throw kDataError;
    // The check above keeps the allocation within what the file can hold. For example, with 100
    // bytes left and a 32-byte head, at most 3 entries are accepted.
    records_.Alloc_(static_cast<long>(count));
    for (long i = 0; i < static_cast<long>(count); ++i) {
        Record& r = records_[i];
        long at = file_.Position_();
        r.offset = static_cast<u32>(at);
        file_.Read_(r.head, kPakEntryHeadSize);
        u32 size = Get32(r.head);
        // An entry needs its head plus at least 2 picture bytes, the least Write_ accepts, and
        // must end inside the file. For example, at 900 in a 1000-byte file, a size of 150 is
        // damage.
        if (size < kPakEntryHeadSize + 2 || size > static_cast<unsigned long>(file_size - at))
            throw kDataError;
        file_.SeekCur_(static_cast<long>(size - kPakEntryHeadSize));
        if (std::memcmp(r.head + 16, kTag, 4) != 0) throw kDataError;
    }
    // Set only after every entry has passed; a throw goes to Open_, which calls Close.
    count_ = static_cast<long>(count);
}

void CReadPic16MPak2_::Open_(const char* path) {
    try {
        // Closes first so a reused reader drops the previous file and records.
        Close();
        file_.Open_(path);
        ReadHead(head_);
        ReadEntries(head_);
    } catch (const char*) {
        Close();
        ErrorLog("<CReadPic16MPak2_::Open_(%s)>", path ? path : "");
        throw;
    }
}

// Skips n blocks after the outer head by their size fields, then reads the block at that position
// as a complete package head with its own entries. n must be below the outer head's count.
void CReadPic16MPak2_::Open_(const char* path, long n) {
    try {
        Close();
        file_.Open_(path);
        ReadHead(head_);
        if (n < 0 || static_cast<unsigned long>(n) >= head_.Count()) throw kParamError;
        long file_size = file_.Size_();
        for (long k = 0; k < n; ++k) {
            u8 block[kPakEntryHeadSize];
            long at = file_.Position_();
            file_.Read_(block, kPakEntryHeadSize);
            u32 size = Get32(block);
            if (size < kPakEntryHeadSize || size > static_cast<unsigned long>(file_size - at))
                throw kDataError;
            file_.SeekCur_(static_cast<long>(size - kPakEntryHeadSize));
        }
        ReadHead(head_);
        ReadEntries(head_);
    } catch (const char*) {
        Close();
        ErrorLog("<CReadPic16MPak2_::Open_(%s)>", path ? path : "");
        throw;
    }
}

std::unique_ptr<SPic16MPak2_PakInf_> CReadPic16MPak2_::Load_(long i) {
    try {
        if (i < 0 || i >= count_) throw kParamError;
        const Record& r = records_[i];
        // The size comes from the head that ReadEntries already checked against the file length.
        std::unique_ptr<SPic16MPak2_PakInf_> e = SPic16MPak2_PakInf_::New_(Get32(r.head));
        file_.SeekSet_(static_cast<long>(r.offset));
        file_.Read_(e->Bytes(), static_cast<long>(e->Size()));
        // The sums catch damage; the picture check catches a block that would be drawn
        // past its end.
        if (!e->CheckSums() || !PicCheck_(e->PictureBytes())) throw kDataError;
        return e;
    } catch (const char*) {
        ErrorLog("<CReadPic16MPak2_::Load_(%d)>", static_cast<int>(i));
        throw;
    }
}

// Compares IDs in the cached heads without reading the file. It returns the first match at or
// after start, so a caller can resume with the result + 1; a start past the end gives -1.
long CReadPic16MPak2_::FindID_(std::uint16_t id, long start) const {
    try {
        if (start < 0) throw kParamError;
    } catch (const char*) {
        ErrorLog("<CReadPic16MPak2_::FindID_(%u,%d)>", id, static_cast<int>(start));
        throw;
    }
    for (long i = start; i < count_; ++i)
        if ((records_[i].head[20] | records_[i].head[21] << 8) == id) return i;
    return -1;
}

// ---- In-memory package ----
void CPic16MPak2_::Load(CReadPic16MPak2_& reader, bool to555) {
    // Loads every entry before converting. On a throw, Initial_ frees entries_ and zeroes count_.
    entries_.Alloc_(reader.Count());
    count_ = reader.Count();
    for (long i = 0; i < count_; ++i) {
        entries_[i] = reader.Load_(i);
        if (!entries_[i]) throw "<CObj3E_::New_> 建立物件失敗";
    }
    if (to555)
        ConvertTo555_();
    else
        ConvertTo565_();
}

// The reader closes when this returns; only the loaded entries stay in memory.
void CPic16MPak2_::Initial_(const char* path, bool to555) {
    try {
        CReadPic16MPak2_ reader;
        reader.Open_(path);
        Load(reader, to555);
    } catch (const char*) {
        entries_.Free_();
        count_ = 0;
        ErrorLog("<CPic16MPak2_::Initial_(%s)>\r\n", path ? path : "");
        throw;
    }
}

void CPic16MPak2_::Initial_(const char* path, long n, bool to555) {
    try {
        CReadPic16MPak2_ reader;
        reader.Open_(path, n);
        Load(reader, to555);
    } catch (const char*) {
        entries_.Free_();
        count_ = 0;
        ErrorLog("<CPic16MPak2_::Initial_(%s,%d)>\r\n", path ? path : "", static_cast<int>(n));
        throw;
    }
}

void CPic16MPak2_::ConvertTo555_() {
    for (long i = 0; i < count_; ++i)
        entries_[i]->ConvertTo555_();
}

void CPic16MPak2_::ConvertTo565_() {
    for (long i = 0; i < count_; ++i)
        entries_[i]->ConvertTo565_();
}

long CPic16MPak2_::FindID(std::uint16_t id) const {
    for (long i = 0; i < count_; ++i)
        if (entries_[i]->ID() == id) return i;
    return -1;
}

// ---- Writer ----
CWritePic16MPak2_::~CWritePic16MPak2_() {
    // A file with fewer entries written than declared is deleted instead of kept.
    if (file_.IsOpen()) {
        if (written_ < declared_)
            Abandon();
        else
            file_.Close();
    }
}

// Uses the stored copy of the path because the caller's string may be gone. Resetting both counts
// makes the destructor and Close_ treat the writer as finished.
void CWritePic16MPak2_::Abandon() {
    file_.Close();
    if (path_.Get()) plat::RemoveFile(reinterpret_cast<const char*>(path_.Get()));
    path_.Free_();
    declared_ = written_ = 0;
}

// The head carries the count n before any entry exists, so exactly n Write_ calls must follow.
// created marks that this call made the file, so cleanup removes only that file, for example when
// Initial_ rejects n after the file is open.
void CWritePic16MPak2_::Open_(const char* path, long n) {
    bool created = false;
    try {
        file_.Open_(path, true);
        created = true;
        std::size_t len = std::strlen(path);
        path_.Alloc_(static_cast<long>(len + 1));
        std::memcpy(path_.Get(), path, len + 1);
        SPic16MPak2_FileHead_ head;
        head.Initial_(n);
        head.SetSums();
        file_.Write_(head.bytes, kPakHeadSize);
        declared_ = n;
        written_ = 0;
    } catch (const char*) {
        file_.Close();
        if (created) plat::RemoveFile(path);
        path_.Free_();
        declared_ = written_ = 0;
        ErrorLog("<CWritePic16MPak2_::Open_(%s,%u)>", path ? path : "", static_cast<unsigned>(n));
        throw;
    }
}

void CWritePic16MPak2_::Write_(std::uint16_t id, const SPic16_* picture, long length, int is555) {
    try {
        if (!file_.IsOpen()) throw "執行順序錯誤";
        if (written_ >= declared_) throw "超過指定數量";
        // The cap keeps length + 32 within the 1 << 30 limit of New_.
        if (!picture || length < 2 || length > (1l << 30) - 32) throw kParamError;
        // The block is read for length bytes: it must really be that long.
        if (PicKind_(picture) != PIC_RAW &&
            PicBlockSize_(picture) != static_cast<std::size_t>(length))
            throw kParamError;
        std::unique_ptr<SPic16MPak2_PakInf_> e;
        try {
            e = SPic16MPak2_PakInf_::New_(static_cast<u32>(length + 32));
        } catch (const char*) {
            throw "<CObj3E_::New_> 建立物件失敗";
        }
        u8* b = e->Bytes();
        b[20] = static_cast<u8>(id);
        b[21] = static_cast<u8>(id >> 8);
        // Flag 1 marks 555 pixels and 0 marks 565, the values ConvertTo555_ and ConvertTo565_ test
        // and set.
        b[24] = is555 != 0;
        std::memcpy(b + kPakEntryHeadSize, PicBytes_(picture), static_cast<std::size_t>(length));
        e->SetSums();
        file_.Write_(b, static_cast<long>(e->Size()));
        ++written_;
    } catch (const char*) {
        // Any failure deletes the whole file, including entries already written.
        if (file_.IsOpen()) Abandon();
        ErrorLog("<CWritePic16MPak2_::Write_(%p,%d)>", static_cast<const void*>(picture),
                 static_cast<int>(length));
        throw;
    }
}

// Closing a writer that is not open does nothing. Too few entries deletes the file and throws.
void CWritePic16MPak2_::Close_() {
    if (!file_.IsOpen()) return;
    if (written_ < declared_) {
        Abandon();
        ErrorLog("<CWritePic16MPak2_::Close_>");
        throw "封裝數量不足";
    }
    file_.Close();
    path_.Free_();
    declared_ = written_ = 0;
}

// ---- Entry copies ----
namespace {

// Fallback for files that are offset-table packs rather than packages. Failures return nullptr
// instead of throwing.
SPic16_* FromPack(const char* path, long n, long i, bool sub, bool to555) {
    PicPackReader_ pack;
    if (!(sub ? pack.OpenSub(path, n) : pack.Open(path))) return nullptr;
    std::vector<u8> block = pack.ReadEntry(i);
    SPic16_* p = PicFromBlock_(block, nullptr);
    if (p && to555) PicConvertTo555_(p);
    return p;
}

// Swallows every thrown error into nullptr. Without to555 the pixels stay in their stored format.
SPic16_* FromPackage(CReadPic16MPak2_& reader, long i, bool to555) {
    try {
        std::unique_ptr<SPic16MPak2_PakInf_> e = reader.Load_(i);
        if (to555) e->ConvertTo555_();
        return PicFromBlock_(e->PictureBytes(), nullptr);
    } catch (const char*) {
        return nullptr;
    }
}

// Tries the package format first and falls back to the offset-table pack only when opening fails.
// A failure in Load_ after a good open returns nullptr without the fallback.
SPic16_* NewEntry(const char* path, long n, long i, bool sub, bool to555) {
    CReadPic16MPak2_ reader;
    try {
        if (sub)
            reader.Open_(path, n);
        else
            reader.Open_(path);
    } catch (const char*) {
        return FromPack(path, n, i, sub, to555);
    }
    return FromPackage(reader, i, to555);
}

}  // namespace

SPic16_* CObj3E_::New_(const char* path, long i) {
    // The whole-file forms pass 0 for n, which is not used when sub is false.
    return NewEntry(path, 0, i, false, false);
}
SPic16_* CObj3E_::New_(const char* path, long n, long i) {
    return NewEntry(path, n, i, true, false);
}
SPic16_* CObj3E_::New555_(const char* path, long i) {
    return NewEntry(path, 0, i, false, true);
}
SPic16_* CObj3E_::New555_(const char* path, long n, long i) {
    return NewEntry(path, n, i, true, true);
}

SPic16_* PicLoadPakEntry_(const char* path, int i) {
    return CObj3E_::New_(path, i);
}

// ---- Offset-table packs ----
int PicPackReader_::ReadTable(long start, long length) {
    // Cleared first so any failure leaves the reader with no bounds.
    bounds_.clear();
    u8 first[4];
    if (length < 4 || !file_.SeekSet(start) || !file_.Read(first, 4)) return 0;
    u32 t0 = Get32(first);
    // The table is at least its own first value, whole u32s, inside the range and capped.
    if (t0 < 4 || t0 % 4 != 0 || t0 > static_cast<unsigned long>(length) || t0 > kPackMaxTable)
        return 0;
    std::vector<u8> raw(t0);
    std::memcpy(raw.data(), first, 4);
    if (!file_.Read(raw.data() + 4, static_cast<long>(t0 - 4))) return 0;
    std::vector<u32> table(t0 / 4);
    for (std::size_t k = 0; k < table.size(); ++k) {
        table[k] = Get32(&raw[4 * k]);
        if ((k > 0 && table[k] < table[k - 1]) || table[k] > static_cast<unsigned long>(length))
            return 0;
    }
    // Rebased to file offsets, so with start 100 the table {12, 20, 30} becomes {112, 120, 130},
    // and Seek can use SeekSet directly.
    for (u32& v : table)
        v += static_cast<u32>(start);
    bounds_ = std::move(table);
    return 1;
}

int PicPackReader_::Open(const char* path) {
    Close();
    if (!file_.Open(path)) return 0;
    if (!ReadTable(0, file_.SizeValue())) {
        Close();
        return 0;
    }
    return 1;
}

// Entry n of the outer pack, minus its first 2 bytes, is read as a nested pack. For example,
// bounds 200 and 300 give a nested table at 202 with length 98.
int PicPackReader_::OpenSub(const char* path, long n) {
    if (!Open(path)) return 0;
    if (n < 0 || n >= Count() || bounds_[n + 1] < bounds_[n] + 2u) {
        Close();
        return 0;
    }
    long start = static_cast<long>(bounds_[n]) + 2;
    long length = static_cast<long>(bounds_[n + 1]) - start;
    if (!ReadTable(start, length)) {
        Close();
        return 0;
    }
    return 1;
}

void PicPackReader_::Close() {
    file_.Close();
    bounds_.clear();
}

// Never negative for a valid index, since ReadTable only keeps nondecreasing tables.
long PicPackReader_::EntrySize(long i) const {
    if (i < 0 || i >= Count()) return -1;
    return static_cast<long>(bounds_[i + 1] - bounds_[i]);
}

int PicPackReader_::Seek(long i) {
    if (EntrySize(i) < 0) return 0;
    return file_.SeekSet(static_cast<long>(bounds_[i]));
}

// The buffer must hold the whole entry; partial reads go through ReadAt.
int PicPackReader_::Read(long i, void* buffer, long capacity) {
    long size = EntrySize(i);
    if (size < 0 || size > capacity || !Seek(i)) return 0;
    return file_.Read(buffer, size);
}

int PicPackReader_::ReadAt(long i, long offset, void* buffer, long n) {
    long size = EntrySize(i);
    // Compares n with size - offset instead of adding, so a large offset + n cannot overflow.
    if (size < 0 || offset < 0 || n < 0 || offset > size || n > size - offset) return 0;
    return file_.SeekSet(static_cast<long>(bounds_[i]) + offset) && file_.Read(buffer, n);
}

std::vector<u8> PicPackReader_::ReadEntry(long i) {
    long size = EntrySize(i);
    // An empty result means either a zero-size entry or a failure; PicPackReadEntry_ tells them
    // apart with EntrySize.
    if (size <= 0) return {};
    std::vector<u8> out(static_cast<std::size_t>(size));
    if (!Read(i, out.data(), size)) return {};
    return out;
}

bool PicPackReadEntry_(const char* path, long i, std::vector<u8>& out) {
    PicPackReader_ r;
    if (!r.Open(path) || r.EntrySize(i) < 0) return false;
    out = r.ReadEntry(i);
    return !out.empty() || r.EntrySize(i) == 0;
}

// Removes any old file, then writes a placeholder table of n + 1 values, each equal to the table's
// byte size, so every entry starts empty. For n = 2 the table is {12, 12, 12}. The cap matches the
// reader's limit on t0.
std::unique_ptr<PicPackWriter_> PicPackWriter_::Create(const char* path, long n) {
    if (!path || n < 0 || static_cast<unsigned long>(n + 1) * 4 > kPackMaxTable) return nullptr;
    plat::RemoveFile(path);
    std::unique_ptr<PicPackWriter_> w(new (std::nothrow) PicPackWriter_);
    if (!w || !w->file_.Open(path, true)) return nullptr;
    w->table_.assign(static_cast<std::size_t>(n + 1), static_cast<u32>(4 * (n + 1)));
    std::vector<u8> raw(w->table_.size() * 4);
    for (std::size_t k = 0; k < w->table_.size(); ++k)
        Put32(&raw[4 * k], w->table_[k]);
    if (!w->file_.Write(raw.data(), static_cast<long>(raw.size()))) return nullptr;
    // With no entries the placeholder is already the final table; the file stays open until Close.
    if (n == 0) w->complete_ = true;
    return w;
}

// Entries must come in order: each starts at the current bound and sets the next. Continuing n =
// 2: 8 bytes give {12, 20, 12}, then 10 bytes give {12, 20, 30}, and after the last entry the
// table is rewritten at offset 0.
int PicPackWriter_::Append(const void* data, long size) {
    long n = static_cast<long>(table_.size()) - 1;
    if (!file_.IsOpen() || appended_ >= n || size < 0 || (!data && size > 0)) return 0;
    // Bounds are stored as u32, so an entry ending past 0xFFFFFFFF is refused.
    unsigned long long end = static_cast<unsigned long long>(table_[appended_]) + size;
    if (end > 0xFFFFFFFFull || !file_.SeekSet(static_cast<long>(table_[appended_])) ||
        !file_.Write(data, size))
        return 0;
    table_[appended_ + 1] = static_cast<u32>(end);
    ++appended_;
    if (appended_ == n) {
        std::vector<u8> raw(table_.size() * 4);
        for (std::size_t k = 0; k < table_.size(); ++k)
            Put32(&raw[4 * k], table_[k]);
        complete_ = file_.SeekSet(0) && file_.Write(raw.data(), static_cast<long>(raw.size()));
        // Complete only when both the table rewrite and the close succeed.
        complete_ = file_.Close() == 1 && complete_;
    }
    return 1;
}

// Closing before the last Append leaves the placeholder table on disk, which reads back as entries
// of size 0.
bool PicPackWriter_::Close() {
    if (file_.IsOpen()) file_.Close();
    return complete_;
}

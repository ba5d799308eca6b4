// The real font backend: fontconfig finds the face, FreeType renders 1-bit glyphs.
//
// GDI's positive font height is the cell height (ascent + descent); the em size is derived
// from the face's Windows metrics as GDI does. When the face carries a bitmap strike of
// exactly the cell height (CJK faces do for the small sizes), that strike is used, as the
// Windows Ming faces did.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "font/fixed_cell.h"
#include "plat/codec.h"
#include "plat/files.h"
#include "plat/font.h"
#include "plat/trace.h"

namespace plat {
namespace {

struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;  // as asked for (UTF-8)
};

struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> on;  // width * rows, 1 where the pixel is set
};

// One face at one pixel size, with its glyph cache. Lives as long as the process.
struct SizedFace {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    std::unordered_map<char32_t, Glyph> glyphs;
};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Face names compare without regard to case when they are plain ASCII; a CP950 name (whose
// trail bytes may look like letters) must match exactly.
bool SameFaceName(const std::string& a, const std::string& b) {
    auto ascii = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
    };
    if (ascii(a) && ascii(b)) return Lower(a) == Lower(b);
    return a == b;
}

// A face file read where FreeType asks, instead of mapped whole as FreeType does by itself: a
// Chinese face is tens of megabytes, and every glyph read through a mapping brings the pages
// around it into the process, several megabytes of resident memory for the table's texts.
unsigned long ReadFaceFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
    const int fd = static_cast<int>(stream->descriptor.value);
    if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 is success
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void CloseFaceFile(FT_Stream stream) {
    close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

// FreeType closes the stream (and so the file) when the face is done with, or at once when
// the face does not open. A face file that fontconfig's cache still names may since have become
// a named pipe: that is passed over at once, as a missing file is, instead of holding the
// program's start until a writer comes.
// Why a face did not open is said in *why.
FT_Face OpenFaceFile(FT_Library library, const std::string& path, int index, std::string* why) {
    const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == EINVAL ? "is no regular file" : std::generic_category().message(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        *why = "is empty";
        return nullptr;
    }
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->descriptor.value = fd;
    stream->read = &ReadFaceFile;
    stream->close = &CloseFaceFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, index, &face) != 0) {
        *why = "is no face FreeType reads";
        return nullptr;
    }
    return face;
}

// Every state of this backend, behind one lock.
class Store {
public:
    static Store& Get() {
        static Store store;
        return store;
    }
    std::mutex mutex;

    // The installed face of exactly this family, if any.
    std::optional<FaceFile> FindFamily(const std::string& family) {
        if (!fc_ok_ || family.empty()) return std::nullopt;
        auto hit = families_.find(family);
        if (hit != families_.end()) return hit->second;
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        std::optional<FaceFile> found = BestMatch(pat, &family);
        families_[family] = found;
        return found;
    }

    // Whatever fontconfig offers for Traditional Chinese.
    std::optional<FaceFile> AnyChineseFace() {
        if (!fc_ok_) return std::nullopt;
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-tw"));
        if (!pat) return std::nullopt;
        return BestMatch(pat, nullptr);
    }

    FT_Face Face(const FaceFile& f) {
        if (!ft_ok_) return nullptr;
        auto key = std::make_pair(f.path, f.index);
        auto hit = faces_.find(key);
        if (hit != faces_.end()) return hit->second;
        std::string why;
        FT_Face face = OpenFaceFile(library_, f.path, f.index, &why);
        if (face && !FT_IS_SCALABLE(face) && face->num_fixed_sizes == 0) {
            FT_Done_Face(face);
            face = nullptr;
            why = "has no sizes";
        }
        if (!face) unopened_[key] = "its file " + f.path + " " + why;
        faces_[key] = face;
        return face;
    }

    // Why the face of this family gives no font ("" when it does).
    std::string WhyMissing(const std::string& family) {
        std::optional<FaceFile> f = FindFamily(family);
        if (!f) return "is not installed";
        if (Face(*f)) return "";
        auto why = unopened_.find(std::make_pair(f->path, f->index));
        return why != unopened_.end() ? why->second : "cannot be opened";
    }

    // True the first time a face's stand-in is asked for: each is traced once, not for every
    // font made of it.
    bool FirstStandIn(const std::string& family) { return stood_in_.insert(family).second; }

    SizedFace* Sized(FT_Face face, int ppem_x, int ppem_y) {
        auto key = std::make_tuple(face, ppem_x, ppem_y);
        auto hit = sizes_.find(key);
        if (hit != sizes_.end()) return hit->second.get();
        auto sized = std::make_unique<SizedFace>();
        sized->face = face;
        if (FT_New_Size(face, &sized->size) != 0) return nullptr;
        FT_Activate_Size(sized->size);
        bool set = false;
        if (!FT_IS_SCALABLE(face) || ppem_x == ppem_y) {
            for (int i = 0; i < face->num_fixed_sizes; ++i) {
                if ((face->available_sizes[i].y_ppem + 32) >> 6 == ppem_y) {
                    set = FT_Select_Size(face, i) == 0;
                    if (set) break;
                }
            }
        }
        if (!set && FT_IS_SCALABLE(face))
            set = FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(ppem_x),
                                     static_cast<FT_UInt>(ppem_y)) == 0;
        if (!set) {
            FT_Done_Size(sized->size);
            return nullptr;
        }
        SizedFace* out = sized.get();
        sizes_[key] = std::move(sized);
        return out;
    }

    // The rendered glyph of c in this face (index 0 gives the face's missing-glyph shape).
    const Glyph& Render(SizedFace& sf, char32_t c, FT_UInt index) {
        auto hit = sf.glyphs.find(c);
        if (hit != sf.glyphs.end()) return hit->second;
        Glyph g;
        FT_Activate_Size(sf.size);
        if (FT_Load_Glyph(sf.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            FT_GlyphSlot slot = sf.face->glyph;
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(bm.width);
            g.rows = static_cast<int>(bm.rows);
            g.on.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
            for (int y = 0; y < g.rows; ++y) {
                const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                for (int x = 0; x < g.width; ++x) {
                    bool set = false;
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        set = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                        set = row[x] >= 128;
                    g.on[static_cast<std::size_t>(y) * g.width + x] = set;
                }
            }
        }
        return sf.glyphs.emplace(c, std::move(g)).first->second;
    }

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // At exit: everything FreeType and fontconfig hold goes back, so that leak checkers see a
    // clean process.
    ~Store() {
        for (auto& [key, sized] : sizes_)
            if (sized && sized->size) FT_Done_Size(sized->size);
        sizes_.clear();
        for (auto& [key, face] : faces_)
            if (face) FT_Done_Face(face);
        faces_.clear();
        if (ft_ok_) FT_Done_FreeType(library_);
        if (fc_ok_) FcFini();
    }

private:
    // fontconfig's best match for pat, which is destroyed here. With family, only a face that
    // has that family among its names is taken, and it keeps the name asked for; otherwise the
    // face goes by its first family name.
    static std::optional<FaceFile> BestMatch(FcPattern* pat, const std::string* family) {
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        FcPatternDestroy(pat);
        if (!match) return std::nullopt;
        FcChar8* fam = nullptr;
        bool same = family == nullptr;
        for (int k = 0; !same && FcPatternGetString(match, FC_FAMILY, k, &fam) == FcResultMatch;
             ++k)
            same = SameFaceName(reinterpret_cast<const char*>(fam), *family);
        std::optional<FaceFile> found;
        FcChar8* file = nullptr;
        if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            std::string name = family ? *family : "?";
            if (!family && FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
                name = reinterpret_cast<const char*>(fam);
            found = FaceFile{reinterpret_cast<const char*>(file), index, std::move(name)};
        }
        FcPatternDestroy(match);
        return found;
    }

    Store() {
        ft_ok_ = FT_Init_FreeType(&library_) == 0;
        fc_ok_ = FcInit() == FcTrue;
    }
    FT_Library library_ = nullptr;
    bool ft_ok_ = false;
    bool fc_ok_ = false;
    std::map<std::string, std::optional<FaceFile>> families_;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
    std::map<std::pair<std::string, int>, std::string> unopened_;  // why a face did not open
    std::set<std::string> stood_in_;
    std::map<std::tuple<FT_Face, int, int>, std::unique_ptr<SizedFace>> sizes_;
};

// Windows font names the programs ask for, and the installed faces that stand in for them.
const char* const kMingNames[] = {"新細明體", "細明體", "PMingLiU", "MingLiU"};
const char* const kChineseChain[] = {"AR PL UMing TW",    "AR PL UMing HK",
                                     "Noto Serif CJK TC", "Noto Sans CJK TC",
                                     "WenQuanYi Zen Hei", "Droid Sans Fallback"};

// The faces of the chain at one size: a glyph comes from the first that has it. Only the first
// face is looked up at once; the others (each a fontconfig match) when a glyph is missing.
class FaceChain {
public:
    FaceChain(std::vector<std::string> later, int ppem_x, int ppem)
        : later_(std::move(later)), ppem_x_(ppem_x), ppem_(ppem) {}

    // The next face of the chain at this size, or null when there is none left. Call with the
    // store's lock held.
    SizedFace* Next() {
        Store& store = Store::Get();
        while (!later_.empty()) {
            const std::string family = later_.front();
            later_.erase(later_.begin());
            if (auto f = store.FindFamily(family))
                if (FT_Face face = store.Face(*f))
                    if (SizedFace* sf = store.Sized(face, ppem_x_, ppem_)) return sf;
        }
        return nullptr;
    }

private:
    std::vector<std::string> later_;
    int ppem_x_, ppem_;
};

class FreeTypeFont : public Font {
public:
    FreeTypeFont(std::vector<SizedFace*> faces, FaceChain rest, int cell, int ascent,
                 std::string family)
        : faces_(std::move(faces)),
          rest_(std::move(rest)),
          cell_(cell),
          ascent_(ascent),
          family_(std::move(family)) {}

    int CellHeight() const override { return cell_; }
    int Ascent() const override { return ascent_; }
    std::string FamilyName() const override { return family_; }

    int Advance(char32_t c) override {
        if (c < 0x20 || c == 0x7F) return 0;
        std::lock_guard lock(Store::Get().mutex);
        return Find(c).advance;
    }

    void DrawGlyph(char32_t c, int x, int y, const Surface16& s, std::uint16_t colour) override {
        if (c <= 0x20 || c == 0x7F) return;
        std::lock_guard lock(Store::Get().mutex);
        const Glyph& g = Find(c);
        int gx = x + g.left;
        int gy = y + ascent_ - g.top;
        int y0 = std::max(0, -gy), y1 = std::min(g.rows, s.height - gy);
        int x0 = std::max(0, -gx), x1 = std::min(g.width, s.width - gx);
        for (int yy = y0; yy < y1; ++yy) {
            const std::uint8_t* on = g.on.data() + static_cast<std::size_t>(yy) * g.width;
            std::uint16_t* out = s.pixels + static_cast<std::ptrdiff_t>(gy + yy) * s.pitch + gx;
            for (int xx = x0; xx < x1; ++xx)
                if (on[xx]) out[xx] = colour;
        }
    }

private:
    const Glyph& Find(char32_t c) {
        Store& store = Store::Get();
        for (SizedFace* sf : faces_) {
            FT_UInt index = FT_Get_Char_Index(sf->face, c);
            if (index != 0) return store.Render(*sf, c, index);
        }
        while (SizedFace* sf = rest_.Next()) {
            faces_.push_back(sf);
            FT_UInt index = FT_Get_Char_Index(sf->face, c);
            if (index != 0) return store.Render(*sf, c, index);
        }
        return store.Render(*faces_.front(), c, 0);
    }

    std::vector<SizedFace*> faces_;
    FaceChain rest_;
    int cell_;
    int ascent_;
    std::string family_;
};

// Windows ascent and descent in font units (hhea when the face has no OS/2 table).
std::pair<int, int> WinMetrics(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0)
        return {os2->usWinAscent, os2->usWinDescent};
    int asc = face->ascender, desc = -face->descender;
    if (asc + desc <= 0) return {face->units_per_EM * 4 / 5, face->units_per_EM / 5};
    return {asc, desc};
}

bool HasStrike(FT_Face face, int ppem) {
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if ((face->available_sizes[i].y_ppem + 32) >> 6 == ppem) return true;
    return false;
}

class RealBackend : public FontBackend {
public:
    std::unique_ptr<Font> Open(const FontSpec& wanted) override {
        Store& store = Store::Get();
        std::lock_guard lock(store.mutex);
        std::string asked = Cp950ToUtf8(wanted.face);

        // The chain of families to try: the face itself, the stand-in for a Ming face, then
        // the Chinese faces we know.
        std::vector<std::string> chain;
        bool ming = false;
        for (const char* m : kMingNames)  // CP950 literals, as the programs spell them
            if (SameFaceName(wanted.face, m)) ming = true;
        if (!asked.empty() && !ming) chain.push_back(asked);
        for (const char* f : kChineseChain)
            chain.emplace_back(f);

        // The first family whose face opens gives the font its metrics; the rest of the chain
        // is looked up only for glyphs that face lacks.
        std::optional<FaceFile> first;
        FT_Face primary = nullptr;
        std::size_t next = 0;
        while (!primary && next < chain.size())
            if ((first = store.FindFamily(chain[next++]))) primary = store.Face(*first);
        if (!primary && (first = store.AnyChineseFace())) primary = store.Face(*first);
        if ((!primary || first->family != chain.front()) && store.FirstStandIn(chain.front())) {
            Trace("font: face \"%s\" (for \"%s\") %s; using \"%s\"",
                  Utf8ToCp950(chain.front()).c_str(), wanted.face.c_str(),
                  Utf8ToCp950(store.WhyMissing(chain.front())).c_str(),
                  primary ? Utf8ToCp950(first->family).c_str() : "fixed cells");
        }
        if (!primary) return std::make_unique<FixedCellFont>(wanted);

        auto [win_asc, win_desc] = WinMetrics(primary);
        int upem = primary->units_per_EM > 0 ? primary->units_per_EM : win_asc + win_desc;
        int cell = 16, ppem = 0;  // a height of 0 asks for a 16-pixel cell
        if (wanted.height < 0) {
            ppem = -std::max(wanted.height, -2048);  // clamped before the negation
            cell = static_cast<int>(
                std::lround(static_cast<double>(ppem) * (win_asc + win_desc) / upem));
        } else {
            if (wanted.height > 0) cell = std::min(wanted.height, 2048);
            ppem = HasStrike(primary, cell)
                       ? cell
                       : static_cast<int>(
                             std::lround(static_cast<double>(cell) * upem / (win_asc + win_desc)));
        }
        ppem = std::max(ppem, 1);
        cell = std::max(cell, 1);
        int ppem_x = wanted.width > 0 ? 2 * std::min(wanted.width, 2048) : ppem;
        int ascent = static_cast<int>(
            std::lround(static_cast<double>(cell) * win_asc / (win_asc + win_desc)));

        FaceChain rest(std::vector<std::string>(chain.begin() + static_cast<std::ptrdiff_t>(next),
                                                chain.end()),
                       ppem_x, ppem);
        SizedFace* sized = store.Sized(primary, ppem_x, ppem);
        if (!sized) sized = rest.Next();
        if (!sized) return std::make_unique<FixedCellFont>(wanted);
        return std::make_unique<FreeTypeFont>(std::vector<SizedFace*>{sized}, std::move(rest), cell,
                                              ascent, first->family);
    }
};

}  // namespace

FontPreparation::FontPreparation() {
    try {
        helper_ = std::thread([] {
            Store& store = Store::Get();
            std::lock_guard lock(store.mutex);
            store.FindFamily(kChineseChain[0]);
        });
    } catch (const std::system_error&) {
        // No thread: the first font does the set-up.
    }
}

FontPreparation::~FontPreparation() {
    if (helper_.joinable()) helper_.join();
}

FontBackend& RealFontBackend() {
    static RealBackend backend;
    return backend;
}

}  // namespace plat

/*
 * Checks the resource pack the build writes for the game folder under QNV_ZONE. The tests confirm
 * that every file the table opens is present, that each widget's script comes first in its
 * archive, and that a damaged copy of the folder yields the expected list of missing files. They
 * also confirm that pictures and sounds have the byte layouts the table reads. The helpers read
 * little-endian fields from raw archive entries, and the tests compare those fields against
 * standard BMP and WAV header offsets.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archives.h"
#include "check.h"
#include "picture/bmp.h"
#include "picture/wad.h"
#include "synth.h"

namespace {

namespace fs = std::filesystem;
// All tests except CheckFindsWhatIsMissing read this built folder in place without changing it.
const fs::path kGame = fs::path(QNV_ZONE) / "vxk40217";

// Reads four bytes as a little-endian value, so bytes 78 56 34 12 give 0x12345678. The top byte is
// cast before shifting because a promoted uint8 of 0x80 or more shifted by 24 would overflow int.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Reads two bytes as a little-endian value, so 0x34 0x12 gives 0x1234.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Copies e.size bytes out of the archive so they outlive the WadFile. The entry must belong to
// this same archive, because only its name is looked up.
std::vector<std::uint8_t> Entry(WadFile& wad, const WadEntry& e) {
    const std::uint8_t* raw = wad.ReadRaw(e.name);
    return std::vector<std::uint8_t>(raw, raw + e.size);
}

TEST(Pack, TheBuildsGameFolderHoldsEveryFileTheTableOpens) {
    // MissingFiles reports nothing when every file is present, so an empty vector means success.
    EXPECT_EQ(mkres::MissingFiles(kGame.string()), std::vector<std::string>{});
    auto files = mkres::TableClientFiles();
    // Besides the widgets' scripts: the sounds, and the pictures the frame shares.
    for (const char* f :
         {"sound\\pk_countdown.wav", "resource//seatcardres.wad",
          "resource//pool.wad: middlebackpool.bmp", "resource//caste.wad: seatinfo_caste04a.bmp"})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
}

// The generator and the table agree through the widget table: for every widget the generator
// draws an archive at the place the table opens the widget's script, with that script first.
TEST(Pack, EveryWidgetOfTheTableHasItsArchiveWithItsScriptFirst) {
    for (const WidgetInfo& w : Widgets()) {
        SCOPED_TRACE(w.script);
        const mkres::ScriptPlace place = mkres::PlaceOf(w.script);
        const mkres::PackFiles archive = mkres::ArchiveFiles(place.archive);
        // A widget with an empty archive is reported and skipped, so front() is never called on an
        // empty list.
        if (archive.empty()) {
            ADD_FAILURE() << "nothing drawn for " << w.className;
            continue;
        }
        EXPECT_EQ(archive.front().name, place.entry);
    }
}

TEST(Pack, CheckFindsWhatIsMissing) {
    // The test works on a copy named after the process id, so runs in parallel don't share a
    // folder. remove_all first clears any copy left by an earlier run with the same id.
    fs::path root = fs::temp_directory_path() / ("qnv_mkres_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::copy(QNV_ZONE, root, fs::copy_options::recursive);
    fs::path game = root / "vxk40217";
    fs::remove(game / "sound" / "bj_draw.wav");
    fs::remove(game / "sound" / "banker2_07.wav");  // a voice line the banker's script names
    fs::remove(game / "resource" / "caste.wad");
    // The expected list reports this library under the table's own name, ..\Skorvi.dll, not under
    // the name of the removed file.
    fs::remove(root / "libSkorvi.so");
    // The loading script names a picture its archive does not hold.
    WadFile wad;
    ASSERT_TRUE(wad.Open((game / "resource" / "loading.wad").c_str()));
    std::string script = wad.ReadText("loading.scp");
    script += "EXTRA_IMG = 0 0 1 1 resource/nowhere.bmp resource/nowherea.bmp\n";
    // Every rewritten entry is stored in keep before any WadSource refers to it. Filling entries
    // in the same loop would let keep's reallocation leave the earlier references dangling.
    std::vector<std::vector<std::uint8_t>> keep;
    std::vector<WadSource> entries;
    for (std::uint32_t i = 0; i < wad.Count(); ++i) {
        const WadEntry& e = wad.Entries()[i];
        keep.push_back(std::string(e.name) == "loading.scp"
                           ? std::vector<std::uint8_t>(script.begin(), script.end())
                           : Entry(wad, e));
    }
    for (std::uint32_t i = 0; i < wad.Count(); ++i)
        entries.push_back({wad.Entries()[i].name, keep[i]});
    // The archive is closed before a file with the same path is written over it.
    wad.Close();
    ASSERT_TRUE(WadWriteFile((game / "resource" / "loading.wad").c_str(), entries));

    auto missing = mkres::MissingFiles(game.string());
    fs::remove_all(root);
    EXPECT_EQ(missing, (std::vector<std::string>{"resource//loading.scp: resource/nowhere.bmp",
                                                 "resource//loading.scp: resource/nowherea.bmp",
                                                 "resource//bankerdlg.wad: sound/banker2_07.wav",
                                                 "resource//caste.wad", "sound//bj_draw.wav",
                                                 "..\\Skorvi.dll"}));
}

// Every picture of the pack is an uncompressed 8-bit BMP whose size field counts the two bytes
// the table's in-memory reader expects behind the rows; scripts have LF line ends.
TEST(Pack, ArchivesHoldTheFormatsTheTableReads) {
    // back.wad is checked as well as every archive PackArchives lists.
    std::vector<std::string> archives = {"resource/back.wad"};
    for (const mkres::ArchiveMaker& a : mkres::PackArchives())
        archives.push_back(a.path);
    for (const std::string& archive : archives) {
        WadFile wad;
        ASSERT_TRUE(wad.Open((kGame / archive).c_str())) << archive;
        for (std::uint32_t i = 0; i < wad.Count(); ++i) {
            const WadEntry& e = wad.Entries()[i];
            std::vector<std::uint8_t> bytes = Entry(wad, e);
            std::string name = e.name;
            if (name.ends_with(".scp")) {
                std::string text(bytes.begin(), bytes.end());
                EXPECT_EQ(text.find('\r'), std::string::npos) << name;
                EXPECT_EQ(text.back(), '\n') << name;
                continue;
            }
            ASSERT_TRUE(name.ends_with(".bmp")) << name;
            // 1078 is the 14-byte file header, plus the 40-byte info header, plus a 256-entry
            // palette of four bytes each. No shorter file can be an 8-bit BMP.
            ASSERT_GE(bytes.size(), 1078u) << name;
            // Offset 28 holds the bits per pixel, offset 30 the compression (0 for none), and
            // offset 10 where the pixel rows start.
            EXPECT_EQ(U16(&bytes[28]), 8) << name;
            EXPECT_EQ(U32(&bytes[30]), 0u) << name;
            EXPECT_EQ(U32(&bytes[10]), 1078u) << name;
            const std::uint32_t w = U32(&bytes[18]), h = U32(&bytes[22]);
            // Rows are padded to four bytes. A width of 5 gives a stride of 8, so a 5 x 2 picture
            // needs a size field and a length of 1078 + 16 + 2 = 1096.
            const std::uint32_t stride = (w + 3) & ~3u;
            EXPECT_EQ(U32(&bytes[2]), 1078 + stride * h + 2) << name;
            EXPECT_EQ(bytes.size(), 1078 + stride * h + 2) << name;
            BmpMemory m;
            EXPECT_TRUE(BmpParseMemory(bytes, m)) << name;
        }
    }
}

TEST(Pack, BackgroundsFillTheScreen) {
    WadFile wad;
    ASSERT_TRUE(wad.Open((kGame / "resource" / "back.wad").c_str()));
    // Each of the twelve backgrounds must be 800 x 600, read from the width at offset 18 and the
    // height at offset 22.
    EXPECT_EQ(wad.Count(), 12u);
    for (std::uint32_t i = 0; i < wad.Count(); ++i) {
        std::vector<std::uint8_t> bytes = Entry(wad, wad.Entries()[i]);
        EXPECT_EQ(U32(&bytes[18]), 800u);
        EXPECT_EQ(U32(&bytes[22]), 600u);
    }
}

TEST(Sounds, EverySoundIsAShortPcmWave) {
    auto sounds = mkres::TableSounds();
    EXPECT_EQ(sounds.size(), 19u);  // eighteen of the table and the silent table's warning
    auto voices = mkres::BankerVoices();
    EXPECT_EQ(voices.size(), 126u);  // three dealers of 42 lines
    sounds.insert(sounds.end(), voices.begin(), voices.end());
    for (const auto& s : sounds) {
        const auto& b = s.bytes;
        // The checks below assume one fmt chunk followed directly by the data chunk, whose size
        // sits at offset 40.
        ASSERT_GT(b.size(), 44u) << s.name;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        // The RIFF size counts every byte after the first eight.
        EXPECT_EQ(U32(&b[4]), b.size() - 8) << s.name;
        EXPECT_EQ(U16(&b[20]), 1);  // PCM
        EXPECT_EQ(U16(&b[22]), 1);  // mono
        EXPECT_EQ(U32(&b[24]), static_cast<std::uint32_t>(mkres::kSampleRate));
        EXPECT_EQ(U16(&b[34]), 16);
        EXPECT_EQ(U32(&b[40]), b.size() - 44) << s.name;
        // Each 16-bit mono sample takes two bytes, so data of 2 * kSampleRate bytes lasts one
        // second. Only the background music may run up to ten seconds.
        const double seconds = (b.size() - 44) / 2.0 / mkres::kSampleRate;
        EXPECT_LT(seconds, s.name == "sound/pk_bgmnormal.wav" ? 10.0 : 2.0) << s.name;
        // Not silence: some sample reaches a tenth of full scale.
        bool heard = false;
        for (std::size_t i = 44; i + 1 < b.size() && !heard; i += 2)
            heard = std::abs(static_cast<std::int16_t>(U16(&b[i]))) > 3276;
        EXPECT_TRUE(heard) << s.name;
    }
}

}  // namespace

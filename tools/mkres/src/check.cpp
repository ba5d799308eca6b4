/*
 * Lists and checks the files the table client opens below a game folder: room backgrounds in the
 * background archive, each widget script with the pictures and sounds its text names, the pool and
 * caste pictures in their own archives, the table sounds and two outside libraries.
 * TableClientFiles only builds names, as "archive: entry" or plain paths. MissingFiles opens each
 * archive and adds a line for each absent piece, so an empty result means everything was found.
 * CheckWidget reads a script from its archive, or from the loose file, and scans its text word by
 * word.
 */
#include "check.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "RoomBackground.h"
#include "SoundFiles.h"
#include "WidgetTable.h"
#include "archives.h"
#include "picture/wad.h"
#include "plat/files.h"

namespace mkres {
namespace {

// The scripts the table client loads: every widget's, and the seat cards' pictures.
std::vector<const char*> Scripts() {
    std::vector<const char*> scripts;
    for (const WidgetInfo& w : Widgets())
        scripts.push_back(w.script);
    scripts.push_back(kSeatCardResArchive);
    return scripts;
}

// Pictures the frame loads by name from an archive of its own.
struct SharedPictures {
    const char* archive;
    std::vector<PictureFiles> pictures;
};
std::vector<SharedPictures> Shared() {
    // Pool pictures come first, then the castes; both lists are rebuilt on every call.
    SharedPictures pool{kPoolArchive, {}}, castes{kCasteArchive, {}};
    for (int p = 0; p < POOL_COUNT; ++p)
        pool.pictures.push_back(PoolPicture(p));
    for (int c = 0; c < kCasteCount; ++c)
        castes.pictures.push_back(CastePicture(c));
    return {pool, castes};
}

// The outside libraries, relative to the game folder.
const char* const kOutsideLibraries[] = {"..\\QnvRes.dll", "..\\Skorvi.dll"};

std::string InFolder(const std::string& folder, std::string_view path) {
    return plat::ResolvePath(folder + "/" + plat::NormalizePath(path));
}

bool EndsWith(std::string_view word, const char* ext) {
    // Compares the last four characters without regard to case, so "A.BMP" counts; the word must
    // be longer than four, so a bare ".bmp" is not taken as a picture.
    return word.size() > 4 && strncasecmp(word.data() + word.size() - 4, ext, 4) == 0;
}

// A widget script "dir/name.ext": its archive "dir/name.wad" with the entry "name.scp" and every
// picture the script names, or, without the archive, the loose script and pictures.
void CheckWidget(const std::string& game, const char* path, std::vector<std::string>& missing) {
    const ScriptPlace place = PlaceOf(path);
    WadFile wad;
    std::string text;
    // Once the archive opens, the script's pictures are looked up in it (wad.IsOpen below); only
    // without an archive are loose files checked.
    if (wad.Open(InFolder(game, place.archive).c_str())) {
        const char* t = wad.ReadText(place.entry.c_str());
        // An archive without the script entry is reported at once; the loose script is not tried
        // then.
        if (!t) {
            missing.push_back(std::string(path) + ": no script in " + place.archive);
            return;
        }
        text = t;
    } else if (auto loose = plat::ReadWholeFile(InFolder(game, place.loose))) {
        text = *loose;
    } else {
        missing.push_back(path);
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        // Spaces, tabs, line ends and '=' all separate words, so "KEY=a.bmp" yields "KEY" and
        // "a.bmp"; trailing separators yield a last empty word, which is neither kind and passes.
        while (i < text.size() && std::strchr(" \t\r\n=", text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !std::strchr(" \t\r\n=", text[i]))
            ++i;
        std::string word = text.substr(start, i - start);
        // A name template stands for pictures its widget counts itself.
        if (word.find('%') != std::string::npos) continue;
        bool found = true;
        // Archive entries are stored under reduced names, so the word is reduced before lookup; a
        // negative size means absent.
        if (EndsWith(word, ".bmp"))
            found = wad.IsOpen() ? wad.SizeOf(WadReduceName(word).c_str()) >= 0
                                 : plat::FileExists(InFolder(game, word));
        else if (EndsWith(word, ".wav"))  // sounds are files of the game folder
            found = plat::FileExists(InFolder(game, word));
        if (!found) missing.push_back(std::string(path) + ": " + word);
    }
}

}  // namespace

std::vector<std::string> TableClientFiles() {
    std::vector<std::string> files;
    for (const char* background : RoomBackgrounds())
        files.push_back(std::string(kBackgroundArchive) + ": " + WadReduceName(background));
    for (const char* script : Scripts())
        files.emplace_back(script);
    for (const SharedPictures& shared : Shared())
        for (const PictureFiles& p : shared.pictures)
            for (const std::string& name : {p.colour, p.alpha}) {
                // The card sheets share one alpha picture: it is listed once.
                std::string file = std::string(shared.archive) + ": " + WadReduceName(name);
                // A linear search over everything listed so far, so a shared alpha picture is
                // added once, not once per sheet.
                if (std::find(files.begin(), files.end(), file) == files.end())
                    files.push_back(std::move(file));
            }
    for (const char* sound : kTableSoundFiles)
        files.emplace_back(sound);
    for (const char* library : kOutsideLibraries)
        files.emplace_back(library);
    return files;
}

std::vector<std::string> MissingFiles(const std::string& game) {
    std::vector<std::string> missing;
    WadFile back;
    // Without the archive a single line is reported and its backgrounds are not listed one by one.
    if (!back.Open(InFolder(game, kBackgroundArchive).c_str())) {
        missing.emplace_back(kBackgroundArchive);
    } else {
        for (const char* background : RoomBackgrounds())
            if (back.SizeOf(WadReduceName(background).c_str()) < 0)
                missing.push_back(std::string(kBackgroundArchive) + ": " + background);
    }
    for (const char* script : Scripts())
        CheckWidget(game, script, missing);
    for (const SharedPictures& shared : Shared()) {
        WadFile wad;
        // Likewise, an absent shared archive is one line; its pictures are skipped.
        if (!wad.Open(InFolder(game, shared.archive).c_str())) {
            missing.emplace_back(shared.archive);
            continue;
        }
        for (const PictureFiles& p : shared.pictures)
            for (const std::string& name : {p.colour, p.alpha})
                if (wad.SizeOf(WadReduceName(name).c_str()) < 0)
                    missing.push_back(std::string(shared.archive) + ": " + name);
    }
    for (const char* sound : kTableSoundFiles)
        if (!plat::FileExists(InFolder(game, sound))) missing.emplace_back(sound);
    for (const char* library : kOutsideLibraries)
        if (!plat::FileExists(game + "/" + plat::LibraryFileName(plat::NormalizePath(library))))
            missing.emplace_back(library);
    return missing;
}

}  // namespace mkres

#include "check.h"

#include <strings.h>
#include <cstring>

#include "RoomBackground.h"
#include "SoundFiles.h"
#include "WidgetTable.h"
#include "picture/wad.h"
#include "plat/files.h"

namespace mkres {
namespace {

// The widget scripts the table client loads.
const char* const kWidgetScripts[] = {"resource//loading.scp"};

// The outside libraries, relative to the game folder.
const char* const kOutsideLibraries[] = {"..\\QnvRes.dll", "..\\Skorvi.dll"};

std::string InFolder(const std::string& folder, std::string_view path) {
    return plat::ResolvePath(folder + "/" + plat::NormalizePath(path));
}

bool EndsWithBmp(std::string_view word) {
    return word.size() > 4 && strncasecmp(word.data() + word.size() - 4, ".bmp", 4) == 0;
}

// A widget script "dir/name.ext": its archive "dir/name.wad" with the entry "name.scp" and every
// picture the script names, or, without the archive, the loose script and pictures.
void CheckWidget(const std::string& game, const char* path, std::vector<std::string>& missing) {
    std::string norm = plat::NormalizePath(path);
    std::size_t slash = norm.rfind('/');
    std::string dir = slash == std::string::npos ? "" : norm.substr(0, slash + 1);
    std::string name = norm.substr(dir.size());
    name = name.substr(0, name.rfind('.'));
    WadFile wad;
    std::string text;
    if (wad.Open(InFolder(game, dir + name + ".wad").c_str())) {
        const char* t = wad.ReadText((name + ".scp").c_str());
        if (!t) {
            missing.push_back(std::string(path) + ": no script in " + dir + name + ".wad");
            return;
        }
        text = t;
    } else if (auto loose = plat::ReadWholeFile(InFolder(game, dir + name + ".scp"))) {
        text = *loose;
    } else {
        missing.push_back(path);
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::strchr(" \t\r\n=", text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !std::strchr(" \t\r\n=", text[i]))
            ++i;
        std::string word = text.substr(start, i - start);
        if (!EndsWithBmp(word)) continue;
        bool found = wad.IsOpen() ? wad.SizeOf(WadReduceName(word).c_str()) >= 0
                                  : plat::FileExists(InFolder(game, word));
        if (!found) missing.push_back(std::string(path) + ": " + word);
    }
}

}  // namespace

std::vector<std::string> TableClientFiles() {
    std::vector<std::string> files;
    for (const char* background : RoomBackgrounds())
        files.push_back(std::string(kBackgroundArchive) + ": " + WadReduceName(background));
    for (const char* script : kWidgetScripts)
        files.emplace_back(script);
    for (const char* sound : kTableSoundFiles)
        files.emplace_back(sound);
    for (const char* library : kOutsideLibraries)
        files.emplace_back(library);
    return files;
}

std::vector<std::string> MissingFiles(const std::string& game) {
    std::vector<std::string> missing;
    WadFile back;
    if (!back.Open(InFolder(game, kBackgroundArchive).c_str())) {
        missing.emplace_back(kBackgroundArchive);
    } else {
        for (const char* background : RoomBackgrounds())
            if (back.SizeOf(WadReduceName(background).c_str()) < 0)
                missing.push_back(std::string(kBackgroundArchive) + ": " + background);
    }
    for (const char* script : kWidgetScripts)
        CheckWidget(game, script, missing);
    for (const char* sound : kTableSoundFiles)
        if (!plat::FileExists(InFolder(game, sound))) missing.emplace_back(sound);
    for (const char* library : kOutsideLibraries)
        if (!plat::FileExists(game + "/" + plat::LibraryFileName(plat::NormalizePath(library))))
            missing.emplace_back(library);
    return missing;
}

}  // namespace mkres

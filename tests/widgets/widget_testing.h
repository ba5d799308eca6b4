// What the widget tests share: a game folder in a temporary place holding the generator's
// archives (with the script changed where a test says so), the platform clock faked, a screen
// over a plain felt, and a TableHost of the test's own.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TableHost.h"
#include "TableState.h"
#include "archives.h"
#include "golden.h"
#include "picture/pic16.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "ui/image.h"
#include "ui/screen.h"

// Points compare and print in the tests' checks (found with Point, in the global namespace).
inline bool operator==(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}
inline std::ostream& operator<<(std::ostream& o, Point p) {
    return o << "(" << p.x << ", " << p.y << ")";
}

namespace widget_testing {

namespace fs = std::filesystem;

// The generator's archive (cached: drawing it takes a while), by its file name.
inline const mkres::PackFiles& Archive(const std::string& name) {
    static std::map<std::string, mkres::PackFiles> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, mkres::ArchiveFiles(name)).first;
    return it->second;
}

// The script of an archive ("bankerdlg.wad" holds "bankerdlg.scp").
inline std::string ScriptOf(const std::string& archive) {
    const std::string script = archive.substr(0, archive.rfind('.')) + ".scp";
    const mkres::PackFile* f = mkres::FindFile(Archive(archive), script);
    return f ? std::string(f->bytes.begin(), f->bytes.end()) : std::string();
}

// ---- Script edits: each changes the first line whose key is key ----

// The line of key (without its line end); npos when there is none.
inline std::size_t KeyLine(const std::string& script, std::string_view key) {
    for (std::size_t at = 0; at < script.size();) {
        if (script.compare(at, key.size(), key) == 0 &&
            (script[at + key.size()] == ' ' || script[at + key.size()] == '='))
            return at;
        at = script.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return std::string::npos;
}
inline std::string WithoutKey(std::string script, std::string_view key) {
    const std::size_t at = KeyLine(script, key);
    if (at != std::string::npos) script.erase(at, script.find('\n', at) + 1 - at);
    return script;
}
inline std::string WithValue(std::string script, std::string_view key, std::string_view value) {
    const std::size_t at = KeyLine(script, key);
    if (at == std::string::npos) return script;
    const std::size_t end = script.find('\n', at);
    script.replace(at, end - at, std::string(key) + " = " + std::string(value));
    return script;
}
// Line n (from 0) of the list that follows key.
inline std::string WithListLine(std::string script, std::string_view key, int n,
                                std::string_view value) {
    std::size_t at = KeyLine(script, key);
    if (at == std::string::npos) return script;
    for (int i = 0; i <= n; ++i)
        at = script.find('\n', at) + 1;
    const std::size_t end = script.find('\n', at);
    script.replace(at, end - at, "+ = " + std::string(value));
    return script;
}
// The value of key's line, as written.
inline std::string ValueOf(const std::string& script, std::string_view key) {
    const std::size_t at = KeyLine(script, key);
    if (at == std::string::npos) return {};
    const std::size_t eq = script.find("= ", at) + 2;
    return script.substr(eq, script.find('\n', at) - eq);
}

// A change to a widget's script, with a name for the failure message.
struct ScriptEdit {
    std::string name;
    std::function<std::string(std::string)> edit;
};
// Edits that must make a widget's Create fail: each key left out, and each (key, value) pair
// given as the key's value.
inline std::vector<ScriptEdit> BrokenScripts(
    std::initializer_list<const char*> keys,
    std::initializer_list<std::pair<std::string, std::string>> values) {
    std::vector<ScriptEdit> out;
    for (const char* k : keys) {
        const std::string key = k;
        out.push_back({"without " + key, [key](std::string s) { return WithoutKey(s, key); }});
    }
    for (const auto& pair : values) {
        const std::string key = pair.first, value = pair.second;
        out.push_back({key + " = " + value,
                       [key, value](std::string s) { return WithValue(s, key, value); }});
    }
    return out;
}

class FakeHost : public TableHost {
public:
    int TableMinBet() const override { return minBet; }
    int TableMaxBet() const override { return maxBet; }
    PinchSetting& AutoPlaySetting() override { return pinch; }
    int minBet = 0;
    int maxBet = 0;
    PinchSetting pinch;
};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        root_ = fs::temp_directory_path() /
                ("qnv_widget_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "resource");
        fs::current_path(root_);
        plat::SetClock(&clock_);
        ASSERT_TRUE(screen_.Create(800, 600));
        // A plain felt, so that a golden shows the widget and little else.
        SPic16_* felt = PicNew16_(800, 600);
        std::uint16_t* px = PicPixels16_(felt);
        for (int i = 0; i < 800 * 600; ++i)
            px[i] = 0x0DA7;  // (3, 13, 7)
        screen_.background->TakePicture(felt, static_cast<int>(PicBlockSize_(felt)), -1, 0);
    }
    void TearDown() override {
        plat::SetClock(nullptr);
        fs::current_path(old_);
        fs::remove_all(root_);
    }

    // Writes resource/<archive> with its script as edit leaves it; without the entries named in
    // drop.
    void WriteArchive(const std::string& archive,
                      const std::function<std::string(std::string)>& edit = {},
                      std::initializer_list<std::string_view> drop = {}) {
        const std::string script = archive.substr(0, archive.rfind('.')) + ".scp";
        std::vector<std::vector<std::uint8_t>> keep;
        std::vector<WadSource> entries;
        for (const mkres::PackFile& f : Archive(archive)) {
            if (std::find(drop.begin(), drop.end(), f.name) != drop.end()) continue;
            if (f.name == script && edit) {
                const std::string text = edit(std::string(f.bytes.begin(), f.bytes.end()));
                keep.emplace_back(text.begin(), text.end());
            } else {
                keep.push_back(f.bytes);
            }
        }
        std::size_t i = 0;
        for (const mkres::PackFile& f : Archive(archive))
            if (std::find(drop.begin(), drop.end(), f.name) == drop.end())
                entries.push_back({f.name, keep[i++]});
        ASSERT_TRUE(WadWriteFile(("resource/" + archive).c_str(), entries));
    }
    // Writes the archive's entries as loose files into resource/ (no archive).
    void WriteLoose(const std::string& archive) {
        for (const mkres::PackFile& f : Archive(archive))
            ASSERT_TRUE(plat::WriteFileAtomic("resource/" + f.name,
                                              std::string(f.bytes.begin(), f.bytes.end())));
    }

    fs::path old_, root_;
    plat::FakeClock clock_{100000};
    Screen screen_;
};

}  // namespace widget_testing

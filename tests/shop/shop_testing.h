// What the shop's tests share: a copy of the generated ShopResource folder in a temporary
// working folder (the shop opens its files relative to it), the shop's form of the element
// engine, fixed-cell fonts, and boxes answered at once and written to a log.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "child_process.h"
#include "plat/files.h"
#include "plat/font.h"
#include "plat/msgbox.h"
#include "ui/geometry.h"

namespace shoptest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
    return plat::ReadWholeFile(p.string()).value_or(std::string());
}

inline void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The value of key in an INI text replaced (the whole line when value is null: the key goes).
inline std::string ReplaceKey(const std::string& ini, const std::string& key, const char* value) {
    std::istringstream in(ini);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            if (value) out += key + "=" + value + "\n";
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// The value of key in an INI text.
inline std::string ValueOf(const std::string& ini, const std::string& key) {
    std::istringstream in(ini);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

class ShopFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        root_ = temp_.path();
        ASSERT_FALSE(root_.empty());
        fs::copy(fs::path(QNV_SHOP_DIR) / "ShopResource", root_ / "ShopResource",
                 fs::copy_options::recursive);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        SetEngineForm(EngineForm::Shop);
        plat::UseFontBackend(plat::FixedCellFontBackend());
        presenter_ = plat::SetBoxPresenter(
            std::make_unique<plat::ScriptedBoxPresenter>((root_ / "boxes.log").string()));
    }
    void TearDown() override {
        plat::SetBoxPresenter(std::move(presenter_));
        plat::UseFontBackend(plat::RealFontBackend());
        SetEngineForm(EngineForm::Table);
        if (!previous_.empty()) {
            EXPECT_EQ(chdir(previous_.c_str()), 0);
        }
    }

    fs::path Resource(const std::string& name) const { return root_ / "ShopResource" / name; }
    std::string Boxes() const { return ReadText(root_ / "boxes.log"); }

    testing_support::TempFolder temp_;
    fs::path root_;
    std::string previous_;
    std::unique_ptr<plat::BoxPresenter> presenter_;
};

}  // namespace shoptest

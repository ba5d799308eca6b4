// What the shop's fuzz targets share: a small, valid ShopResource folder of their own, held in
// memory and served to the shop in place of the disk's files, the shop's form of the element
// engine and fonts of fixed cells.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/bmp.h"
#include "plat/files.h"
#include "plat/font.h"
#include "plat/msgbox.h"
#include "ui/geometry.h"

// Every input builds a whole dialog and frees it again, a few hundred blocks: with the
// sanitizer's usual quarantine (256 MB of freed memory held back) each input lands on memory never
// touched before, and the page faults take half the run. 16 MB still holds back far more than one
// input frees, so that a block used after its input freed it is still found.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

namespace fuzzshop {

// The layout, every key once, all pictures made of the two pairs below, every element within a
// few hundred pixels of the places the dialog fixes (the row highlights, the cost texts), so
// that a frame composes a small part of the screen.
inline constexpr const char* kDialogIni =
    "dlg=0 0 0 0 800 600\n"
    "btnleave=ShopResource\\b.bmp ShopResource\\b_a.bmp 400 150 1 1 1\n"
    "btnupgrade=ShopResource\\b.bmp ShopResource\\b_a.bmp 400 300 1 1 1\n"
    "btnCasteChocice=ShopResource\\b.bmp ShopResource\\b_a.bmp 300 150 1 1 1\n"
    "SprCasteChoicePanel=3 ShopResource\\p.bmp ShopResource\\p_a.bmp 300 160 1 1 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 300 170 1 1 ShopResource\\p.bmp "
    "ShopResource\\p_a.bmp 300 180 1 1\n"
    "ImgCasteLabelArray=3 ShopResource\\p.bmp ShopResource\\p_a.bmp 310 150 1 1 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 310 150 1 1 ShopResource\\p.bmp "
    "ShopResource\\p_a.bmp 310 150 1 1\n"
    "btnCasteChoiceArray=3 ShopResource\\b.bmp ShopResource\\b_a.bmp 300 160 1 1 1 "
    "ShopResource\\b.bmp ShopResource\\nothing.bmp 300 170 1 1 1 ShopResource\\b.bmp "
    "ShopResource\\b_a.bmp 300 180 1 1 1\n"
    "btnRateChocice=ShopResource\\b.bmp ShopResource\\b_a.bmp 350 150 1 1 1\n"
    "ImgRatechoicePanel=ShopResource\\p.bmp ShopResource\\p_a.bmp 350 160 1 1\n"
    "ImgRateMonthLabel=ShopResource\\p.bmp ShopResource\\p_a.bmp 360 150 1 1\n"
    "ImgRateSeasonLabel=ShopResource\\p.bmp ShopResource\\p_a.bmp 360 150 1 1\n"
    "btnRateMonthChoice=ShopResource\\b.bmp ShopResource\\b_a.bmp 350 160 1 1 1\n"
    "btnRateSeasonChoice=ShopResource\\b.bmp ShopResource\\b_a.bmp 350 170 1 1 1\n"
    "lblupgrade=name 0 12 20 150 16 14 255 255 255 0 0 255\n"
    "lblupgrade2=caste 0 12 40 150 16 14 255 255 255 0 0 255\n"
    "lblupgrade3=money 0 12 60 150 16 14 255 255 255 0 0 255\n"
    "lblbosssignupperiod=- 0 12 20 330 16 14 255 255 255 0 0 255\n"
    "lblbossusingperiod=- 0 12 40 330 16 14 255 255 255 0 0 255\n"
    "lblBuyItem=ShopResource\\item.txt - 0 12 30 160 16 14 255 255 0 0 0 255\n"
    "lblHighlight=4 ShopResource\\p.bmp ShopResource\\p_a.bmp 18 149 1 1 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 18 201 1 1 ShopResource\\p.bmp "
    "ShopResource\\p_a.bmp 18 248 1 1 ShopResource\\p.bmp ShopResource\\p_a.bmp 18 320 1 "
    "1\n"
    "imgconfirm=ShopResource\\p.bmp ShopResource\\p_a.bmp 200 200 1 1\n"
    "btnconfirmyes=ShopResource\\b.bmp ShopResource\\b_a.bmp 210 210 1 1 1\n"
    "btnconfirmno=ShopResource\\b.bmp ShopResource\\b_a.bmp 220 210 1 1 1\n"
    "lblconfirmbuy=- 0 12 200 220 16 14 255 255 255 0 0 255\n"
    "btnbuyok=ShopResource\\b.bmp ShopResource\\b_a.bmp 230 210 1 1 1\n"
    "lblCost=- 0 12 20 200 16 14 255 255 255 0 0 255\n"
    "explain_open=ShopResource\\b.bmp ShopResource\\b_a.bmp 380 300 1 1 1\n"
    "explain_back=ShopResource\\p.bmp ShopResource\\p_a.bmp 18 149 1 1\n"
    "explain_close=ShopResource\\b.bmp ShopResource\\b_a.bmp 390 300 1 1 1\n";
inline constexpr const char* kItems = "none bronze silver gold x y\n";
inline constexpr const char* kPoolFormat =
    "fmtmoneycolumnc_s=%s\nstrmoneyunitcs=a b c d\nstrmoneyunite=,\nstrmoneycolumnskipc=0000\n"
    "strmoneyname=coins\n";

inline std::string Bmp8(int w, int h, std::uint8_t index) {
    std::uint32_t palette[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x010101u;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * h, index);
    const std::vector<std::uint8_t> bmp = BmpEncode8(w, h, palette, indices.data());
    return std::string(bmp.begin(), bmp.end());
}

// The files of the folder, by their names below ShopResource/. The background stays empty: a
// picture that covers the screen would not fit an input.
struct File {
    const char* name;
    std::string bytes;
};
inline std::vector<File> ValidFiles() {
    return {{"dlgshop.ini", kDialogIni},  {"item.txt", kItems},
            {"poolfmt.ini", kPoolFormat}, {"p.bmp", Bmp8(1, 1, 200)},
            {"p_a.bmp", Bmp8(1, 1, 255)}, {"b.bmp", Bmp8(1, 4, 100)},
            {"b_a.bmp", Bmp8(1, 4, 255)}, {"dlgshop_bg.bmp", ""}};
}

// The folder's files as the shop opens them, held in memory: nothing is written to the disk.
inline plat::MemoryFiles& Files() {
    static plat::MemoryFiles files;
    return files;
}

inline void Write(const std::string& name, const std::string& bytes) {
    Files()["ShopResource/" + name] = bytes;
}

// Once per process: the valid set in memory, served to the shop in place of the disk's files.
inline void Prepare() {
    static bool done = [] {
        for (const File& f : ValidFiles())
            Write(f.name, f.bytes);
        plat::UseMemoryFiles(&Files());
        SetEngineForm(EngineForm::Shop);
        plat::UseFontBackend(plat::FixedCellFontBackend());
        plat::SetBoxPresenter(std::make_unique<plat::ScriptedBoxPresenter>());
        return true;
    }();
    (void)done;
}

}  // namespace fuzzshop

// What the shop's fuzz targets share: a small, valid ShopResource folder of their own (written
// once per process into a scratch folder that becomes the working folder), the shop's form of
// the element engine and fonts of fixed cells.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/bmp.h"
#include "plat/files.h"
#include "plat/font.h"
#include "plat/msgbox.h"
#include "ui/geometry.h"

namespace fuzzshop {

// The layout, every key once, all pictures made of the two pairs below.
inline constexpr const char* kDialogIni =
    "dlg=0 0 0 0 800 600\n"
    "btnleave=ShopResource\\b.bmp ShopResource\\b_a.bmp 700 10 8 8 8\n"
    "btnupgrade=ShopResource\\b.bmp ShopResource\\b_a.bmp 600 500 8 8 8\n"
    "btnCasteChocice=ShopResource\\b.bmp ShopResource\\b_a.bmp 500 100 8 8 8\n"
    "SprCasteChoicePanel=3 ShopResource\\p.bmp ShopResource\\p_a.bmp 500 120 8 8 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 500 130 8 8 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 500 140 8 8\n"
    "ImgCasteLabelArray=3 ShopResource\\p.bmp ShopResource\\p_a.bmp 520 100 8 8 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 520 100 8 8 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 520 100 8 8\n"
    "btnCasteChoiceArray=3 ShopResource\\b.bmp ShopResource\\b_a.bmp 500 120 8 8 8 "
    "ShopResource\\b.bmp ShopResource\\nothing.bmp 500 130 8 8 8 "
    "ShopResource\\b.bmp ShopResource\\b_a.bmp 500 140 8 8 8\n"
    "btnRateChocice=ShopResource\\b.bmp ShopResource\\b_a.bmp 600 100 8 8 8\n"
    "ImgRatechoicePanel=ShopResource\\p.bmp ShopResource\\p_a.bmp 600 120 8 8\n"
    "ImgRateMonthLabel=ShopResource\\p.bmp ShopResource\\p_a.bmp 620 100 8 8\n"
    "ImgRateSeasonLabel=ShopResource\\p.bmp ShopResource\\p_a.bmp 620 100 8 8\n"
    "btnRateMonthChoice=ShopResource\\b.bmp ShopResource\\b_a.bmp 600 120 8 8 8\n"
    "btnRateSeasonChoice=ShopResource\\b.bmp ShopResource\\b_a.bmp 600 130 8 8 8\n"
    "lblupgrade=name 0 12 10 10 100 14 255 255 255 0 0 255\n"
    "lblupgrade2=caste 0 12 120 10 100 14 255 255 255 0 0 255\n"
    "lblupgrade3=money 0 12 230 10 100 14 255 255 255 0 0 255\n"
    "lblbosssignupperiod=- 0 12 10 580 100 14 255 255 255 0 0 255\n"
    "lblbossusingperiod=- 0 12 120 580 100 14 255 255 255 0 0 255\n"
    "lblBuyItem=ShopResource\\item.txt - 0 12 250 180 90 14 255 255 0 0 0 255\n"
    "lblHighlight=4 ShopResource\\p.bmp ShopResource\\p_a.bmp 18 149 8 8 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 18 201 8 8 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 18 248 8 8 "
    "ShopResource\\p.bmp ShopResource\\p_a.bmp 18 320 8 8\n"
    "imgconfirm=ShopResource\\p.bmp ShopResource\\p_a.bmp 250 200 8 8\n"
    "btnconfirmyes=ShopResource\\b.bmp ShopResource\\b_a.bmp 290 320 8 8 8\n"
    "btnconfirmno=ShopResource\\b.bmp ShopResource\\b_a.bmp 430 320 8 8 8\n"
    "lblconfirmbuy=- 0 12 270 230 260 60 255 255 255 0 0 255\n"
    "btnbuyok=ShopResource\\b.bmp ShopResource\\b_a.bmp 360 320 8 8 8\n"
    "lblCost=- 0 12 240 480 150 16 255 255 255 0 0 255\n"
    "explain_open=ShopResource\\b.bmp ShopResource\\b_a.bmp 700 540 8 8 8\n"
    "explain_back=ShopResource\\p.bmp ShopResource\\p_a.bmp 0 0 8 8\n"
    "explain_close=ShopResource\\b.bmp ShopResource\\b_a.bmp 760 10 8 8 8\n";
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

// The files of the folder, by their names below ShopResource/.
struct File {
    const char* name;
    std::string bytes;
};
inline std::vector<File> ValidFiles() {
    return {{"dlgshop.ini", kDialogIni},  {"item.txt", kItems},
            {"poolfmt.ini", kPoolFormat}, {"p.bmp", Bmp8(8, 8, 200)},
            {"p_a.bmp", Bmp8(8, 8, 255)}, {"b.bmp", Bmp8(8, 32, 100)},
            {"b_a.bmp", Bmp8(8, 32, 255)}};
}

inline bool Write(const std::string& name, const std::string& bytes) {
    return plat::WriteFileAtomic("ShopResource/" + name, bytes);
}

// Once per process: the scratch folder with a valid set, made the working folder.
inline void Prepare() {
    static bool done = [] {
        char pattern[] = "/tmp/qnvfuzz_shop_XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
        plat::MakeDirectory("ShopResource");
        for (const File& f : ValidFiles())
            if (!Write(f.name, f.bytes)) std::abort();
        SetEngineForm(EngineForm::Shop);
        plat::UseFontBackend(plat::FixedCellFontBackend());
        plat::SetBoxPresenter(std::make_unique<plat::ScriptedBoxPresenter>());
        return true;
    }();
    (void)done;
}

}  // namespace fuzzshop

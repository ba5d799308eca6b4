// The hall's demo table under the X server: four players sit down, and the window shows their
// seat panels with the pack's caste badges and the avatar library's avatars, and the jackpot's
// pool in its corner; the pixels are read back from the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTable.h"
#include "layout.h"
#include "outside/skorvi.h"
#include "plat/dynlib.h"
#include "window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Sent;

// Where the layout puts the seat panels; the caste badge lies along a panel's bottom, the face
// at its corner.
using mkres::Spot;
constexpr const Spot* kPanel = mkres::kSeatPanel;
constexpr int kBadgeY = mkres::kSeatCaste.y;
constexpr Spot kPool = mkres::JackpotLine(4);

class SeatsE2e : public table_e2e::WindowTest {
protected:
    // The code of the layer of kind that the avatar library gives the player.
    std::string AvatarLayer(const char* freeid, const char* kind) {
        auto lib = plat::DynLib::Load((zone_ / "libSkorvi.so").string());
        if (!lib) return {};
        auto setPath = lib->Find<decltype(&SetPath)>("SetPath");
        auto list = lib->Find<decltype(&GetAvatarList)>("GetAvatarList");
        char text[1024] = {};
        if (!setPath || !list || !setPath(zone_.c_str()) || !list(freeid, text, sizeof text, 0))
            return {};
        const std::string words = std::string(" ") + text + " ";
        const std::size_t at = words.find(std::string(" ") + kind);
        return at == std::string::npos ? std::string() : words.substr(at + 1, 6);
    }
};

TEST_F(SeatsE2e, FourSeatPanelsShowTheirPlayers) {
    const Window window = OpenDemoTable(Sent(1, SC_JACKPOT_STAKE, "1234567"));
    ASSERT_NE(window, 0u) << log_;

    // Carol at seat 0 has caste 2, the member at seat 1 caste 3: the inside of their badges
    // (the frame of caste 0 lies over the rims). Carol's avatar shows the card behind her bust
    // left of her hair and head.
    const fs::path resource = zone_ / "vxk40217" / "resource";
    std::vector<Pixel> expected;
    for (auto [seat, caste] : {std::pair{0, 2}, {1, 3}}) {
        const PictureFiles badge = CastePicture(caste);
        const std::vector<Pixel> inside =
            OpaquePixels(resource / "caste.wad", WadReduceName(badge.colour).c_str(),
                         WadReduceName(badge.alpha).c_str(), 4, 4, 172, 20, kPanel[seat].x,
                         kPanel[seat].y + kBadgeY);
        ASSERT_GT(inside.size(), 500u) << caste;
        expected.insert(expected.end(), inside.begin(), inside.end());
    }
    const std::string backdrop = AvatarLayer("1003", "00");
    ASSERT_EQ(backdrop.size(), 6u);
    const std::vector<Pixel> card =
        OpaquePixels(zone_ / "avatar.wad", (backdrop + ".bmp").c_str(),
                     (backdrop + "m.bmp").c_str(), 3, 3, 14, 56, kPanel[0].x, kPanel[0].y);
    ASSERT_GT(card.size(), 400u);
    expected.insert(expected.end(), card.begin(), card.end());
    // The jackpot's pool: the left of its line, above the marquee's band.
    const std::vector<Pixel> pool = OpaquePixels(resource / "jackpotdlg2.wad", "jp_back.bmp",
                                                 "jp_backa.bmp", 2, 2, 36, 19, kPool.x, kPool.y);
    ASSERT_GT(pool.size(), 100u);  // the caption and the rim: the plate lets the felt through
    expected.insert(expected.end(), pool.begin(), pool.end());

    std::string miss;
    EXPECT_EQ(Shown(window, expected, &miss), expected.size()) << miss;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace

#include "pack.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "archives.h"
#include "avatars.h"
#include "picture/wad.h"
#include "plat/files.h"
#include "synth.h"

namespace mkres {
namespace {

namespace fs = std::filesystem;

struct RoomStyle {
    const char* file;   // entry of resource/back.wad
    const char* label;  // CP950
    std::uint32_t felt;
};

// One felt colour per zone; the default background carries the hall's name.
constexpr RoomStyle kRooms[] = {
    {"bg_gamble.bmp", "豪賭區", 0x7A1622},  {"bg_guild.bmp", "公會區", 0x1C3F78},
    {"bg_train.bmp", "特訓區", 0x1F6B66},   {"bg_expert.bmp", "高手區", 0x14603A},
    {"bg_try.bmp", "休閒區", 0x4D7A2A},     {"bg_celebrity.bmp", "名人區", 0x5A2A78},
    {"bg_contest.bmp", "切磋區", 0x203A6A}, {"bg_event.bmp", "OstrelＢＪ館", 0x186E3C},
    {"bg_weal.bmp", "福委區", 0x7A5018},    {"bg_jackpot.bmp", "彩金區", 0x6A1010},
    {"bg_free.bmp", "免費區", 0x3A5A48},    {"bg_superman.bmp", "超人區", 0x123A8A},
};

const Rgb kWood = FromHex(0x3A2416);
const Rgb kShadow = FromHex(0x000000);

float FeltDistance(int x, int y) {
    float dx = (x + 0.5f - kFeltCentre.x) / kFeltRadiusX;
    float dy = (y + 0.5f - kFeltCentre.y) / kFeltRadiusY;
    return std::sqrt(dx * dx + dy * dy);
}

// A green (or red, or blue) felt table seen from above, the dealer at the top.
Canvas RoomBackground(const RoomStyle& room) {
    Canvas c(kScreenW, kScreenH, FromHex(0x000000), 1.0f);
    const Rgb felt = FromHex(room.felt);
    c.Shade([&](int x, int y, Rgb) {
        float d = FeltDistance(x, y);
        if (d <= 1.0f) {
            // Lit from above the middle of the table, with a faint weave.
            float lx = (x - 400) / 520.0f, ly = (y - 250) / 420.0f;
            float light = 1.18f - 0.45f * std::sqrt(lx * lx + ly * ly);
            float grain = 1.0f + 0.035f * Grain(x, y, room.felt);
            return Rgb{felt.r * light * grain, felt.g * light * grain, felt.b * light * grain};
        }
        // The floor around the table: dark wood planks.
        float plank = 0.85f + 0.15f * std::sin((y + 7 * (x / 160)) * 0.05f);
        float grain = 1.0f + 0.08f * Grain(x / 3, y, 7);
        Rgb wood = Mix(FromHex(0x24160E), FromHex(0x140C08), static_cast<float>(y) / kScreenH);
        return Rgb{wood.r * plank * grain, wood.g * plank * grain, wood.b * plank * grain};
    });
    // The padded rail around the felt: dark leather with a soft highlight along its crown.
    const float rx = kFeltRadiusX + kRailWidth, ry = kFeltRadiusY + kRailWidth;
    c.FillRing(kFeltCentre.x, kFeltCentre.y, rx, ry, kRailWidth, kWood);
    c.FillRing(kFeltCentre.x, kFeltCentre.y, rx - kRailWidth * 0.35f, ry - kRailWidth * 0.35f,
               kRailWidth * 0.3f, FromHex(0x6A4630), 0.7f);
    c.FillRing(kFeltCentre.x, kFeltCentre.y, kFeltRadiusX + 2, kFeltRadiusY + 2, 2.5f,
               FromHex(0xB89040), 0.9f);

    // The dealer's chip tray with its stacks.
    const Box& t = kChipTray;
    c.FillRoundRect(t.x, t.y - 10, t.w, t.h + 10, 8, FromHex(0x2A180E));
    c.StrokeRoundRect(t.x, t.y - 10, t.w, t.h + 10, 8, 2, FromHex(0x8A6A3A));
    const int slot = (t.w - 16) / kChipKinds;
    for (int i = 0; i < kChipKinds; ++i) {
        int x = t.x + 8 + i * slot;
        c.FillRoundRect(x + 2, t.y + 4, slot - 4, t.h - 10, 4, FromHex(kChipColours[i]));
        for (int s = 0; s < 5; ++s)  // the edges of the stacked chips
            c.FillRect(x + 3, t.y + 8 + s * 6, slot - 6, 1, kShadow, 0.35f);
    }

    // The shoe the cards leave from, a card at its mouth, and the tray that collected cards
    // go to.
    const Box& shoe = kShoe;
    c.FillRoundRect(shoe.x + 4, shoe.y + 6, shoe.w, shoe.h, 10, kShadow, 0.35f);
    c.FillRoundRect(shoe.x, shoe.y, shoe.w, shoe.h, 10, FromHex(0x2A180E));
    c.StrokeRoundRect(shoe.x, shoe.y, shoe.w, shoe.h, 10, 2, FromHex(0x8A6A3A));
    c.FillRoundRect(shoe.x + 6, shoe.y + 6, shoe.w - 12, shoe.h - 12, 6, FromHex(0x120A06));
    const Canvas inside = Transformed(CardBackPicture(), 1.5708f, 0.7f, 0.7f);
    c.Draw(inside, shoe.x + (shoe.w - inside.Width()) / 2, shoe.y + (shoe.h - inside.Height()) / 2);
    const Canvas mouth = Transformed(CardBackPicture(), -0.5f, 0.6f, 0.6f);
    c.Draw(mouth, kShoeMouth.x - mouth.Width() / 2 - 4, kShoeMouth.y - mouth.Height() / 2 + 2);
    const Box& tray = kDiscardTray;
    c.FillRoundRect(tray.x + 3, tray.y + 4, tray.w, tray.h, 8, kShadow, 0.3f);
    c.FillRoundRect(tray.x, tray.y, tray.w, tray.h, 8, FromHex(0x2A180E), 0.85f);
    c.StrokeRoundRect(tray.x, tray.y, tray.w, tray.h, 8, 2, FromHex(0x8A6A3A));
    for (int k = 0; k < 4; ++k)  // the edges of the cards it holds
        c.FillRect(tray.x + 8, tray.y + tray.h - 12 - 3 * k, tray.w - 16, 2, FromHex(0xB8B8B0),
                   0.8f);

    // The rules printed on the felt.
    c.TextCentred("BLACKJACK PAYS 3 TO 2", 402, kRulesTop + 2, 24, kShadow, 0.5f);
    c.TextCentred("BLACKJACK PAYS 3 TO 2", 400, kRulesTop, 24, kGold);
    c.TextCentred("莊家 17 點以上停牌，16 點以下補牌", 400, kRulesTop + 34, 18, kPaleGold, 0.9f);
    c.TextCentred("INSURANCE PAYS 2 TO 1", 400, kRulesTop + 62, 16, kGold, 0.8f);

    // The betting circles.
    for (const Spot& s : kSeatCircle) {
        c.FillEllipse(s.x, s.y, kSeatCircleRadius, kSeatCircleRadius, FromHex(0xFFFFFF), 0.06f);
        c.FillRing(s.x, s.y, kSeatCircleRadius, kSeatCircleRadius, 3, kGold, 0.95f);
        c.FillRing(s.x, s.y, kSeatCircleRadius - 7, kSeatCircleRadius - 7, 1, kGold, 0.5f);
    }

    // The zone's name in the top right corner of the floor (the bottom corners hold the chat
    // board and the tool bar), smaller when it would not fit its box.
    const Box& name = kRoomName;
    int height = name.h - 2;
    while (height > 12 && c.TextWidth(room.label, height) > name.w - 2)
        --height;
    const int nameX = name.x + name.w - 2 - c.TextWidth(room.label, height);
    c.Text(room.label, nameX + 2, name.y + 2, height, kShadow, 0.7f);
    c.Text(room.label, nameX, name.y, height, kGold);
    return c;
}

bool WriteArchive(const fs::path& path, const PackFiles& files) {
    std::vector<WadSource> entries;
    for (const auto& p : files)
        entries.push_back({p.name, std::span<const std::uint8_t>(p.bytes)});
    if (!WadWriteFile(path.c_str(), entries)) {
        std::fprintf(stderr, "mkres: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    if (!plat::WriteFileAtomic(path.string(), std::string(bytes.begin(), bytes.end()))) {
        std::fprintf(stderr, "mkres: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WritePack(const std::string& gameFolder) {
    const fs::path game = gameFolder;
    std::error_code ec;
    fs::create_directories(game / "resource", ec);
    fs::create_directories(game / "sound", ec);

    PackFiles backgrounds;
    for (const RoomStyle& room : kRooms)
        backgrounds.push_back({room.file, RoomBackground(room).ColourBmp()});
    if (!WriteArchive(game / "resource" / "back.wad", backgrounds)) return false;

    for (const ArchiveMaker& archive : PackArchives()) {
        const PackFiles files = archive.make();
        if (files.empty()) {
            // A widget of the table whose class the generator has no pictures for.
            std::fprintf(stderr, "mkres: nothing to write into %s\n", archive.path.c_str());
            return false;
        }
        if (!WriteArchive(game / archive.path, files)) return false;
    }

    for (const SoundFile& sound : TableSounds())
        if (!WriteFile(game / sound.name, sound.bytes)) return false;
    for (const SoundFile& voice : BankerVoices())
        if (!WriteFile(game / voice.name, voice.bytes)) return false;
    for (const SoundFile& sound : MiracleSounds())
        if (!WriteFile(game / sound.name, sound.bytes)) return false;

    // The avatar library lives in the lobby's folder, above the game folder.
    return WriteAvatarPack((game / "..").lexically_normal().string());
}

}  // namespace mkres

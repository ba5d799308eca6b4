// What the hall tests at the house's table share: the window read back and clicked with the
// mouse, the seat panels' money held against the accounts the house writes, and the first
// member's bet, insurance, tool bar and settings dialog.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layout.h"
#include "lit_mask.h"
#include "plat/clock.h"
#include "plat/font.h"
#include "text_ink.h"
#include "window_test.h"

namespace table_e2e {

using testing_support::Shell;

constexpr int kMemberSeat = 1;  // where the house seats the first member

// An 800x600 copy of the window, 0xRRGGBB a pixel.
struct Capture {
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * 800 + x]; }
};

// The house's table seen through the window: clicks, the action buttons, the seat panels'
// money against the house's accounts, the bet and the insurance offer of the first member, the
// tool bar and the settings dialog.
class HouseWindowTest : public WindowTest {
protected:
    bool Grab(Window w, Capture& out) {
        XImage* image = XGetImage(display_, w, 0, 0, 800, 600, AllPlanes, ZPixmap);
        if (!image) return false;
        auto channel = [](unsigned long v, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1))
                mask >>= 1, ++shift;
            return static_cast<std::uint32_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        out.rgb.resize(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const unsigned long v = XGetPixel(image, x, y);
                out.rgb[static_cast<std::size_t>(y) * 800 + x] =
                    channel(v, image->red_mask) << 16 | channel(v, image->green_mask) << 8 |
                    channel(v, image->blue_mask);
            }
        XDestroyImage(image);
        return true;
    }

    void ClickExit(Window w) {
        const mkres::Box& group = mkres::kExitGroup;
        const mkres::Box& b = mkres::kExitButton;
        Click(w, group.x + b.x + b.w / 2, group.y + b.y + b.h / 2);
    }

    void Click(Window w, int x, int y) {
        ASSERT_TRUE(Shell("xdotool mousemove --window " + std::to_string(w) + " " +
                          std::to_string(x) + " " + std::to_string(y) +
                          " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1"));
    }

    // Where the pixels (placed at the origin) show whole, moved by at most the search box;
    // false when nowhere within timeout_ms (0: at the first look).
    bool Find(Window w, const std::vector<Pixel>& pixels, const mkres::Box& search, mkres::Spot* at,
              std::uint32_t timeout_ms = kHangMs) {
        Capture shot;
        bool grabbed = true;
        const bool found = Within(
            timeout_ms,
            [&] {
                if (!(grabbed = Grab(w, shot))) return true;
                for (int dy = search.y; dy < search.y + search.h; ++dy)
                    for (int dx = search.x; dx < search.x + search.w; ++dx) {
                        bool all = true;
                        for (const Pixel& p : pixels) {
                            const int x = p.x + dx, y = p.y + dy;
                            if (x < 0 || y < 0 || x >= 800 || y >= 600 ||
                                !Near(shot.At(x, y), p.rgb)) {
                                all = false;
                                break;
                            }
                        }
                        if (all) {
                            *at = {dx, dy};
                            return true;
                        }
                    }
                return false;
            },
            150);
        return found && grabbed;
    }

    // An action button's face at the origin, and where in the member's action block it may
    // stand, wherever the number of buttons and the hand's cards put it.
    std::vector<Pixel> ActionFace(const char* button) {
        const fs::path actions = zone_ / "vxk40217" / "resource" / "autoselect.wad";
        const std::string colour = std::string(button) + ".bmp";
        const std::string alpha = std::string(button) + "a.bmp";
        return OpaquePixels(actions, colour.c_str(), alpha.c_str(), 0, 0, mkres::kActionButton.x,
                            mkres::kActionButton.y, 0, 0);
    }
    static mkres::Box ActionArea() {
        const mkres::Spot block = mkres::kActionBlock;
        return {block.x, block.y - 40, mkres::kActionBackW - mkres::kActionButton.x,
                mkres::kActionBackH + 40 - mkres::kActionButton.y};
    }

    // Clicks the member's action button once it stands in its block.
    void ClickAction(Window w, const char* button) {
        const std::vector<Pixel> face = ActionFace(button);
        ASSERT_GT(face.size(), 1000u) << button;
        mkres::Spot at{};
        ASSERT_TRUE(Find(w, face, ActionArea(), &at)) << button;
        Click(w, at.x + mkres::kActionButton.x / 2, at.y + mkres::kActionButton.y / 2);
    }

    // The lit pixels of the seat panel's money line, cut to their bounding box: from the
    // window (the line's yellow), or from the text drawn with the label's font.
    using Mask = testing_support::Mask;

    static Mask TextMask(const std::string& text) {
        // The label's font and its one pixel between characters.
        auto font = plat::CreateFont({"新細明體", 12, 0, 400});
        constexpr int kW = 200, kH = 24;
        std::vector<std::uint16_t> pixels(kW * kH);
        plat::DrawTextLine(*font, text, 2, 2, 1, {pixels.data(), kW, kH, kW}, 0x7FFF);
        std::vector<std::vector<bool>> lit(kH, std::vector<bool>(kW));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                lit[y][x] = pixels[static_cast<std::size_t>(y) * kW + x] != 0;
        return testing_support::CutLit(lit);
    }

    Mask MoneyMask(Window w, int seat) {
        Capture shot;
        if (!Grab(w, shot)) return {};
        const mkres::Spot panel = mkres::kSeatPanel[seat];
        const mkres::Box& box = mkres::kSeatMoney;
        std::vector<std::vector<bool>> lit(box.h, std::vector<bool>(box.w));
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x)
                lit[y][x] = Near(shot.At(panel.x + box.x + x, panel.y + box.y + y), 0xFFFF00);
        return testing_support::CutLit(lit);
    }

    // Whether the seat's panel comes to show this money, as the table writes it.
    bool MoneyShown(Window w, int money, Mask* last, int seat = kMemberSeat) {
        std::string digits = std::to_string(money), text;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
            text += digits[i];
        }
        const Mask wanted = TextMask("$ " + text);
        if (wanted.empty()) return false;
        return Within(
            kHangMs, [&] { return (*last = MoneyMask(w, seat)) == wanted; }, 200);
    }

    // Whether the chat board comes to show text (CP950) in the yellow of the table's notices,
    // broken over its lines as the board breaks them. The board fades two seconds after its
    // last line.
    bool BoardShows(Window w, std::string_view text) {
        const mkres::Box list = {mkres::kChatGroup.x + mkres::kChatList.x,
                                 mkres::kChatGroup.y + mkres::kChatList.y, mkres::kChatList.w,
                                 mkres::kChatList.h};
        constexpr int kBoardFont = 12;
        Capture shot;
        bool grabbed = true;
        const bool shown = Within(
            kHangMs,
            [&] {
                if (!(grabbed = Grab(w, shot))) return true;
                testing_support::Ink ink{
                    list.w, list.h, 0, 0,
                    std::vector<char>(static_cast<std::size_t>(list.w) * list.h)};
                for (int y = 0; y < list.h; ++y)
                    for (int x = 0; x < list.w; ++x)
                        ink.on[static_cast<std::size_t>(y) * list.w + x] =
                            Near(shot.At(list.x + x, list.y + y), 0xFFFF00);
                return testing_support::ShowsBrokenText(ink, text, kBoardFont);
            },
            100);
        return shown && grabbed;
    }

    // The server's lines that have come so far, into log_.
    void DrainServer() { log_ += server_->LinesSoFar(); }

    // The money of each seat's player in the account the house wrote after round r.
    std::map<int, int> Accounts(int r) {
        std::map<int, int> money;
        const std::string head = "ACCOUNT " + std::to_string(r) + " ";
        for (std::size_t at = log_.find(head); at != std::string::npos;
             at = log_.find(head, at + 1)) {
            int freeid = 0, seat = -1, amount = 0;
            if (std::sscanf(log_.c_str() + at + head.size(), "%d %d %d", &freeid, &seat, &amount) ==
                    3 &&
                seat >= 0)
                money[seat] = amount;
        }
        return money;
    }

    // The house on a stacked shoe with these options, the lobby and the table seated at it; the
    // table's window, 0 when any of it fails.
    Window OpenHouse(const char* stackText, std::vector<std::string> options) {
        const fs::path stack = root_ / "stack.txt";
        std::ofstream(stack) << stackText;
        options.insert(options.begin(), {"--house", "--stack", stack.string()});
        if (!StartServer(options)) return 0;
        StartLobby();
        if (!AwaitServer("SEAT 10001 1")) {
            ADD_FAILURE() << log_ << ReadFile(root_ / "trace.txt") << ReadFile(zone_ / "lobby.log");
            return 0;
        }
        return TableWindow();
    }

    // The member's bet for the round the house has opened: the chips clicked once the bet
    // dialog stands still, then OK below the seat; the house takes the bet.
    void Bet(Window w, const std::vector<int>& chips, int amount) {
        AwaitBetDialog(w);
        if (HasFatalFailure()) return;
        PlaceBet(w, chips, amount);
    }

    // The round the house has opened, once its bet dialog stands still (its rim's left edge
    // shows).
    void AwaitBetDialog(Window w) {
        const std::vector<Pixel> rim =
            OpaquePixels(zone_ / "vxk40217" / "resource" / "betdlg.wad", "bet_back.bmp",
                         "bet_backa.bmp", 0, 20, 3, 120, mkres::kBetBase.x, mkres::kBetBase.y);
        ASSERT_GT(rim.size(), 100u);
        ASSERT_TRUE(AwaitServer(Sent(1, SC_BETTING_START))) << log_;
        std::string miss;
        EXPECT_EQ(Shown(w, rim, &miss), rim.size()) << miss;
        plat::SleepMs(300);
    }

    void PlaceBet(Window w, const std::vector<int>& chips, int amount) {
        for (int chip : chips) {
            const mkres::Box& b = mkres::kBetSelect[chip];
            Click(w, mkres::kBetBase.x + b.x + b.w / 2, mkres::kBetBase.y + b.y + b.h / 2);
            plat::SleepMs(500);
        }
        const mkres::Spot okRow = mkres::SeatButtonsPoint(kMemberSeat);
        Click(w, okRow.x + mkres::kBetOk.x + mkres::kBetOk.w / 2,
              okRow.y + mkres::kBetOk.y + mkres::kBetOk.h / 2);
        ASSERT_TRUE(AwaitServer(Accepted(1, CS_BETTING, "0 4 " + std::to_string(amount)))) << log_;
    }

    // The member takes the insurance the house offers, once the offer shows.
    void Insure(Window w) {
        ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION_INSUR, "1 32"))) << log_;
        const mkres::Box& group = mkres::kInsurGroup;
        const mkres::Box& yes = mkres::kInsurYes;
        const std::vector<Pixel> face =
            OpaquePixels(zone_ / "vxk40217" / "resource" / "insurancedlg.wad", "insur_yes.bmp",
                         "insur_yesa.bmp", 0, 0, yes.w, yes.h, group.x + yes.x, group.y + yes.y);
        std::string miss;
        EXPECT_EQ(Shown(w, face, &miss), face.size()) << miss;
        Click(w, group.x + yes.x + yes.w / 2, group.y + yes.y + yes.h / 2);
        ASSERT_TRUE(AwaitServer(Accepted(1, CS_COMMAND_INSUR, "4 1 1"))) << log_;
    }

    static std::string Shape(const Mask& m) {
        std::string s;
        for (const std::string& row : m)
            s += row + "\n";
        return s;
    }

    // A place of the tool bar (0 auto-play, 1 reserve) shows this button's face (frame 0
    // normal, 3 disabled).
    std::vector<Pixel> ToolFace(const char* file, int frame, int place = 0) {
        const mkres::Box b = mkres::ToolButton(place);
        const std::string colour = std::string(file) + ".bmp";
        const std::string alpha = std::string(file) + "a.bmp";
        return OpaquePixels(zone_ / "vxk40217" / "resource" / "function.wad", colour.c_str(),
                            alpha.c_str(), 0, frame * b.h, b.w, (frame + 1) * b.h,
                            mkres::kToolGroup.x + b.x, mkres::kToolGroup.y + b.y - frame * b.h);
    }

    // Where the settings dialog's marker stands on a spot of an item.
    static mkres::Box SettingSpot(int item, int spot) {
        return {mkres::kSettingOnX + spot * mkres::kSettingOffStep,
                mkres::kSettingRowTop + item * mkres::kSettingRowStep, mkres::kSettingMarker.x,
                mkres::kSettingMarker.y};
    }

    // The settings dialog's marker on the given spot of an item: the second of its four frames,
    // which is the one an item draws.
    std::vector<Pixel> SettingMarker(int item, int spot) {
        const mkres::Box b = SettingSpot(item, spot);
        return OpaquePixels(zone_ / "vxk40217" / "resource" / "settingdlg.wad",
                            "setting_marker.bmp", "setting_markera.bmp", 0, b.h, b.w, 2 * b.h,
                            mkres::kSettingGroup.x + b.x, mkres::kSettingGroup.y + b.y - b.h);
    }

    // 代打 on the tool bar; the auto-play dialog's START face, placed where it shows.
    std::vector<Pixel> OpenAutoPlay(Window w) {
        const mkres::Box open = mkres::ToolButton(0);
        Click(w, mkres::kToolGroup.x + open.x + open.w / 2,
              mkres::kToolGroup.y + open.y + open.h / 2);
        const mkres::Box& start = mkres::kPinchStart;
        return OpaquePixels(zone_ / "vxk40217" / "resource" / "pinchdlg.wad", "pinch_start.bmp",
                            "pinch_starta.bmp", 0, 0, start.w, start.h, start.x, start.y);
    }
};

}  // namespace table_e2e

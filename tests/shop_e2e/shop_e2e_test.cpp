// The member shop as the member meets it: the stand-in lobby starts QNVClient in a window of the
// X server, the shop-server stand-in answers on 127.0.0.1, and the test clicks with xdotool and
// reads the window back.
//
// The window's main state (the caste table just arrived) is compared with a golden picture, kept
// as one hash per row in golden/shop_main.txt; QNV_BLESS=1 writes it again. A picture that
// differs is left beside the test's build folder as shop_main_actual.bmp. The numbers a member
// reads (the cost of a choice, the money) are read back from the window's pixels, glyph by glyph
// against the digits drawn with the shop's font.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "FrameIcon.h"
#include "bounded_wait.h"
#include "child_process.h"
#include "lit_mask.h"
#include "picture/bmp.h"
#include "plat/clock.h"
#include "plat/codec.h"
#include "plat/files.h"
#include "plat/font.h"
#include "program_logs.h"
#include "runtime_tree.h"
#include "shoplayout.h"
#include "started_process.h"

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include "window_hints.h"

namespace {

namespace fs = std::filesystem;
namespace layout = mkres::shop;
using testing_support::ChildProcess;
using testing_support::kHangMs;
using testing_support::Shell;
using testing_support::TempFolder;
using testing_support::Within;

// The member the lobby announces, and the login the shop must send for them.
constexpr const char* kLogin = "101 member01 secret 10001 玩家一";

std::string ReadFile(const fs::path& p) {
    return plat::ReadWholeFile(p.string()).value_or(std::string());
}

class ShopE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        root_ = temp_.path();
        zone_ = root_ / "zone";
        fs::create_directories(zone_);
        fs::copy(fs::path(QNV_ZONE) / "lobby", zone_ / "lobby");
        testing_support::CopyRuntimeTree(fs::path(QNV_ZONE) / "QNVClient", zone_ / "QNVClient");
        fs::create_directories(root_ / "link");
        fs::permissions(root_ / "link", fs::perms::owner_all);
        setenv("QNV_LINK_DIR", (root_ / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QNV_TRACE", "1", 1);
        setenv("QNV_BOX_LOG", (root_ / "boxes.log").c_str(), 1);
        logs_.AddFile("shop trace", root_ / "trace.txt", 200);
        logs_.AddText(
            "shop server", [this] { return server_ ? server_->Output() : std::string(); }, 100);
        logs_.AddText(
            "lobby output", [this] { return lobby_ ? lobby_->Output() : std::string(); }, 60);
        logs_.AddFile("lobby log", zone_ / "lobby.log", 40);
        logs_.AddFile("box log", root_ / "boxes.log", 20);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (HasFailure()) logs_.Show();
        // A shop that a failed test left running ends, then its lobby.
        if (lobby_) {
            if (auto shop = testing_support::StartedProcess::ChildOf(
                    lobby_->pid(), testing_support::StartedPid(ReadFile(zone_ / "lobby.log")),
                    zone_ / "QNVClient" / "QNVClient");
                shop && shop->Running())
                shop->Signal(SIGKILL);
            lobby_->Kill();
        }
        if (display_) XCloseDisplay(display_);
    }

    // The shop-server stand-in for a member of caste 1 with 10 days and the given money.
    void StartServer(int money) {
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", SHOPSERVER, "--port", "0", "--link-constant-file",
            LINK_CONSTANT_FILE, "--control-encoding", "cp950", "--caste", "1", "--days", "10",
            "--money", std::to_string(money), "--expect-login", kLogin});
        auto port = server_->ReadLine(kHangMs);
        ASSERT_TRUE(port && port->rfind("port ", 0) == 0);
        port_ = port->substr(5);
    }
    // The lobby, starting the shop; the shop's trace and the lobby's go to one file, the
    // shop's network log to the lobby's standard output (they share it).
    void StartLobby() {
        std::ofstream(zone_ / "lobby.ini", std::ios::binary)
            << "[Lobby]\nShop=QNVClient/QNVClient\nStart=shop\nExitWithProgram=1\nLog=lobby.log\n"
               "[Shop]\nServerAddress=127.0.0.1\nServerPort="
            << port_
            << "\nRoomName=R1\nId=member01\nNumber=10001\nNickName=玩家一\nPassWord=secret\n";
        lobby_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec ./lobby 2>\"$0\"",
                                     (root_ / "trace.txt").string()},
            zone_.string());
        auto ready = lobby_->ReadLine(kHangMs);
        ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0) << Trace();
    }
    // Server events until one starts with prefix; "" when none came.
    std::string ServerEvent(const std::string& prefix) {
        while (auto line = server_->ReadLine(kHangMs)) {
            seen_ += *line + "\n";
            if (line->rfind(prefix, 0) == 0) return *line;
        }
        return {};
    }
    std::string Trace() const { return ReadFile(root_ / "trace.txt"); }
    // The trace holds the shop's message text (traces are UTF-8).
    bool Shows(const char* cp950) {
        const std::string text = "shop: message \"" + plat::Cp950ToUtf8(cp950) + "\"";
        return Within(kHangMs, [&] { return Trace().find(text) != std::string::npos; });
    }
    void FindWindow() {
        std::string found;
        ASSERT_TRUE(Shell("timeout " + std::to_string(kHangMs / 1000) +
                              " xdotool search --sync --onlyvisible --name 21rada",
                          &found));
        window_ = std::stoul(found);
        // The pointer away from every control: nothing hovered, no tool tip.
        Move(790, 590);
    }
    void Move(int x, int y) {
        ASSERT_TRUE(Shell("xdotool mousemove --window " + std::to_string(window_) + " " +
                          std::to_string(x) + " " + std::to_string(y)));
    }
    void Click(const layout::Box& b) {
        Move(b.CentreX(), b.CentreY());
        plat::SleepMs(100);
        ASSERT_TRUE(Shell("xdotool click 1"));
        plat::SleepMs(150);
    }
    // The window's 800 x 600 pixels, each as its 5-5-5 value.
    std::vector<std::uint16_t> ReadBack() {
        std::vector<std::uint16_t> pixels;
        XImage* image = XGetImage(display_, window_, 0, 0, 800, 600, AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.resize(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                pixels[static_cast<std::size_t>(y) * 800 + x] =
                    static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
            }
        XDestroyImage(image);
        return pixels;
    }

    TempFolder temp_;
    fs::path root_, zone_;
    std::string port_;
    std::string seen_;
    std::unique_ptr<ChildProcess> server_, lobby_;
    // The shop's trace (with the lobby's standard error), the server's lines, the lobby's output
    // (the shop's network log) and log, the box log.
    testing_support::ProgramLogs logs_;
    Display* display_ = nullptr;
    Window window_ = 0;
};

// The shop's texts: the layout's text colour (246, 234, 206) as a 5-5-5 value, and the face of
// its text boxes.
constexpr std::uint16_t kTextColour = (246 >> 3) << 10 | (234 >> 3) << 5 | (206 >> 3);
constexpr const char* kFace = "新細明體";
// The cost text up to where the credit text begins on the same line.
constexpr mkres::shop::Box kCostShown = {mkres::shop::kCost.x, mkres::shop::kCost.y,
                                         mkres::shop::kCostCredit.x - mkres::shop::kCost.x,
                                         mkres::shop::kCost.h};

using testing_support::CutLit;
using testing_support::Mask;

// The glyphs of a text line, left to right: runs of columns with lit pixels.
std::vector<Mask> Glyphs(const std::vector<std::vector<bool>>& lit) {
    std::vector<Mask> glyphs;
    const int w = lit.empty() ? 0 : static_cast<int>(lit[0].size());
    auto column = [&](int x) {
        for (const auto& row : lit)
            if (row[x]) return true;
        return false;
    };
    for (int x = 0; x < w;) {
        if (!column(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < w && column(end))
            ++end;
        glyphs.push_back(CutLit(lit, x, end));
        x = end;
    }
    return glyphs;
}

// The text of digits (and a minus) a text box of the window shows in the shop's text colour;
// an unknown glyph reads as '?'.
std::string ReadNumber(const std::vector<std::uint16_t>& pixels, const mkres::shop::Box& box,
                       int font_height) {
    static std::map<int, std::vector<std::pair<char, Mask>>> digits;
    auto& known = digits[font_height];
    if (known.empty()) {
        auto font = plat::CreateFont({kFace, font_height, 0, 400});
        for (char c : std::string("0123456789-")) {
            constexpr int kW = 40, kH = 40;
            std::vector<std::uint16_t> cell(kW * kH);
            plat::DrawTextLine(*font, std::string(1, c), 4, 4, 0, {cell.data(), kW, kH, kW},
                               0x7FFF);
            std::vector<std::vector<bool>> lit(kH, std::vector<bool>(kW));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    lit[y][x] = cell[static_cast<std::size_t>(y) * kW + x] != 0;
            known.emplace_back(c, CutLit(lit, 0, kW));
        }
    }
    std::vector<std::vector<bool>> lit(box.h, std::vector<bool>(box.w));
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x)
            lit[y][x] =
                pixels[static_cast<std::size_t>(box.y + y) * 800 + box.x + x] == kTextColour;
    std::string text;
    for (const Mask& glyph : Glyphs(lit)) {
        char c = '?';
        for (const auto& [digit, mask] : known)
            if (mask == glyph) c = digit;
        text += c;
    }
    return text;
}

// The lit pixels of a text box of the window (in the shop's text colour) and the lines of text
// drawn one under the other with the shop's face, each cut to its bounding box: equal when the
// box shows those lines.
Mask ShownText(const std::vector<std::uint16_t>& pixels, const mkres::shop::Box& box) {
    std::vector<std::vector<bool>> lit(box.h, std::vector<bool>(box.w));
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x)
            lit[y][x] =
                pixels[static_cast<std::size_t>(box.y + y) * 800 + box.x + x] == kTextColour;
    return CutLit(lit, 0, box.w);
}
Mask DrawnLines(const std::vector<std::string>& lines, const mkres::shop::Box& box,
                int font_height) {
    auto font = plat::CreateFont({kFace, font_height, 0, 400});
    std::vector<std::uint16_t> cell(static_cast<std::size_t>(box.w) * box.h);
    for (std::size_t i = 0; i < lines.size(); ++i)
        plat::DrawTextLine(*font, lines[i], 0, static_cast<int>(i) * font->CellHeight(), 0,
                           {cell.data(), box.w, box.h, box.w}, 0x7FFF);
    std::vector<std::vector<bool>> lit(box.h, std::vector<bool>(box.w));
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x)
            lit[y][x] = cell[static_cast<std::size_t>(y) * box.w + x] != 0;
    return CutLit(lit, 0, box.w);
}

// One FNV-1a hash per row, as text lines.
std::string RowHashes(const std::vector<std::uint16_t>& pixels) {
    std::string out;
    for (int y = 0; y < 600; ++y) {
        std::uint64_t h = 1469598103934665603ULL;
        for (int x = 0; x < 800; ++x) {
            const std::uint16_t p = pixels[static_cast<std::size_t>(y) * 800 + x];
            for (std::uint8_t byte :
                 {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8)})
                h = (h ^ byte) * 1099511628211ULL;
        }
        char line[24];
        std::snprintf(line, sizeof line, "%016llx\n", static_cast<unsigned long long>(h));
        out += line;
    }
    return out;
}

void WriteBmp(const fs::path& path, const std::vector<std::uint16_t>& pixels) {
    std::vector<std::uint32_t> rgb(pixels.size());
    auto widen = [](unsigned c5) { return (c5 << 3) | (c5 >> 2); };
    for (std::size_t i = 0; i < pixels.size(); ++i)
        rgb[i] = widen((pixels[i] >> 10) & 31) << 16 | widen((pixels[i] >> 5) & 31) << 8 |
                 widen(pixels[i] & 31);
    const std::vector<std::uint8_t> bmp = BmpEncode24(800, 600, rgb.data());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
}

TEST_F(ShopE2e, LoginTableGoldenPurchaseRefusalNoticeAndKickOut) {
    StartServer(5000);
    StartLobby();
    // The login as the server received it: exactly the member's login and its NUL.
    EXPECT_EQ(ServerEvent("login "), "login matches") << seen_;
    FindWindow();
    ASSERT_TRUE(Within(kHangMs, [&] {
        return Trace().find("server message 109") != std::string::npos;
    })) << Trace();
    // A window of the frame's own size that can be neither resized nor maximised, with the
    // frame's icon.
    EXPECT_TRUE(testing_support::FixedSize(display_, window_, 800, 600));
    int iconWidth = 0;
    const std::vector<std::uint32_t> icon =
        testing_support::WindowIcon(display_, window_, &iconWidth);
    EXPECT_EQ(iconWidth, kFrameIconSize);
    EXPECT_TRUE(icon == FrameIcon());

    // The main state against the golden picture.
    const fs::path golden = fs::path(GOLDEN_DIR) / "shop_main.txt";
    std::vector<std::uint16_t> shown;
    std::string hashes;
    if (std::getenv("QNV_BLESS")) {
        plat::SleepMs(1000);
        shown = ReadBack();
        std::ofstream(golden) << RowHashes(shown);
    }
    const std::string want = ReadFile(golden);
    ASSERT_FALSE(want.empty()) << golden << " is missing; run with QNV_BLESS=1 to write it";
    // The window comes to show it.
    Within(kHangMs, [&] {
        shown = ReadBack();
        hashes = RowHashes(shown);
        return hashes == want;
    });
    if (hashes != want) {
        WriteBmp(fs::path(ACTUAL_DIR) / "shop_main_actual.bmp", shown);
        int differing = 0, first = -1;
        std::istringstream a(hashes), b(want);
        std::string la, lb;
        for (int row = 0; std::getline(a, la) && std::getline(b, lb); ++row)
            if (la != lb) {
                ++differing;
                if (first < 0) first = row;
            }
        ADD_FAILURE() << differing << " rows differ from the golden picture, the first row "
                      << first << "; see " << ACTUAL_DIR
                      << "/shop_main_actual.bmp (QNV_BLESS=1 if meant)";
    }
    // The member's money, and the cost of renewing caste 1 by the month, as the window shows
    // them.
    EXPECT_EQ(ReadNumber(shown, layout::kSummary[2], layout::kSummaryFont), "5000");
    EXPECT_EQ(ReadNumber(shown, kCostShown, layout::kCostFont), "1000");

    // The pointer resting on the leave button brings its tool tip below it, and leaving the
    // button takes the tip away again.
    const std::uint16_t tipBack = (255 >> 3) << 10 | (255 >> 3) << 5 | (225 >> 3);
    auto tipPixels = [&] {
        const std::vector<std::uint16_t> p = ReadBack();
        int n = 0;
        for (int y = layout::kLeave.y + layout::kLeave.h; y < 100; ++y)
            for (int x = 600; x < 800; ++x)
                n += p[static_cast<std::size_t>(y) * 800 + x] == tipBack;
        return n;
    };
    ASSERT_EQ(tipPixels(), 0);
    Move(layout::kLeave.CentreX(), layout::kLeave.CentreY());
    EXPECT_TRUE(Within(kHangMs, [&] { return tipPixels() > 100; }));
    Move(790, 590);
    EXPECT_TRUE(Within(kHangMs, [&] { return tipPixels() == 0; }));
    EXPECT_TRUE(Within(kHangMs, [&] { return RowHashes(ReadBack()) == want; }));

    // A purchase the member's money does not cover: caste 3 for a season.
    Click(layout::kCasteChoice);
    Click(layout::kCasteButton[2]);
    Click(layout::kPeriodChoice);
    Click(layout::kSeasonButton);
    Click(layout::kBuy);
    ASSERT_TRUE(Shows("您確定要購買了嗎?")) << Trace();
    Click(layout::kConfirmYes);
    EXPECT_EQ(ServerEvent("buy "), "buy 3 1") << seen_;
    EXPECT_EQ(ServerEvent("refused "), "refused 118") << seen_;
    EXPECT_TRUE(Shows("您的錢不夠租你要的職位 ")) << Trace();
    Click(layout::kMessageOk);

    // Caste 2 for a month, quoted in the window: 3000 at 80%, less the credit of the 10 days
    // left of caste 1 (1000 * 10 / 31).
    Click(layout::kCasteChoice);
    Click(layout::kCasteButton[1]);
    Click(layout::kPeriodChoice);
    Click(layout::kMonthButton);
    std::string quote;
    Within(kHangMs, [&] {
        quote = ReadNumber(ReadBack(), kCostShown, layout::kCostFont);
        return quote == "2078";
    });
    ASSERT_EQ(quote, "2078");
    // Bought: the server charges the quote, the answer names the new caste, and the money the
    // window shows is what the quote left.
    const std::string left = std::to_string(5000 - std::stoi(quote));
    Click(layout::kBuy);
    Click(layout::kConfirmYes);
    EXPECT_EQ(ServerEvent("buy "), "buy 2 0") << seen_;
    EXPECT_EQ(ServerEvent("bought "), "bought 2 money " + left) << seen_;
    EXPECT_TRUE(Shows("職位已購買，您目前的新職位是 銀卡會員 ")) << Trace();
    // The box breaks its line before the caste name, never inside it.
    const Mask bought = DrawnLines({"職位已購買，您目前的新職位是 ", "銀卡會員 "},
                                   layout::kConfirmText, layout::kConfirmFont);
    EXPECT_TRUE(
        Within(kHangMs, [&] { return ShownText(ReadBack(), layout::kConfirmText) == bought; }));
    std::string money;
    EXPECT_TRUE(Within(kHangMs, [&] {
        money = ReadNumber(ReadBack(), layout::kSummary[2], layout::kSummaryFont);
        return money == left;
    })) << money;
    Click(layout::kMessageOk);

    // A notice shows and locks; a kick-out shows; its OK ends the shop, and the lobby with it.
    server_->WriteLine("notice 1 伺服器維修中");
    EXPECT_TRUE(Shows("伺服器維修中")) << Trace();
    server_->WriteLine("kick 玩家一");
    EXPECT_TRUE(Shows("玩家一 被後來玩家踢出\n請重新登入")) << Trace();
    Click(layout::kMessageOk);
    auto ended = lobby_->Wait(kHangMs);
    ASSERT_TRUE(ended.has_value()) << Trace();
    EXPECT_NE(ReadFile(zone_ / "lobby.log").find("ended pid="), std::string::npos);
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

TEST_F(ShopE2e, AServerCloseNeitherFloodsNorHangs) {
    StartServer(100000);
    StartLobby();
    EXPECT_EQ(ServerEvent("login "), "login matches") << seen_;
    FindWindow();
    ASSERT_TRUE(
        Within(kHangMs, [&] { return Trace().find("server message 109") != std::string::npos; }));
    server_->WriteLine("close");
    EXPECT_EQ(ServerEvent("closed"), "closed");
    // The loss is told once it is seen, and not again through two seconds of idle passes.
    std::string out;
    while (out.find("Aborted connection!") == std::string::npos) {
        auto line = lobby_->ReadLine(kHangMs);
        if (!line) break;
        out += *line + "\n";
    }
    plat::SleepMs(2000);
    out += lobby_->LinesSoFar();
    std::size_t count = 0;
    for (std::size_t at = 0; (at = out.find("Aborted connection!", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 1u) << out;
    EXPECT_LT(out.size(), 4000u) << out;

    // The shop still answers: a second start hands over to it, then the leave button ends it.
    ChildProcess second({(zone_ / "QNVClient" / "QNVClient").string()});
    auto status = second.Wait(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(Within(
        kHangMs, [&] { return Trace().find("a second start hands over") != std::string::npos; }));
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), plat::Cp950ToUtf8("QNVClient\t您已開啟21rada。\t1\n"));
    Click(layout::kLeave);
    ASSERT_TRUE(lobby_->Wait(kHangMs).has_value()) << Trace();
}

}  // namespace

// What the widget fuzz targets share: the pack's widget pictures and scripts loose in a scratch
// folder, the widget a first byte chooses (one slot a widget of the widget table), and each
// widget's drive: built from its script, a widget that builds is stepped, shown and drawn; one
// that does not build is left. The first byte's other bits turn the knobs of the drive.
#pragma once
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AutoSelect.h"
#include "BankerDlg.h"
#include "BetDlg.h"
#include "ChatInfoDlg.h"
#include "ChipDlg.h"
#include "CurrentSeatCtrl.h"
#include "DealCtrl2.h"
#include "EffectCtrl.h"
#include "EmoDlg.h"
#include "EmotionCtrl.h"
#include "ExitDlg.h"
#include "ExplainDlg.h"
#include "Function.h"
#include "InfoDialog.h"
#include "InsuranceDlg.h"
#include "JPDlg2.h"
#include "LoadingCtrl.h"
#include "MiracleCtrl.h"
#include "MiracleDlg.h"
#include "PhraseCtrl.h"
#include "PinchDlg.h"
#include "SeatCards.h"
#include "ShuffleCtrl.h"
#include "SystemDlg.h"
#include "SystemSetting.h"
#include "TableHost.h"
#include "TableState.h"
#include "TimeInfoDlg.h"
#include "WidgetTable.h"
#include "archives.h"
#include "in_folder.h"
#include "picture/text.h"
#include "plat/files.h"
#include "ui/image.h"
#include "ui/screen.h"

namespace widget_fuzz {

namespace fs = std::filesystem;

struct Host : TableHost {
    int TableMinBet() const override { return minBet; }
    int TableMaxBet() const override { return 5000; }
    PinchSetting& AutoPlaySetting() override { return pinch; }
    int minBet = 0;
    PinchSetting pinch;
};

// Scratch files need no durability: a plain write, without the sync of an atomic save (which
// would make each input wait for the disk).
inline void WriteScratch(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where scratch folders go: memory (/dev/shm) where the machine has it, so that an input never
// waits on the disk (a busy disk held one open here for 30 s), else the temporary folder.
inline fs::path ScratchRoot() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// A scratch folder holding every file of the pack's archives loose, removed at the end.
struct Scratch {
    Scratch() : dir(ScratchRoot() / ("qnvfuzz_widgets_" + std::to_string(getpid()))) {
        fs::create_directories(dir / "resource");
        std::map<std::string, std::vector<std::uint8_t>> written;
        for (const mkres::ArchiveMaker& archive : mkres::PackArchives())
            for (const mkres::PackFile& f : archive.make()) {
                // Loose, two archives' files of one name would stand for each other.
                const auto [at, added] = written.emplace(f.name, f.bytes);
                if (!added && at->second != f.bytes) {
                    std::fprintf(stderr, "widget fuzz: two files %s in the pack\n", f.name.c_str());
                    std::abort();
                }
                WriteScratch(dir / "resource" / f.name,
                             std::string_view(reinterpret_cast<const char*>(f.bytes.data()),
                                              f.bytes.size()));
            }
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// Made once, before the first input, so drawing the pack never counts against an input's time.
inline const Scratch& TheScratch() {
    static const Scratch scratch;
    return scratch;
}

// The widget a first byte chooses: one slot a widget of the widget table, by the byte's
// remainder by their count.
inline const WidgetInfo& ChoiceOf(std::uint8_t knobs) {
    const std::span<const WidgetInfo> widgets = Widgets();
    return widgets[knobs % widgets.size()];
}

// The script a widget is built from, under a name of the fuzzer's own: the pack's scripts stay
// as drawn, for the widgets that read them beside the fuzzed one (the deal's rows).
inline std::string FuzzScript(const WidgetInfo& widget) {
    return "resource/fuzz_" + mkres::PlaceOf(widget.script).entry;
}

// The pack's own script of a widget, loose in the scratch folder.
inline std::string PackScript(const WidgetInfo& widget) {
    return mkres::PlaceOf(widget.script).loose;
}

// Writes the script the chosen widget is built from.
inline void WriteScript(const WidgetInfo& widget, std::string_view text) {
    WriteScratch(TheScratch().dir / FuzzScript(widget), text);
}

// An avatar library that has every layer: a small square, or a strip of two frames with a
// script for a variant other than 0, placed by the code's digits.
class AnyAvatar : public AvatarLibrary {
public:
    bool GetAvatarOrigBmp(int code, int, PicBitmap& bitmap, Point& position) override {
        return Layer(code, 1, bitmap, position);
    }
    bool GetAvatarOrigBmpSet(int code, int, PicBitmap& bitmap, Point& position,
                             int& frameCount) override {
        frameCount = code % 3;  // 0: no strip
        return Layer(code, frameCount, bitmap, position);
    }
    void GetAvatarScript(int code, char* buffer, int size) override {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", code % 2 ? "0,50,1,9000," : "");
    }

private:
    static bool Layer(int code, int frames, PicBitmap& bitmap, Point& position) {
        const int w = 6 * (frames > 0 ? frames : 1), h = 5;
        bitmap = PicBitmap{w, h,
                           std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h,
                                                      static_cast<std::uint32_t>(code))};
        position = Point{70 + code % 40, code % 97 - 10};
        return true;
    }
};

// A text from another player: long, with two-byte characters and a lone lead byte at its end.
inline std::string OutsideText(std::uint8_t knobs) {
    std::string text(static_cast<std::size_t>(knobs) * 9, 'w');
    for (int i = 0; i < knobs; ++i)
        text += "\xA7\x41";
    return text + "\xA4";
}

inline void Drive(BankerDlg& b, std::uint8_t knobs) {
    b.SetDealerSet(knobs % 4);
    b.SetState(knobs % 14, knobs);
    b.StartCountdown(knobs % 3);
    for (std::uint32_t now = 0; now < 800; now += 80)
        b.AnimaSlide(now);
    b.TickCountdown();
    b.GetSoundName(knobs % 50);
    b.GetPointSoundName(knobs % 25);
    b.SetState(12, 0);
    b.AnimaSlide(900);
}

inline void Drive(BetDlg& b, std::uint8_t knobs) {
    b.SetSeat(knobs % 6 - 1);
    b.ShowSelect();
    b.StartChipFly(knobs % 4, 0);
    std::int32_t landed[3] = {-1, -1, -1};
    for (std::uint32_t now = 50; now < 500; now += 50)
        b.AnimaChipFly(now, landed);
}

inline void Drive(ChipDlg& c, std::uint8_t knobs) {
    const int seat = knobs % 5 - 1, group = knobs % 3;
    c.SetMoney(seat, group, knobs * 37);
    c.SetBankerMoney(seat, group, knobs * 111);
    c.SetInsurMoney(seat, 0, knobs * 3);
    c.RefreshChip(seat);
    c.RefreshBankerChip(seat, group);
    c.RefreshInsurChip(seat);
    c.SetAnimaBetting(seat, knobs * 7, 10);
    c.SetAnimaChip_P2I(seat, knobs, 9);
    c.SetAnimaChip_P2B(seat, group, 0, 12);
    c.SetAnimaChip_B2P(seat, group, knobs * 13, 3);
    c.SetAnimaChip_O2D(seat, group, 0, 13);
    for (std::uint32_t now = 0; now < 4000; now += 90) {
        c.AnimaBetting(now);
        c.AnimaChip_P2I(now);
        c.AnimaChip_P2B(now);
        c.AnimaChip_B2P(now);
        c.AnimaChip_O2D(now);
    }
    c.SetAnimaChip_I2P(seat, knobs, 11);
    for (std::uint32_t now = 4000; now < 7000; now += 90)
        c.AnimaChip_I2P(now);
}

inline void Drive(Function& f, std::uint8_t knobs) {
    f.ShowReserveCancel();
    f.EnableReserve();
    f.ShowReserve();
    f.DisableReserve();
    f.EnableToolButtons(knobs & 1, knobs & 2);
    f.SetAutoPlayOnButton(true, true);
    f.SetAutoPlayCount(knobs * 100003);
    f.ShowAutoPlayCount(true);
    f.GetButton(knobs % 10 - 1);
}

inline void Drive(ChatInfoDlg& c, std::uint8_t knobs) {
    // Enough lines to scroll the pack's board; every line draws the board's rows again, whole,
    // so the lines are kept shorter than the bubbles' texts.
    if (LineList* list = c.List())
        for (int i = 0; i < knobs % 12; ++i)
            list->AddLine(OutsideText(knobs % 24).c_str(), 0xe1e1e1, -1);
    for (int i = 0; i < knobs % 7; ++i)
        c.ScrollDown();
    c.ScrollUp();
    c.OnCtrlEvent(IDC_CHAT_DOWN, knobs % 10);
    if (EditBox* edit = c.Edit())
        for (int i = 0; i < 80; ++i)
            edit->OnChar(i % 3 ? knobs : 0xA741, 0);
    c.OnNewLine(0);
    for (std::uint32_t now = 0; now < 4000; now += 80)
        c.AnimaFade(now);
    c.ClearInput();
}

inline void Drive(EmotionCtrl& e, std::uint8_t knobs) {
    const std::string text = OutsideText(knobs);
    e.SetEmotionText(knobs % 16 - 1, text.c_str());
    e.Show(knobs % 6 - 1, knobs % 16 - 1, knobs & 1 ? text.c_str() : nullptr);
    e.SetBusy(knobs % 6 - 1);
    for (std::uint32_t now = 0; now < 3000; now += 200)
        e.Tick(now);
}

inline void Drive(PhraseCtrl& p, std::uint8_t knobs) {
    p.SetBubbleText(knobs % 6 - 1, OutsideText(knobs).c_str());
    p.ShowBubble(knobs % 6 - 1, knobs % 3);
    for (std::uint32_t now = 0; now < 3000; now += 160)
        p.Tick(now);
}

inline void Drive(EffectCtrl& e, std::uint8_t knobs) {
    const int seat = knobs % 6 - 1;
    e.SetPinch(seat);
    e.SetReserve(seat, knobs * 1000 - 5000);
    e.ShowReserveTime(seat, knobs * 300);
    e.TickReserveCountdown(seat);
    for (std::uint32_t now = 0; now < 3000; now += 160)
        e.Tick(now);
    e.ClearPause(seat);
    e.ClearReserve(seat);
    e.SoundName(knobs % 9, knobs % 70);
}

inline void Drive(MiracleCtrl& m, std::uint8_t knobs) {
    m.Show(knobs % 6 - 1, knobs % 9 - 1);
    m.SetBusy(knobs % 6 - 1);
    m.GetSoundName(knobs % 9 - 1);
    for (std::uint32_t now = 0; now < 3000; now += 160)
        m.Tick(now);
}

inline void Drive(MiracleDlg& m, std::uint8_t) {
    m.Reset();
}

inline void Drive(InfoDialog& panel, std::uint8_t knobs) {
    static AnyAvatar avatars;
    panel.SetAvatarLibrary(&avatars);
    panel.SetName(knobs % 2 ? "Carol" : "");
    // From the lowest int to the highest, by the knobs.
    panel.SetMoney(static_cast<int>(knobs * 16843009u - 2147483647u), knobs);
    panel.SetCaste(knobs % 7 - 1);
    panel.SetAvatar("010000 020001 620000 900000 950002 630001 0100 ab1234 020001 9999991");
    for (std::uint32_t now = 0; now < 20000; now += 997)
        panel.m_pAvatarCtrl->Tick(now);
    panel.ShowInfo();
    panel.SetInfoAlpha(knobs);
    panel.HideInfo();
    panel.SetJoinActive(knobs % 2);
    panel.ResetFace();
    panel.SetAvatar(nullptr);
    panel.Clean();
}

inline void Drive(JPDlg2& jp, std::uint8_t knobs) {
    const int seat = knobs % 6 - 1;
    jp.SetAmount(seat, knobs * 1000);
    jp.SetPool(knobs * 7777);
    jp.ShowPool();
    jp.ShowSeatLine(seat);
    jp.StartRoll(seat, 0);
    jp.ResetMarquee(knobs % 2 ? "JACKPOT" : "");
    jp.DrawDigits(knobs % 7 - 1, knobs * 99);
    for (std::uint32_t now = 0; now < 8000; now += 40) {
        jp.AnimaStep(now);
        jp.AnimaPool(now);
        jp.AnimaMarquee(now);
    }
    jp.HideSeatLines();
}

inline void Drive(AutoSelect& a, std::uint8_t knobs) {
    a.SetCanDoFlag(static_cast<int>(knobs * 0x01010101u), knobs % 7 - 2, knobs * 50 - 3000,
                   knobs * 20, knobs % 9 - 2);
    a.DisableAll();
    a.SetCanDoFlag(31, knobs % 4, 1000, 10, 5);
    a.HideAll();
}

inline void Drive(InsuranceDlg& d, std::uint8_t knobs) {
    d.ShowDoMode(knobs, 0, 0);
    d.ShowDoMode(0x40, 0, 0);
}

inline void Drive(TimeInfoDlg& t, std::uint8_t knobs) {
    t.Start(knobs * 300);
    t.SetLimit(knobs * 1000, -knobs);
    t.StartLimitIn(0);
    for (std::uint32_t now = 0; now < 400; now += 40)
        t.AnimaLimitIn(now);
    t.StartLimitOut(400);
    for (std::uint32_t now = 400; now < 800; now += 40)
        t.AnimaLimitOut(now);
    t.HideLimitPanel();
    t.Stop();
}

inline void Drive(CurrentSeatCtrl& c, std::uint8_t knobs) {
    c.ShowCircle(static_cast<std::uint16_t>(knobs % 6 - 1));
    c.StartCountdown(knobs % 6 - 1, knobs % 4, 2);
    for (std::uint32_t now = 0; now < 6000; now += 400) {
        c.AnimaCircle(now);
        c.TickCountdown(now);
    }
    c.HideAll();
}

// ---- The cards: the rows' shared pictures, loaded once from the scratch folder ----

struct CardPictures {
    std::array<OwnedPtr<Image>, POOL_COUNT> pool;
    std::array<Image*, POOL_COUNT> sheets{};
    SeatCardPictureSet tables;
    CardPictures() {
        for (int p = 0; p < POOL_COUNT; ++p) {
            const PictureFiles names = PoolPicture(p);
            pool[p].Assign(new Image);
            pool[p]->LoadFromWadKeyed(nullptr, names.colour.c_str(), names.alpha.c_str(), 0, 31, 1);
            sheets[p] = pool[p].Get();
        }
        std::string error;
        tables.Load(kSeatCardResArchive, error);
    }
};

// Loaded at the first use, inside the scratch folder.
inline const CardPictures& Pictures() {
    static const CardPictures pictures;
    return pictures;
}

inline void Prepare(SeatCards& row, bool banker) {
    const CardPictures& pictures = Pictures();
    row.SetBanker(banker);
    row.SetResources(pictures.sheets.data());
    row.SetResourceTables(pictures.tables.Tables());
}

inline void Drive(SeatCards& row, std::uint8_t knobs) {
    const int cards[] = {knobs, 0x01, 0x1D, -1, 0x37, 0x0E, knobs * 3 - 1, 0x3B, 0x31, 0x27};
    for (int i = 0; i < 12; ++i)
        row.AddCard((knobs >> (i % 3)) % 3 - (i == 7), cards[(i + knobs) % 10]);
    row.m_GroupStatus[0] = knobs & 1 ? 212 : 0;
    row.Refresh();
    row.RefreshAll();
    row.ShowTell(knobs % 8 - 1);
    row.SetEffect(knobs % 6 - 1);
    row.SetScoreResult(knobs % 3, knobs % 4 - 1);
    for (std::uint32_t now = 0; now < 3000; now += 45) {
        row.AnimaTell(now);
        row.AnimaEffect(now);
        row.AnimaScore(now / 1000, now);
    }
    int x = 0, y = 0;
    for (int group = -1; group < 5; ++group) {
        row.GetCardScreenPos(group, row.GetDealPos(group), x, y);
        row.GetCardScreenPos(group, knobs % 12 - 1, x, y);
    }
    row.SetCurrGroup(knobs % 5 - 1);
    row.InitanimaSplit(3000);
    row.InitAnimaClean(3000, knobs & 2);
    row.m_AnimaCleanAllStep = 0;
    for (std::uint32_t now = 3000; now < 6000; now += 45) {
        row.AnimaSplit(now);
        row.AnimaClean(now);
        row.AnimaCleanAll(now);
    }
    row.ClearHand();
}

inline void Drive(DealCtrl2& deal, std::uint8_t knobs) {
    const int targets[] = {0, 4, 5, knobs % 8 - 1, 1, 3, 2};
    for (int i = 0; i < 7; ++i)
        deal.AddDealItem(i == 3 ? -1 : (knobs + i * 17) % 64, targets[i], (knobs >> i) % 3, i);
    deal.AddPlacedDealItem(0x22, 4, 0);
    // The special hand the frame names for each landed card, the jackpot's hold among them.
    constexpr int kSpecials[] = {DealCtrl2::SPECIAL_NONE,      DealCtrl2::SPECIAL_SEVENS,
                                 DealCtrl2::SPECIAL_SPADES,    DealCtrl2::SPECIAL_FIVE,
                                 DealCtrl2::SPECIAL_BLACKJACK, DealCtrl2::SPECIAL_JACKPOT};
    int landed = 0;
    for (std::uint32_t now = 0; now < 20000; now += 40) {
        deal.UpdateDealItemList();
        if (deal.AnimaDealCard(now) == DealCtrl2::ANIMA_LANDED &&
            deal.FinishHeadItem(kSpecials[(knobs + landed++) % 6]) == DealCtrl2::SPECIAL_JACKPOT) {
            deal.ArmJackpot();
            deal.ReleaseJackpot();
        }
        if (now == 4000 + 40 * (knobs % 50)) deal.CompleteAllDealItem();
    }
}

inline void Drive(ExitDlg& e, std::uint8_t knobs) {
    e.EnableButton(knobs % 2);
    e.ShowShoe(true);
    e.SetShoe(knobs % 2 ? static_cast<int>(knobs * 16843009u) : -knobs);
    for (int i = 0; i < 3; ++i)
        e.SubtractOneShoe();
}

inline void Drive(ShuffleCtrl& s, std::uint8_t) {
    for (std::uint32_t now = 0; now < 12000; now += 20)
        if (s.AnimaShuffle(now) == ShuffleCtrl::SHUFFLE_END) break;
}

inline void Drive(PinchDlg& p, std::uint8_t knobs) {
    p.SetPlayerMoney(knobs * 100);
    for (int id = IDC_PINCH_POINT_UP; id <= IDC_PINCH_RULE0 + 2; ++id)
        p.OnCtrlEvent(id, knobs % 2 ? kCtrlClick : kCtrlPress);
    for (std::uint32_t now = 0; now < 6000; now += 40)
        p.HoldTick(now);
    p.OnCtrlEvent(IDC_PINCH_START, kCtrlClick);
}

inline void Drive(ExplainDlg& book, std::uint8_t knobs) {
    for (std::uint32_t now = 0; now < 1600; now += 81)
        book.Anima(now);
    for (int i = 0; i < knobs % 8; ++i)
        book.NextPage();
    book.PrevPage();
    book.SetOpen(false);
    for (std::uint32_t now = 1600; now < 4000; now += 81)
        book.Anima(now);
}

// The one screen every input's widget draws on: making an 800x600 screen per input would cost
// more than the widget itself.
inline Screen& TheScreen() {
    static Screen screen;
    static const bool made = screen.Create(800, 600);
    (void)made;
    return screen;
}

// One input's widget: what it is built with, and the drive of a widget that builds.
struct Run {
    Screen& screen;
    Host& host;
    const WidgetInfo& widget;
    const char* path;
    std::uint8_t knobs;

    // Lists the panel the way the frame does (once).
    void List(DialogBase& dialog) {
        if (dialog.panel.Get() && screen.IndexOf(dialog.panel.Get()) < 0)
            screen.AddEntry(dialog.panel.Get(), CHILD_PANEL);
    }
    // Built from the script: listed, shown, driven and drawn.
    template <typename W>
    void Drive(W& built) {
        if (!built.Create(path)) return;
        List(built);
        built.Show();
        widget_fuzz::Drive(built, knobs);
        screen.Render();
    }
};

template <typename W>
void Plain(Run& r) {
    W widget(&r.screen, r.widget.dialogId);
    r.Drive(widget);
}

// The bet and auto-play dialogs read the table's limits through the frame.
template <typename W>
void Hosted(Run& r) {
    W widget(&r.screen, r.widget.dialogId);
    widget.SetHost(&r.host);
    r.Drive(widget);
}

inline void Loading(Run& r) {
    LoadingCtrl loading(&r.screen, r.widget.dialogId);
    if (loading.Create(r.path))
        for (int i = 0; i < 10; ++i)
            loading.NextFrame();
    r.screen.Render();
}

inline void SeatPanel(Run& r) {
    // The frame's caste badges, loose in the scratch folder.
    Image castes[InfoDialog::kCastes];
    Image* pictures[InfoDialog::kCastes] = {};
    for (int c = 0; c < InfoDialog::kCastes; ++c) {
        const PictureFiles names = CastePicture(c);
        castes[c].LoadFromWadKeyed(nullptr, names.colour.c_str(), names.alpha.c_str(), 0, 31, 1);
        pictures[c] = &castes[c];
    }
    InfoDialog panel(&r.screen, r.widget.dialogId);
    if (panel.Create(r.path, pictures)) {
        r.screen.AddEntry(panel.panel.Get(), CHILD_PANEL);
        Drive(panel, r.knobs);
        r.screen.Render();
    }
}

inline void Clock(Run& r) {
    TimeInfoDlg clock(&r.screen, r.widget.dialogId);
    clock.Create(r.path);
    clock.Show();
    r.List(clock);
    Drive(clock, r.knobs);  // half built too: every call stays safe
    r.screen.Render();
}

inline void EmotionPicker(Run& r) {
    // The texts it borrows come from bubbles that were not built from a script.
    EmotionCtrl emotions(&r.screen, IDD_EMOTIONCTRL);
    emotions.SetEmotionText(r.knobs % 14, OutsideText(r.knobs).c_str());
    EmoDlg picker(&r.screen, r.widget.dialogId);
    if (picker.Create(r.path, r.knobs & 1 ? &emotions : nullptr)) picker.FillEntries();
    r.screen.Render();
}

// A seat's row, or the banker's.
inline void Row(Run& r) {
    const bool banker = r.widget.dialogId == IDD_BANKERCARDS;
    SeatCards row(&r.screen, r.widget.dialogId);
    Prepare(row, banker);
    if (banker ? row.CreateBanker(r.path) : row.Create(r.path)) {
        row.Show();
        Drive(row, r.knobs);
        r.screen.Render();
    }
}

inline void Deal(Run& r) {
    // The deal's script is the fuzzer's; its rows are the pack's.
    std::unique_ptr<SeatCards> rows[5];
    SeatCards* bound[5] = {};
    for (int place = 0; place < 5; ++place) {
        const int id = place == 4 ? IDD_BANKERCARDS : IDD_SEATCARDS0 - place;
        rows[place] = std::make_unique<SeatCards>(&r.screen, id);
        Prepare(*rows[place], place == 4);
        const bool built = place == 4 ? rows[place]->CreateBanker(WidgetPath(id))
                                      : rows[place]->Create(WidgetPath(id));
        if (built) bound[place] = rows[place].get();
    }
    DealCtrl2 deal(&r.screen, r.widget.dialogId);
    deal.SetSeatCards(bound);
    r.Drive(deal);
}

inline void Settings(Run& r) {
    SystemSetting setting;
    SystemDlg settings(&r.screen, r.widget.dialogId);
    if (settings.Create(r.path, &setting)) {
        for (int id : SystemDlg::kItemIds)
            settings.OnItemClick(id);
        r.screen.Render();
    }
}

// How each class of the widget table is built and driven; the table says which widgets there
// are.
struct ClassDrive {
    const char* className;
    void (*run)(Run&);
};
constexpr ClassDrive kDrives[] = {
    {"LoadingCtrl", Loading},
    {"SeatCards", Row},
    {"DealCtrl2", Deal},
    {"Function", Plain<Function>},
    {"InfoDialog", SeatPanel},
    {"BetDlg", Hosted<BetDlg>},
    {"ChipDlg", Plain<ChipDlg>},
    {"ChatInfoDlg", Plain<ChatInfoDlg>},
    {"AutoSelect", Plain<AutoSelect>},
    {"ExitDlg", Plain<ExitDlg>},
    {"TimeInfoDlg", Clock},
    {"BankerDlg", Plain<BankerDlg>},
    {"CurrentSeatCtrl", Plain<CurrentSeatCtrl>},
    {"MiracleCtrl", Plain<MiracleCtrl>},
    {"EffectCtrl", Plain<EffectCtrl>},
    {"PhraseCtrl", Plain<PhraseCtrl>},
    {"EmotionCtrl", Plain<EmotionCtrl>},
    {"JPDlg2", Plain<JPDlg2>},
    {"InsuranceDlg", Plain<InsuranceDlg>},
    {"PinchDlg", Hosted<PinchDlg>},
    {"ExplainDlg", Plain<ExplainDlg>},
    {"ShuffleCtrl", Plain<ShuffleCtrl>},
    {"MiracleDlg", Plain<MiracleDlg>},
    {"EmoDlg", EmotionPicker},
    {"SystemDlg", Settings},
};

// The drive of a widget's class, or null.
inline const ClassDrive* DriveOf(const WidgetInfo& widget) {
    for (const ClassDrive& drive : kDrives)
        if (std::string_view(drive.className) == widget.className) return &drive;
    return nullptr;
}

// Before the first input: every widget of the table has its drive, the pack is drawn, and the
// pictures are decoded once and kept.
inline void Prepare() {
    for (const WidgetInfo& widget : Widgets())
        if (!DriveOf(widget)) {
            std::fprintf(stderr, "widget fuzz: no drive for %s (%s)\n", widget.className,
                         widget.script);
            std::abort();
        }
    TheScratch();
    KeepDecodedPictures(true);
}

// Builds the widget that knobs chooses from its script (written before), in the scratch folder,
// and, when it builds, shows, drives and draws it; the screen is left empty.
inline void BuildAndDrive(std::uint8_t knobs) {
    const Scratch& scratch = TheScratch();
    const WidgetInfo& widget = ChoiceOf(knobs);
    const ClassDrive* drive = DriveOf(widget);
    if (!drive) return;
    // The scratch folder is the working folder while the widget is built and driven.
    fuzz_folder::InFolder here(scratch.dir);
    Screen& screen = TheScreen();
    screen.Invalidate();
    Host host;
    host.minBet = knobs * 40;
    const std::string path = FuzzScript(widget);
    Run run{screen, host, widget, path.c_str(), knobs};
    drive->run(run);
    // A widget takes its panel off the screen when it goes; whatever stayed goes too.
    while (screen.Count() > 0)
        screen.RemoveEntry(screen.EntryAt(0));
    screen.TakeChanges();
}

}  // namespace widget_fuzz

// Every input builds a whole widget and frees it again: with the sanitizer's usual quarantine
// (256 MB of freed memory held back) each input lands on memory never touched before, and page
// faults take a good part of the run. 16 MB still holds back far more than one input frees, so
// that a block used after its input freed it is still found.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

// fontconfig keeps what it allocates on the first match of a face, which the first text of a
// new face or size does mid-run; matched by library only, as the test programs' suppressions are.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

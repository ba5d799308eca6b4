// The compositor on a busy table: an 800x600 background and 30 dialog panels of cards, chips,
// a plate and labels, some of them fading; and the table, its widgets built from the build's
// resource pack (the banker counting down, the bet dialog with a chip in flight, the chip stacks
// of four seats with insurance and a payout on its way, the four seat panels with their avatars,
// the jackpot's pool, a seat's win bursting and the marquee; the limit panel in, the insurance
// offer, the acting seat's turning ring with its countdown and the five action buttons; five
// hands of cards with a card in the air, a split moving, a collect flying off and a blackjack's
// effect; the tool bar, the chat board lit with its lines, bubbles, seat marks and a miracle).
// Compared with a plain copy of an 800x600 frame.
//
//   build/bench/ui/bench_ui --benchmark_repetitions=20 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AutoSelect.h"
#include "BankerDlg.h"
#include "BetDlg.h"
#include "ChatInfoDlg.h"
#include "ChipDlg.h"
#include "CurrentSeatCtrl.h"
#include "DealCtrl2.h"
#include "EffectCtrl.h"
#include "EmotionCtrl.h"
#include "ExitDlg.h"
#include "Function.h"
#include "InfoDialog.h"
#include "InsuranceDlg.h"
#include "JPDlg2.h"
#include "MiracleCtrl.h"
#include "PhraseCtrl.h"
#include "PinchDlg.h"
#include "SeatCards.h"
#include "TableHost.h"
#include "TableState.h"
#include "TimeInfoDlg.h"
#include "WidgetTable.h"
#include "avatars.h"
#include "picture/pic16.h"
#include "picture/rle.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/font.h"
#include "ui/dialog_base.h"
#include "ui/picture_elements.h"
#include "ui/screen.h"
#include "ui/text_elements.h"

namespace {

// A sprite with alpha: an opaque body, corners cut round and a soft one-pixel edge, as the
// generated card, chip and plate pictures have.
std::unique_ptr<Image> Sprite(int w, int h, int radius, std::uint16_t colour565) {
    std::vector<std::uint8_t> indices(w * h), alpha(w * h);
    std::uint16_t palette[256] = {};
    for (int i = 0; i < 8; ++i)
        palette[1 + i] = static_cast<std::uint16_t>(colour565 + i * 0x0841);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x < radius ? radius - x : x >= w - radius ? x - (w - radius - 1) : 0;
            const int dy = y < radius ? radius - y : y >= h - radius ? y - (h - radius - 1) : 0;
            const int d2 = dx * dx + dy * dy, r2 = radius * radius;
            std::uint8_t a = d2 > r2 ? 0 : d2 > (radius - 1) * (radius - 1) ? 128 : 255;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) a = a ? 128 : 0;
            indices[y * w + x] = static_cast<std::uint8_t>(1 + (x / 9 + y / 7) % 8);
            alpha[y * w + x] = a;
        }
    int size = 0;
    SPic16_* pic = PicMake8RleAlpha_(indices.data(), alpha.data(), w, h, palette, &size);
    auto image = std::make_unique<Image>();
    image->TakePicture(pic, size, 31, 1);
    return image;
}

struct TableDialog : DialogBase {
    TableDialog(Screen* s, int dialogId, Image* plate, Image* card, Image* chip) : DialogBase(s) {
        InitWidget(dialogId, true, false);
        Rect r = Rect::FromSize(0, 0, plate->Width(), plate->Height());
        plate_.Create(0, &r, nullptr, plate, nullptr, true);
        panel->AddChild(&plate_, 0);
        for (int i = 0; i < 2; ++i) {
            Rect c = Rect::FromSize(8 + i * 24, 8, card->Width(), card->Height());
            cards_[i].Create(0, &c, nullptr, card, nullptr, true);
            panel->AddChild(&cards_[i], 0);
        }
        for (int i = 0; i < 3; ++i) {
            Rect c = Rect::FromSize(90, 10 + i * 30, chip->Width(), chip->Height());
            chips_[i].Create(0, &c, nullptr, chip, nullptr, true);
            panel->AddChild(&chips_[i], 0);
        }
        for (int i = 0; i < 2; ++i) {
            Rect l = Rect::FromSize(8, 108 + i * 14, 110, 12);
            labels_[i].Create(0, &l, nullptr, nullptr,
                              i ? "\xAE\x61\xA5\x44 1,250" : "Seat 3  \xB3\x5C",  // 莊家, 許
                              0xFFFFFF, 0, 12, 0, true, true, 0);
            panel->AddChild(&labels_[i], 0);
        }
        // One panel in five is fading.
        if (dialogId % 5 == 0)
            for (const auto& c : panel->Children())
                c.element->SetAlpha(160);
    }
    Picture plate_, cards_[2], chips_[3];
    Label labels_[2];
};

class BusyScene {
public:
    BusyScene() {
        plat::UseFontBackend(plat::FixedCellFontBackend());
        screen.Create(800, 600);
        SPic16_* bg = PicNew16_(800, 600);
        std::uint16_t* px = PicPixels16_(bg);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                px[y * 800 + x] = static_cast<std::uint16_t>((y / 20) << 5 | (x / 26));
        screen.background->TakePicture(bg, static_cast<int>(PicBlockSize_(bg)), -1, 0);
        plate = Sprite(130, 136, 8, 0x4208);
        card = Sprite(72, 96, 5, 0xFFDF);
        chip = Sprite(32, 32, 15, 0xF800);
        for (int i = 0; i < 30; ++i) {
            dialogs.push_back(
                std::make_unique<TableDialog>(&screen, i + 1, plate.get(), card.get(), chip.get()));
            dialogs.back()->panel->Move(8 + (i % 6) * 132, 8 + (i / 6) * 118);
        }
    }
    ~BusyScene() {
        dialogs.clear();
        plat::UseFontBackend(plat::RealFontBackend());
    }

    Screen screen;
    std::unique_ptr<Image> plate, card, chip;
    std::vector<std::unique_ptr<TableDialog>> dialogs;
};

void BM_ComposeBusyScene(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) {
        scene.screen.Render();
        benchmark::DoNotOptimize(scene.screen.Buffer());
        benchmark::ClobberMemory();
    }
    // A checksum of the frame, so that a faster kernel that draws differently shows up.
    std::uint32_t sum = 0;
    for (int i = 0; i < 800 * 600; ++i)
        sum = sum * 31 + scene.screen.Buffer()[i];
    state.counters["checksum"] = static_cast<double>(sum % 1000000);
}
BENCHMARK(BM_ComposeBusyScene)->Unit(benchmark::kMicrosecond);

// The generator's avatar pack as the avatar library serves it.
class PackAvatars : public AvatarLibrary {
public:
    PackAvatars() {
        for (mkres::AvatarLayerData& l : mkres::AvatarPackLayers())
            layers_[l.code] = std::move(l);
    }
    bool GetAvatarOrigBmp(int code, int part, PicBitmap& bitmap, Point& position) override {
        int frames = 0;
        return GetAvatarOrigBmpSet(code, part, bitmap, position, frames);
    }
    bool GetAvatarOrigBmpSet(int code, int part, PicBitmap& bitmap, Point& position,
                             int& frameCount) override {
        auto it = layers_.find(code);
        if (it == layers_.end()) return false;
        bitmap = part == 0 ? it->second.picture : it->second.mask;
        position = Point{it->second.x, it->second.y};
        frameCount = it->second.frames;
        return true;
    }
    void GetAvatarScript(int code, char* buffer, int size) override {
        auto it = layers_.find(code);
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                      it == layers_.end() ? "" : it->second.script.c_str());
    }

private:
    std::map<int, mkres::AvatarLayerData> layers_;
};

// The widgets of the betting phase as the frame loads and drives them.
class BettingScene : public TableHost {
public:
    BettingScene() : old_(std::filesystem::current_path()) {
        plat::SetClock(&clock_);
        std::filesystem::current_path(QNV_GAME_PACK);
        screen.Create(800, 600);
        WadFile back;
        back.Open("resource\\back.wad");
        screen.LoadBackground(&back, "resource//bg_event.bmp");
        // In the frame's loading order; the bet dialog is raised above the chips in betting.
        bet = std::make_unique<BetDlg>(&screen, IDD_BET);
        bet->SetHost(this);
        chips = std::make_unique<ChipDlg>(&screen, IDD_CHIP);
        banker = std::make_unique<BankerDlg>(&screen, IDD_BANKER);
        ok = bet->Create(WidgetPath(IDD_BET)) && chips->Create(WidgetPath(IDD_CHIP)) &&
             banker->Create(WidgetPath(IDD_BANKER));
        screen.MoveToEnd(bet->panel.Get());

        banker->Show();
        banker->StartCountdown(15);
        banker->SetState(BankerDlg::STATE_BET_COUNTDOWN, 0);
        for (int i = 0; i < 5; ++i)
            Step(80, [&](std::uint32_t now) { banker->AnimaSlide(now); });
        Step(1000, [&](std::uint32_t) { banker->TickCountdown(); });

        bet->Show();
        bet->SetChipSetByBaseBet();
        bet->SetSeat(1);
        bet->ShowSelect();
        bet->StartChipFly(2, clock_.NowMs());
        std::int32_t landed[3];
        Step(50, [&](std::uint32_t now) { bet->AnimaChipFly(now, landed); });
        Step(50, [&](std::uint32_t now) { bet->AnimaChipFly(now, landed); });

        chips->Show();
        const int bets[4][2] = {{1260, 0}, {4444, 0}, {99, 600}, {5000, 0}};
        for (int seat = 0; seat < 4; ++seat)
            for (int group = 0; group < 2; ++group)
                chips->SetMoney(seat, group, bets[seat][group]);
        chips->RefreshChip(-1);
        chips->SetInsurMoney(3, 0, 2500);
        chips->RefreshInsurChip(-1);
        chips->SetAnimaChip_B2P(0, 0, 1890, 3);
        for (int i = 0; i < 6; ++i)
            Step(250, [&](std::uint32_t now) { chips->AnimaChip_B2P(now); });
        chips->SetAnimaBetting(2, 660, 10);
        Step(250, [&](std::uint32_t now) { chips->AnimaBetting(now); });

        // The seat panels, listed by the frame at the end of its loading, with their players.
        WadFile casteArchive;
        casteArchive.Open(kCasteArchive);
        Image* castePictures[InfoDialog::kCastes];
        for (int c = 0; c < InfoDialog::kCastes; ++c) {
            const PictureFiles names = CastePicture(c);
            castes[c].LoadFromWadKeyed(&casteArchive, names.colour.c_str(), names.alpha.c_str(), 0,
                                       31, 1);
            castePictures[c] = &castes[c];
        }
        const char* avatars[4] = {"000030 010030 020030 030001 620010 900010 950001",
                                  "000010 010010 020010 030021 900010 950021",
                                  "000020 010020 020020 030011 900000 950011",
                                  "000000 010000 020040 030001 900000 950001"};
        for (int seat = 0; seat < 4; ++seat) {
            seats[seat] = std::make_unique<InfoDialog>(&screen, IDD_SEATINFO0 + seat);
            InfoDialog& panel = *seats[seat];
            ok = panel.Create(WidgetPath(IDD_SEATINFO0 + seat), castePictures) && ok;
            screen.AddEntry(panel.panel.Get(), CHILD_PANEL);
            panel.SetAvatarLibrary(&avatarLibrary);
            panel.SetName("玩家 Carol");
            panel.SetMoney(1234567 * (seat + 1), 0);
            panel.SetAvatar(avatars[seat]);
            panel.SetCaste(seat + 1);
            Step(3100, [&](std::uint32_t now) { panel.m_pAvatarCtrl->Tick(now); });
        }
        ok = ok && social.Build(screen);
        screen.MoveToEnd(bet->panel.Get());

        // The jackpot display, loaded on demand: the pool, seat 1's win bursting, the marquee.
        jackpot = std::make_unique<JPDlg2>(&screen, IDD_JACKPOT);
        ok = jackpot->Create(WidgetPath(IDD_JACKPOT)) && ok;
        jackpot->Show();
        jackpot->SetPool(1234567);
        jackpot->ShowPool();
        for (int i = 0; i < 30; ++i)
            Step(40, [&](std::uint32_t now) { jackpot->AnimaPool(now); });
        jackpot->SetAmount(1, 56789);
        jackpot->StartRoll(1, clock_.NowMs());
        for (int i = 0; i < 7; ++i)
            Step(40, [&](std::uint32_t now) { jackpot->AnimaStep(now); });
        jackpot->ResetMarquee("恭喜 Carol 1,234,567");
        for (int i = 0; i < 80; ++i)
            Step(40, [&](std::uint32_t now) { jackpot->AnimaMarquee(now); });

        // The turn's widgets over it all: the frame lists the panels of three of them.
        clock = std::make_unique<TimeInfoDlg>(&screen, IDD_TIMEINFO);
        actions = std::make_unique<AutoSelect>(&screen, IDD_AUTOSELECT);
        marker = std::make_unique<CurrentSeatCtrl>(&screen, IDD_CURRENTSEAT);
        offer = std::make_unique<InsuranceDlg>(&screen, IDD_INSURANCE);
        ok = ok && clock->Create(WidgetPath(IDD_TIMEINFO)) &&
             actions->Create(WidgetPath(IDD_AUTOSELECT)) &&
             marker->Create(WidgetPath(IDD_CURRENTSEAT)) &&
             offer->Create(WidgetPath(IDD_INSURANCE));
        for (DialogBase* d :
             std::initializer_list<DialogBase*>{clock.get(), actions.get(), marker.get()}) {
            screen.AddEntry(d->panel.Get(), CHILD_PANEL);
            d->Show();
        }
        clock->SetLimit(5000, 100);
        clock->StartLimitIn(clock_.NowMs());
        for (int i = 0; i < 5; ++i)
            Step(40, [&](std::uint32_t now) { clock->AnimaLimitIn(now); });
        offer->ShowDoMode(0x20, 0, 0);
        offer->Show();
        marker->ShowCircle(1);
        marker->StartCountdown(1, 15, 2);
        Step(80, [&](std::uint32_t now) { marker->AnimaCircle(now); });
        actions->SetCanDoFlag(31, 1, 5000, 1000, 2);
        ok = ok && DealCards();

        // The exit button and the shoe counter, listed at the end of loading; the auto-play
        // dialog loaded on demand and hidden until a benchmark opens it over the table.
        exit = std::make_unique<ExitDlg>(&screen, IDD_EXIT);
        ok = exit->Create(WidgetPath(IDD_EXIT)) && ok;
        screen.AddEntry(exit->panel.Get(), CHILD_PANEL);
        exit->EnableButton(true);
        exit->SetShoe(287);
        exit->ShowShoe(true);
        pinchDlg = std::make_unique<PinchDlg>(&screen, IDD_PINCH);
        pinchDlg->SetHost(this);
        ok = pinchDlg->Create(WidgetPath(IDD_PINCH)) && ok;
        pinchDlg->Hide();
    }
    ~BettingScene() {
        pinchDlg.reset();
        exit.reset();
        deal.reset();
        for (auto& row : rows)
            row.reset();
        offer.reset();
        marker.reset();
        actions.reset();
        clock.reset();
        jackpot.reset();
        for (auto& seat : seats)
            seat.reset();
        banker.reset();
        chips.reset();
        bet.reset();
        std::filesystem::current_path(old_);
        plat::SetClock(nullptr);
    }
    int TableMinBet() const override { return 100; }
    int TableMaxBet() const override { return 5000; }
    PinchSetting& AutoPlaySetting() override { return pinch; }

    // The widgets the frame puts on the screen at the end of loading, in its order, seated and
    // talking: the tool bar, the chat board, a reserve countdown and an auto-play mark, a
    // miracle, a phrase and an emotion bubble.
    struct Social {
        std::unique_ptr<ChatInfoDlg> chat;
        std::unique_ptr<Function> tools;
        std::unique_ptr<EffectCtrl> effects;
        std::unique_ptr<MiracleCtrl> miracles;
        std::unique_ptr<PhraseCtrl> phrases;
        std::unique_ptr<EmotionCtrl> emotions;

        bool Build(Screen& screen) {
            chat = std::make_unique<ChatInfoDlg>(&screen, IDD_CHATINFO);
            tools = std::make_unique<Function>(&screen, IDD_FUNCTION);
            effects = std::make_unique<EffectCtrl>(&screen, IDD_EFFECT);
            miracles = std::make_unique<MiracleCtrl>(&screen, IDD_MIRACLECTRL);
            phrases = std::make_unique<PhraseCtrl>(&screen, IDD_PHRASE);
            emotions = std::make_unique<EmotionCtrl>(&screen, IDD_EMOTIONCTRL);
            if (!chat->Create(WidgetPath(IDD_CHATINFO)) ||
                !tools->Create(WidgetPath(IDD_FUNCTION)) ||
                !effects->Create(WidgetPath(IDD_EFFECT)) ||
                !miracles->Create(WidgetPath(IDD_MIRACLECTRL)) ||
                !phrases->Create(WidgetPath(IDD_PHRASE)) ||
                !emotions->Create(WidgetPath(IDD_EMOTIONCTRL)))
                return false;
            for (DialogBase* d : std::initializer_list<DialogBase*>{
                     chat.get(), tools.get(), effects.get(), miracles.get(), phrases.get(),
                     emotions.get()}) {
                screen.AddEntry(d->panel.Get(), CHILD_PANEL);
                d->Show();
            }
            const char* lines[] = {"[系統公告]: Bob 加入。", "[Bob]: 大家好，祝各位好運！",
                                   "[玩家一]: 謝謝，你也是！", "[Bob]: 這局我跟了"};
            for (const char* line : lines)
                chat->List()->AddLine(line, 0xe1e1e1, -1);
            chat->List()->ScrollToEnd();
            chat->OnNewLine(0);
            tools->EnableToolButtons(true, true);
            effects->SetPinch(3);
            effects->SetReserve(1, 300);
            miracles->Show(0, 2);
            phrases->SetBubbleText(2, "加倍");
            phrases->ShowBubble(2, 1);
            emotions->Show(3, 1, "哈哈，來吧！");
            return true;
        }
    };
    Screen screen;
    PinchSetting pinch;
    std::unique_ptr<BetDlg> bet;
    std::unique_ptr<ChipDlg> chips;
    std::unique_ptr<BankerDlg> banker;
    std::unique_ptr<TimeInfoDlg> clock;
    std::unique_ptr<AutoSelect> actions;
    std::unique_ptr<CurrentSeatCtrl> marker;
    std::unique_ptr<InsuranceDlg> offer;
    PackAvatars avatarLibrary;
    Image castes[InfoDialog::kCastes];
    std::unique_ptr<InfoDialog> seats[4];
    std::unique_ptr<JPDlg2> jackpot;
    // ---- The cards ----
    std::array<OwnedPtr<Image>, POOL_COUNT> pool;
    SeatCardPictureSet cardPictures;
    std::array<std::unique_ptr<SeatCards>, 5> rows;  // seats 0..3, the banker
    std::unique_ptr<DealCtrl2> deal;
    std::unique_ptr<ExitDlg> exit;
    std::unique_ptr<PinchDlg> pinchDlg;
    bool ok = false;
    Social social;  // after the screen: its panels leave the screen before it goes

private:
    // Five hands mid-deal, as the frame loads and drives them.
    bool DealCards() {
        WadFile poolWad;
        std::string error;
        if (!poolWad.Open("resource//pool.wad") || !cardPictures.Load(kSeatCardResArchive, error))
            return false;
        Image* sheets[POOL_COUNT];
        for (int p = 0; p < POOL_COUNT; ++p) {
            const PictureFiles names = PoolPicture(p);
            pool[p].Assign(new Image);
            if (!pool[p]->LoadFromWadKeyed(&poolWad, names.colour.c_str(), names.alpha.c_str(), 0,
                                           31, 1))
                return false;
            sheets[p] = pool[p].Get();
        }
        SeatCards* bound[5];
        for (int place = 0; place < 5; ++place) {
            const int id = place == 4 ? IDD_BANKERCARDS : IDD_SEATCARDS0 - place;
            rows[place] = std::make_unique<SeatCards>(&screen, id);
            SeatCards& row = *rows[place];
            row.SetBanker(place == 4);
            row.SetResources(sheets);
            row.SetResourceTables(cardPictures.Tables());
            if (!(place == 4 ? row.CreateBanker(WidgetPath(id)) : row.Create(WidgetPath(id))))
                return false;
            screen.AddEntry(row.panel.Get(), CHILD_PANEL);
            row.Show();
            bound[place] = &row;
        }
        deal = std::make_unique<DealCtrl2>(&screen, IDD_DEALCTRL);
        if (!deal->Create(WidgetPath(IDD_DEALCTRL)) || !deal->SetSeatCards(bound)) return false;
        deal->Show();
        const int hands[5][3] = {{0x01, 0x1D, 0},  // a blackjack
                                 {0x08, 0x18, 0x25},
                                 {0x0A, 0x07, 0},
                                 {0x33, 0x23, 0},  // a pair, to split
                                 {0x21, -1, 0}};
        for (int place = 0; place < 5; ++place) {
            for (int card : hands[place])
                if (card) rows[place]->AddCard(0, card);
            rows[place]->Refresh();
            rows[place]->RefreshAll();
        }
        rows[0]->SetEffect(3);
        Step(90, [&](std::uint32_t now) { rows[0]->AnimaEffect(now); });
        rows[3]->InitanimaSplit(clock_.NowMs());
        Step(41, [&](std::uint32_t now) { rows[3]->AnimaSplit(now); });
        rows[2]->SetCurrGroup(0);
        rows[2]->InitAnimaClean(clock_.NowMs(), 1);
        Step(41, [&](std::uint32_t now) { rows[2]->AnimaClean(now); });
        // A card in the air to seat 1.
        deal->AddDealItem(0x2C, 1, 0, 0);
        deal->UpdateDealItemList();
        for (int i = 0; i < 4; ++i)
            Step(40, [&](std::uint32_t now) { deal->AnimaDealCard(now); });
        return deal->IsRunning();
    }

    template <typename F>
    void Step(std::uint32_t ms, F f) {
        clock_.Advance(ms);
        f(clock_.NowMs());
    }
    std::filesystem::path old_;
    plat::FakeClock clock_{100000};
};

void BM_ComposeBettingScene(benchmark::State& state) {
    BettingScene scene;
    if (!scene.ok) {
        state.SkipWithError("the widgets did not load from the build's pack");
        return;
    }
    for (auto _ : state) {
        scene.screen.Render();
        benchmark::DoNotOptimize(scene.screen.Buffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeBettingScene)->Unit(benchmark::kMicrosecond);

// The same table at rest: every tick after the first finds nothing changed and composes no
// pixel (the benchmarks above take the buffer for writing, so each of their frames is whole).
void BM_ComposeBettingSceneAtRest(benchmark::State& state) {
    BettingScene scene;
    if (!scene.ok) {
        state.SkipWithError("the widgets did not load from the build's pack");
        return;
    }
    scene.screen.Render();
    scene.screen.TakeChanges();
    for (auto _ : state) {
        scene.screen.Render();
        benchmark::DoNotOptimize(scene.screen.Pixels());
        benchmark::ClobberMemory();
    }
    // Areas composed while the benchmark ran: none at rest.
    state.counters["areas"] = static_cast<double>(scene.screen.TakeChanges().size());
}
BENCHMARK(BM_ComposeBettingSceneAtRest)->Unit(benchmark::kMicrosecond);

// The same table under the auto-play dialog and its shade over the whole screen.
void BM_ComposeAutoPlayDialog(benchmark::State& state) {
    BettingScene scene;
    if (!scene.ok) {
        state.SkipWithError("the widgets did not load from the build's pack");
        return;
    }
    scene.pinchDlg->Show();
    scene.screen.MoveToEnd(scene.pinchDlg->panel.Get());
    for (auto _ : state) {
        scene.screen.Render();
        benchmark::DoNotOptimize(scene.screen.Buffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeAutoPlayDialog)->Unit(benchmark::kMicrosecond);

void BM_Memcpy800x600(benchmark::State& state) {
    std::vector<std::uint16_t> from(800 * 600, 0x1234), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy800x600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

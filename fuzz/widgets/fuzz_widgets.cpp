// Builds every built widget from the generator's pack with a script of the fuzzer's: the first
// byte chooses the widget and drives its operations, the rest is its script. The pictures lie
// loose in a scratch folder, so that the script's names reach them; Create returns false or
// builds, and a widget that built is stepped, shown and drawn.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "BankerDlg.h"
#include "BetDlg.h"
#include "ChipDlg.h"
#include "LoadingCtrl.h"
#include "TableHost.h"
#include "TableState.h"
#include "WidgetTable.h"
#include "archives.h"
#include "plat/files.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;

struct Host : TableHost {
    int TableMinBet() const override { return minBet; }
    int TableMaxBet() const override { return 5000; }
    PinchSetting& AutoPlaySetting() override { return pinch; }
    int minBet = 0;
    PinchSetting pinch;
};

// A scratch folder holding every picture of the widgets' archives, removed at the end.
struct Scratch {
    Scratch() : dir(fs::temp_directory_path() / ("qnvfuzz_widgets_" + std::to_string(getpid()))) {
        fs::create_directories(dir / "resource");
        for (const char* archive : {"loading.wad", "bankerdlg.wad", "betdlg.wad", "chipdlg.wad"})
            for (const mkres::PackFile& f : mkres::ArchiveFiles(archive))
                plat::WriteFileAtomic((dir / "resource" / f.name).string(),
                                      std::string(f.bytes.begin(), f.bytes.end()));
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// The scratch folder is the working folder while a widget is built and driven (the fuzzer's
// own paths stay relative to where it was started).
class InFolder {
public:
    explicit InFolder(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

constexpr const char* kScripts[] = {"resource/loading.scp", "resource/bankerdlg.scp",
                                    "resource/betdlg.scp", "resource/chipdlg.scp"};

void Drive(BankerDlg& b, std::uint8_t knobs) {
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

void Drive(BetDlg& b, std::uint8_t knobs) {
    b.SetSeat(knobs % 6 - 1);
    b.ShowSelect();
    b.StartChipFly(knobs % 4, 0);
    std::int32_t landed[3] = {-1, -1, -1};
    for (std::uint32_t now = 50; now < 500; now += 50)
        b.AnimaChipFly(now, landed);
}

void Drive(ChipDlg& c, std::uint8_t knobs) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    if (size == 0) return 0;
    InFolder here(scratch.dir);
    const std::uint8_t knobs = data[0];
    const int which = knobs % 4;
    plat::WriteFileAtomic(kScripts[which],
                          std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    Screen screen;
    screen.Create(800, 600);
    Host host;
    host.minBet = knobs * 40;
    const char* path = kScripts[which];
    auto run = [&](auto& widget) {
        if (!widget.Create(path)) return;
        widget.Show();
        Drive(widget, knobs);
        screen.Render();
    };
    switch (which) {
        case 0: {
            LoadingCtrl loading(&screen, IDD_LOADING);
            if (loading.Create(path))
                for (int i = 0; i < 10; ++i)
                    loading.NextFrame();
            screen.Render();
            break;
        }
        case 1: {
            BankerDlg banker(&screen, IDD_BANKER);
            run(banker);
            break;
        }
        case 2: {
            BetDlg bet(&screen, IDD_BET);
            bet.SetHost(&host);
            run(bet);
            break;
        }
        default: {
            ChipDlg chips(&screen, IDD_CHIP);
            run(chips);
            break;
        }
    }
    return 0;
}

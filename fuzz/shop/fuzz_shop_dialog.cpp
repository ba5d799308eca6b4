// Mutated ShopResource files into the shop's builders: the first byte chooses the file the rest
// of the input replaces (the layout, the item file, the money formats, a picture or its alpha,
// the background); the background and the dialog are built from the set, and when the dialog
// stands every command runs against it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "MoneyFormat.h"
#include "ShopDlg.h"
#include "ShopGame.h"
#include "shop_fuzz_common.h"
#include "ui/panel.h"
#include "ui/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzshop::Prepare();
    if (size == 0) return 0;
    static const std::vector<fuzzshop::File> valid = fuzzshop::ValidFiles();
    const fuzzshop::File& target = valid[data[0] % valid.size()];
    fuzzshop::Write(target.name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    // One screen for the process: a fresh 800x600 one per input cost most of each run (under
    // the sanitizer every large block comes back as new pages).
    static Screen screen;
    static const bool made = screen.Create(800, 600);
    if (!made) std::abort();
    // The background: a picture that covers the screen, or the blank one when the file is
    // missing, damaged or too small, never none (every frame would be drawn over the last).
    screen.LoadBackgroundFile(kShopBackground);
    const Image* back = screen.background.Get();
    if (!back || !back->Picture() || back->Width() < 800 || back->Height() < 600) std::abort();
    SpriteList sprites;
    {
        CShopDlg dlg(&screen, IDD_SHOP);
        if (dlg.Build(kShopDialogFile, 0, nullptr, &sprites)) {
            // A dialog that stands lies on the screen: else nothing of it could be reached.
            const Panel* panel = dlg.panel.Get();
            const long long x = panel->GetOrigin().x, y = panel->GetOrigin().y;
            if (x + panel->rect.left < 0 || y + panel->rect.top < 0 ||
                x + panel->rect.right > screen.width || y + panel->rect.bottom > screen.height)
                std::abort();
            dlg.EnableChoices();
            for (int row = 0; row < 4; ++row) {
                dlg.SetCell(std::to_string(row * 1000), row, 0);
                dlg.SetCasteRow(row, 80, "sale");
            }
            dlg.SetRemainInfo(40, 0, 0);
            dlg.SelectCurrentCaste(1);
            dlg.SetCurrentCaste(1);
            dlg.SetDiscountFlag(true);
            for (int id : {IDC_CASTE_CHOICE, IDC_CASTE_FIRST + 2, IDC_PERIOD_CHOICE, IDC_SEASON,
                           IDC_BUY, IDC_CONFIRM_NO, IDC_EXPLAIN_OPEN, IDC_EXPLAIN_CLOSE,
                           IDC_CASTE_CHOICE, IDC_CASTE_CHOICE, IDC_MESSAGE_OK})
                dlg.DoCommand(id);
            dlg.ShowBought(2);
            dlg.ShowSummary("name", 3, INT64_MIN);
            screen.Render();
        }
    }
    if (!sprites.empty()) std::abort();  // every sprite left the list with its dialog

    MoneyFormatSettings settings;
    if (LoadMoneyFormat(&settings, kPoolFormatFile)) {
        CMoneyFormat money(&settings);
        std::string text;
        for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1234567}, INT64_MAX, INT64_MIN}) {
            money.SetValue(v);
            money.GetText(text, 5);
        }
    }
    fuzzshop::Write(target.name, target.bytes);
    return 0;
}

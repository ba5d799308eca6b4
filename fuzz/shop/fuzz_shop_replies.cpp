// The shop server's replies into the shop protocol: the first byte chooses commands the member
// gives between the messages, the rest is a run of message texts, one a line, handed to the
// game as received payloads (without their NUL, as a server may send them).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ShopGame.h"
#include "shop_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzshop::Prepare();
    if (size == 0) return 0;
    const std::uint8_t commands = data[0];
    // One screen for every input; a dialog of its own for each.
    static CShopGame* game = [] {
        auto* g = new CShopGame;
        if (!g->InitScreen()) std::abort();
        return g;
    }();
    if (!game->LoadShopDialog()) std::abort();
    CShopDlg* dlg = game->ShopDialog();
    const int ids[8] = {IDC_CASTE_CHOICE, IDC_CASTE_FIRST, IDC_PERIOD_CHOICE, IDC_SEASON,
                        IDC_BUY,          IDC_CONFIRM_YES, IDC_EXPLAIN_OPEN,  IDC_MESSAGE_OK};

    // A notice, a kick-out or the open explanation page holds every choice disabled.
    auto held = [dlg] {
        if (dlg->ChoicesHeld())
            for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
                if (dlg->Control(id)->enabled) std::abort();
    };
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        game->OnPacket(line.data(), static_cast<int>(line.size()));
        held();
        for (int bit = 0; bit < 8; ++bit)
            if (commands & (1u << bit)) dlg->DoCommand(ids[bit]);
        held();
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    dlg->UpdatePrice();
    game->Draw();
    return 0;
}

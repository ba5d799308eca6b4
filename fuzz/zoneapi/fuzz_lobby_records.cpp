// Lobby commands with hostile records: the first byte is the command, the second chooses a game
// command line (dwData 35); the rest is the record. The same bytes also go through the record,
// command line and proxy.cfg readers directly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apiobj.h"
#include "lobby_records.h"
#include "proxy_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::span<const unsigned char> bytes(data + 2, size - 2);
    qnvapi::ParseLobbyUserRecord(bytes);
    qnvapi::ParseGameCommandLine(bytes);
    qnvapi::ProxyConfig config;
    qnvapi::ApplyProxyConfigText(
        config, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

    qnvapi::APIOBJ api;
    // Twice, so that a command can meet the state the first one left.
    for (int round = 0; round < 2; ++round) {
        plat::CopyData cd{(data[1] & 1) ? qnvapi::kGameInfoData : data[1], bytes.data(),
                          static_cast<std::uint32_t>(bytes.size())};
        api.WndProc(
            plat::Message{0, plat::msg::kCopyData, data[0], reinterpret_cast<plat::LParam>(&cd)});
        if (round == 0 && (data[0] & 0x80)) api.session().state = 3;
    }
    return 0;
}

/*
 * Reads proxy.cfg text into a ProxyConfig line by line. Each line is split at its first '=', and
 * the known keys set their fields, with texts cut to 63 bytes; any other key is ignored.
 */
#include "proxy_config.h"

#include "text.h"

namespace qnvapi {
namespace {

constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kMaxValue = 63;

void ApplyLine(ProxyConfig& c, std::string_view line) {
    std::size_t eq = line.find('=');
    std::string_view key = line.substr(0, eq);
    std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
    if (key == "PROXY") {
        // Any other non-empty value turns the proxy on without setting socktype: PROXY=HTTP gives
        // bProxy 1 and socktype 0.
        if (value.empty()) return;
        c.bProxy = 1;
        if (value == "SOCKS4") c.socktype = 4;
        if (value == "SOCKS5") c.socktype = 5;
    } else if (key == "IP") {
        c.ip = CutText(value, kMaxValue);
    } else if (key == "PORT") {
        auto port = ParseDecimalU32(value);
        // A port that does not parse or is above INT_MAX becomes 0. PORT=1080x gives 1080, because
        // parsing stops at the first non-digit.
        c.port = port && *port <= 0x7FFFFFFF ? static_cast<int>(*port) : 0;
    } else if (key == "USERNAME") {
        c.Authorith = 1;
        c.user = CutText(value, kMaxValue);
    } else if (key == "PASSWORD") {
        c.pw = CutText(value, kMaxValue);
    }
}

}  // namespace

void ApplyProxyConfigText(ProxyConfig& config, std::string_view text) {
    // Keys missing from text keep their defaults, because the whole struct is reset first.
    config = ProxyConfig{};
    while (!text.empty()) {
        std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ApplyLine(config, line.substr(0, kMaxLine));
    }
}

}  // namespace qnvapi

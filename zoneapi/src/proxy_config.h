// The proxy settings of proxy.cfg.
#pragma once
#include <string>
#include <string_view>

namespace qnvapi {

struct ProxyConfig {
    int bProxy = 0;
    std::string ip;
    int port = 0;
    int socktype = 0;  // 4, 5, or 0 when not given (started as 5)
    int Authorith = 0;
    std::string user;
    std::string pw;
};

// Clears every field, then applies the KEY=VALUE lines of text in order. A carriage return
// before a line feed is dropped and a last line without a line feed still counts; a line
// longer than 255 characters is cut there and the rest of it ignored.
void ApplyProxyConfigText(ProxyConfig& config, std::string_view text);

}  // namespace qnvapi

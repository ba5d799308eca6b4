// proxy.cfg, the lobby's records and the game command line: outside bytes read field by field.
#include <gtest/gtest.h>

#include "lobby_records.h"
#include "proxy_config.h"
#include "support.h"
#include "text.h"

namespace {

using qnvapi::ProxyConfig;

ProxyConfig Parse(std::string_view text) {
    ProxyConfig c;
    c.ip = "stale";  // every field starts cleared
    qnvapi::ApplyProxyConfigText(c, text);
    return c;
}

TEST(ProxyConfig, KeysAndValues) {
    struct Case {
        const char* text;
        int on, socktype, port, auth;
        const char *ip, *user, *pw;
    } cases[] = {
        {"", 0, 0, 0, 0, "", "", ""},
        {"PROXY=SOCKS4\nIP=10.0.0.1\nPORT=1080\n", 1, 4, 1080, 0, "10.0.0.1", "", ""},
        {"PROXY=SOCKS5\n", 1, 5, 0, 0, "", "", ""},
        // Any other value turns the proxy on and leaves the version unset (started as 5).
        {"PROXY=HTTP\n", 1, 0, 0, 0, "", "", ""},
        {"PROXY=\n", 0, 0, 0, 0, "", "", ""},
        // An empty user name still asks for authentication.
        {"USERNAME=\nPASSWORD=pw\n", 0, 0, 0, 1, "", "", "pw"},
        {"USERNAME=me\n", 0, 0, 0, 1, "", "me", ""},
        // Keys are exact; later lines win; values may hold '='.
        {"proxy=SOCKS4\nip=1.2.3.4\n", 0, 0, 0, 0, "", "", ""},
        {"IP=a\nIP=b\nPASSWORD=x=y\n", 0, 0, 0, 0, "b", "", "x=y"},
        // Windows line ends and a last line without a line feed.
        {"PROXY=SOCKS5\r\nIP=1.2.3.4\r\nPORT=99", 1, 5, 99, 0, "1.2.3.4", "", ""},
        {"PROXY=SOCKS4", 1, 4, 0, 0, "", "", ""},
        {"PORT=junk\n", 0, 0, 0, 0, "", "", ""},
        {"NOEQUALS\n=value\n", 0, 0, 0, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ProxyConfig p = Parse(c.text);
        EXPECT_EQ(p.bProxy, c.on);
        EXPECT_EQ(p.socktype, c.socktype);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.Authorith, c.auth);
        EXPECT_EQ(p.ip, c.ip);
        EXPECT_EQ(p.user, c.user);
        EXPECT_EQ(p.pw, c.pw);
    }
}

TEST(ProxyConfig, LongValuesAndLinesAreCut) {
    ProxyConfig p = Parse("USERNAME=" + std::string(100, 'u') + "\n");
    EXPECT_EQ(p.user, std::string(63, 'u'));
    // A line beyond 255 characters is cut there; its rest is no line of its own.
    ProxyConfig q = Parse("PASSWORD=" + std::string(300, 'p') + "IP=9.9.9.9\n");
    EXPECT_EQ(q.ip, "");
    EXPECT_EQ(q.pw, std::string(63, 'p'));
}

std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(LobbyRecords, UserRecordFields) {
    std::string raw = zt::UserRecord("4321", "許功蓋", -3, "game.example", 15961, "ServerSession");
    auto r = qnvapi::ParseLobbyUserRecord(Bytes(raw));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->free_id_text, "4321");
    EXPECT_EQ(r->nickname, "許功蓋");
    EXPECT_EQ(r->table_id, -3);
    EXPECT_EQ(r->address, "game.example");
    EXPECT_EQ(r->port, 15961);
    EXPECT_EQ(r->mode, "ServerSession");
    EXPECT_FALSE(qnvapi::ParseLobbyUserRecord(Bytes(raw.substr(0, 151))));
    EXPECT_FALSE(qnvapi::ParseLobbyUserRecord({}));
}

TEST(LobbyRecords, CommandLineServerCode) {
    struct Case {
        const char* line;
        const char* code;
    } cases[] = {
        {"GAMEINFO SERVCODE", ""},
        {"GAMEINFO ABC", "ABC"},
        {"GAMEINFO SERVCODE ABC", "ABC"},
        {"GAMEINFO SERVCODE ABC DEF", "ABC"},
        {"ONEWORD", ""},
        {"", ""},
        {"x  SERVCODE   ABC", "ABC"},
    };
    for (auto c : cases) {
        std::string text = c.line;
        EXPECT_EQ(qnvapi::ParseGameCommandLine(Bytes(text)).server_code, c.code) << c.line;
    }
    // Without a zero the text ends with the data; it is cut to 127 bytes.
    std::string long_line = "G " + std::string(200, 'c');
    auto parsed = qnvapi::ParseGameCommandLine(Bytes(long_line));
    EXPECT_EQ(parsed.text.size(), 127u);
    EXPECT_EQ(parsed.server_code, std::string(125, 'c'));
    std::string with_zero("G ABC\0junk", 10);
    EXPECT_EQ(qnvapi::ParseGameCommandLine(Bytes(with_zero)).text, "G ABC");
}

TEST(LobbyRecords, GameClassIdRecordFieldsEndInsideThemselves) {
    auto r = qnvapi::MakeGameClassIdRecord("QNVFormClass", std::string(30, 't'), "code");
    EXPECT_STREQ(reinterpret_cast<const char*>(r.data()), "QNVFormClass");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 20)), std::string(19, 't'));
    EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 40), "code");
}

TEST(Text, DecimalFreeIds) {
    EXPECT_EQ(qnvapi::ParseDecimalU32("1234"), 1234u);
    EXPECT_EQ(qnvapi::ParseDecimalU32(" 42x"), 42u);
    EXPECT_EQ(qnvapi::ParseDecimalU32("4294967295"), 4294967295u);
    EXPECT_FALSE(qnvapi::ParseDecimalU32("4294967296"));
    EXPECT_FALSE(qnvapi::ParseDecimalU32("-1"));
    EXPECT_FALSE(qnvapi::ParseDecimalU32(""));
}

}  // namespace

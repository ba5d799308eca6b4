// The stand-in lobby as a process, talked to by client processes the way the table client, the
// zone API library and the shop talk to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../common/blocked_write.h"
#include "../common/child_process.h"
#include "../common/pipe_watch.h"
#include "plat/files.h"
#include "plat/lobbylink.h"

namespace {

using testing_support::ChildProcess;
using testing_support::kHangMs;
using testing_support::TempFolder;
using testing_support::Within;

// The test client waits for what the lobby must send, bounded only against a hang (below the
// bound of the test's read of the client's answer).
const std::string kWaitForArrival = "wait " + std::to_string(kHangMs - 20000);

std::string Hex(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string Unhex(std::string_view hex) {
    std::string out;
    if (hex == "-") return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::string WithNul(std::string_view text) {
    std::string s(text);
    s += '\0';
    return s;
}

struct Arrival {
    std::string phase;  // during | later
    std::uint64_t wparam = 0;
    std::uint64_t data = 0;
    std::string bytes;
};

// "got PHASE wparam=W data=D hex=H"
std::optional<Arrival> ParseArrival(const std::string& line) {
    char phase[16] = {};
    unsigned long long w = 0, d = 0;
    char hex[1 << 13] = {};
    if (std::sscanf(line.c_str(), "got %15s wparam=%llu data=%llu hex=%8191s", phase, &w, &d,
                    hex) != 4)
        return std::nullopt;
    return Arrival{phase, w, d, Unhex(hex)};
}

struct Exchange {
    std::vector<Arrival> arrivals;
    std::vector<std::string> other;  // lines that are neither arrivals nor the end
    std::string end;                 // "result R" or "waited"
};

std::string Field(const std::string& rec, std::size_t offset, std::size_t size) {
    std::string f = rec.substr(offset, size);
    return f.substr(0, f.find('\0'));
}

std::uint32_t Le(const std::string& rec, std::size_t offset, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(rec[offset + i])) << (8 * i);
    return v;
}

// The options of a lobby that only answers: it starts no program, as asked.
const std::vector<std::string> kStartNone = {"--start", "none"};

class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        zone_ = root_.path() + "/zone";
        ASSERT_EQ(mkdir(zone_.c_str(), 0755), 0);
        setenv("QNV_LINK_DIR", (root_.path() + "/link").c_str(), 1);
        plat::StopLobbyLink();
    }
    void TearDown() override { plat::StopLobbyLink(); }

    // Writes lobby.ini (the literals are CP950 already) and starts the lobby with these options
    // besides, its stderr going to the file errors_to when one is given.
    void StartLobby(const std::string& ini, const std::string& errors_to = "",
                    const std::vector<std::string>& options = {}) {
        ASSERT_TRUE(plat::WriteFileAtomic(zone_ + "/lobby.ini", ini));
        std::vector<std::string> argv{LOBBY_PROGRAM, "--ini", zone_ + "/lobby.ini"};
        argv.insert(argv.end(), options.begin(), options.end());
        lobby_ = std::make_unique<ChildProcess>(argv, "", errors_to);
        auto line = lobby_->ReadLine();
        ASSERT_TRUE(line && line->rfind("ready ", 0) == 0) << line.value_or("(nothing)");
        lobby_window_ = std::stoul(line->substr(6));
    }

    std::unique_ptr<ChildProcess> StartClient(const std::string& cls, const std::string& title) {
        auto client =
            std::make_unique<ChildProcess>(std::vector<std::string>{LOBBY_CLIENT, cls, title});
        auto line = client->ReadLine();
        EXPECT_TRUE(line && line->rfind("ready ", 0) == 0) << line.value_or("(nothing)");
        if (line) client_window_ = std::stoul(line->substr(6));
        return client;
    }

    // Sends one command to the client and collects its lines up to "result ..." / "waited".
    Exchange Run(ChildProcess& client, const std::string& command) {
        Exchange ex;
        EXPECT_TRUE(client.WriteLine(command));
        for (;;) {
            auto line = client.ReadLine();
            if (!line) {
                ADD_FAILURE() << "no end for " << command;
                return ex;
            }
            if (auto a = ParseArrival(*line))
                ex.arrivals.push_back(*a);
            else if (line->rfind("result ", 0) == 0 || *line == "waited") {
                ex.end = *line;
                return ex;
            } else
                ex.other.push_back(*line);
        }
    }

    Exchange Send(ChildProcess& client, const std::string& wparam, std::uint64_t data,
                  std::string_view bytes) {
        return Run(client, "send " + wparam + " " + std::to_string(data) + " " + Hex(bytes));
    }

    std::string LogText() { return plat::ReadWholeFile(zone_ + "/lobby.log").value_or(""); }

    TempFolder root_;
    std::string zone_;
    std::unique_ptr<ChildProcess> lobby_;
    std::uint64_t lobby_window_ = 0;
    std::uint64_t client_window_ = 0;
};

// 60 tokens separated by tabs and blanks; token 18 is the room's name.
const char kParameter[] =
    "1\t2 3 4 5 21 7 8 1 10 11 200 20000 14 15 30 17 18 貴賓室 20 21 22 1 0 1 0 0 28 29 30 31 32 "
    "33 34 35 36 37 38 39 40 41 1 99 43 13 20 15 0 9 4 5 1 0 2 54 55 56 57 58 59";

TEST_F(LobbyTest, TableClientGetsEveryAnswerFromLobbyIniDuringItsRequest) {
    StartLobby(std::string("[Room]\nPosition=4\nParameter=") + kParameter +
                   "\nEncodedIdNick=ENC77 許功蓋\nBuddyList=2001 2002\nRogueList=1001 1002\n"
                   "Emotion0=大笑\nEmotion13=再見 朋友\n",
               "", kStartNone);
    auto table = StartClient("TableFrame", "vxk40217");

    struct Case {
        std::uint64_t request;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {0x1B, "4"},         {0x19, kParameter},  {0x0C, "ENC77 許功蓋"},
        {0x16, "2001 2002"}, {0x17, "1001 1002"},
    };
    for (const auto& c : cases) {
        Exchange ex = Send(*table, "self", c.request, "");
        ASSERT_EQ(ex.arrivals.size(), 1u) << c.request;
        EXPECT_EQ(ex.arrivals[0].phase, "during");
        EXPECT_EQ(ex.arrivals[0].wparam, lobby_window_);
        EXPECT_EQ(ex.arrivals[0].data, c.request);
        EXPECT_EQ(ex.arrivals[0].bytes, WithNul(c.answer)) << c.request;
    }
    // Emotion request n is answered with number n + 1.
    for (int n = 0; n < 14; ++n) {
        Exchange ex = Send(*table, "self", 0x1E, WithNul(std::to_string(n)));
        ASSERT_EQ(ex.arrivals.size(), 1u) << n;
        std::string text = n == 0 ? "大笑" : n == 13 ? "再見 朋友" : "表情" + std::to_string(n + 1);
        EXPECT_EQ(ex.arrivals[0].bytes, WithNul(std::to_string(n + 1) + " " + text));
    }
    for (const char* bad : {"14", "99", "", "-1", "1x", "007"}) {
        Exchange ex = Send(*table, "self", 0x1E, WithNul(bad));
        EXPECT_TRUE(ex.arrivals.empty()) << bad;
    }
    // The game state is only noted.
    EXPECT_TRUE(Send(*table, "self", 0x21, WithNul("2")).arrivals.empty());
    EXPECT_TRUE(Send(*table, "self", 0x21, WithNul("1")).arrivals.empty());
    EXPECT_NE(LogText().find("game state 2"), std::string::npos);
    EXPECT_NE(LogText().find("game state 1"), std::string::npos);
}

TEST_F(LobbyTest, DefaultsGiveSixtyParameterTokensAndTheZoneCommandLine) {
    StartLobby("[Lobby]\nRoom=R9\n[Room]\nZoneCommandLine=QNVNEW -zone 3\n", "", kStartNone);
    auto table = StartClient("TableFrame", "vxk40217");
    Exchange ex = Send(*table, "self", 0x19, "");
    ASSERT_EQ(ex.arrivals.size(), 2u);
    std::string text = Field(ex.arrivals[0].bytes, 0, ex.arrivals[0].bytes.size());
    std::vector<std::string> tokens;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        tokens.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    ASSERT_EQ(tokens.size(), 60u) << text;
    EXPECT_EQ(tokens[18], "R9");
    EXPECT_EQ(tokens[44] + " " + tokens[45] + " " + tokens[46], "12 21 17");
    EXPECT_EQ(ex.arrivals[1].data, 0x66u);
    EXPECT_EQ(ex.arrivals[1].bytes, WithNul("QNVNEW -zone 3"));
}

// LOBBY_ALIVE goes to every table client that has asked something, on demand and on a timer.
TEST_F(LobbyTest, AliveReachesTheTableClients) {
    StartLobby("[Room]\nAliveSeconds=1\n", "", kStartNone);
    auto table = StartClient("TableFrame", "vxk40217");
    ASSERT_EQ(Send(*table, "self", 0x1B, "").arrivals.size(), 1u);
    ASSERT_TRUE(lobby_->WriteLine("alive"));
    std::vector<Arrival> got;  // the control line's and the timer's, in either order
    for (int i = 0; i < 3 && got.size() < 2; ++i) {
        Exchange w = Run(*table, kWaitForArrival);
        got.insert(got.end(), w.arrivals.begin(), w.arrivals.end());
    }
    ASSERT_GE(got.size(), 2u);
    for (const Arrival& a : got) {
        EXPECT_EQ(a.data, 0x18u);
        EXPECT_EQ(a.wparam, lobby_window_);
    }
}

std::string GameClassIdRecord(const std::string& cls, const std::string& title,
                              const std::string& game) {
    std::string rec(60, '\0');
    rec.replace(0, cls.size(), cls);
    rec.replace(20, title.size(), title);
    rec.replace(40, game.size(), game);
    return rec;
}

TEST_F(LobbyTest, LibraryGetsItsIdentityCommandLineAndServerTable) {
    StartLobby(
        "[User]\nFreeId=24680\nNickName=許功蓋\nTableId=42\nServerAddress=127.0.0.1\n"
        "ServerPort=17001\nMode=ServerSession\nIdentityCommand=17\n"
        "[Session]\nServerCode=AB12\nCreate=created\nCreatedCommand=15\n"
        "NewServerAddress=127.0.0.2\nNewServerPort=17002\n",
        "", kStartNone);
    auto library = StartClient("QNVFormClass", "QNVForm");

    // The announcement is answered with the identity before it returns.
    Exchange ex = Send(*library, "16", 0, GameClassIdRecord("QNVFormClass", "QNVForm", "vxk40217"));
    EXPECT_EQ(ex.end, "result 0");
    ASSERT_EQ(ex.arrivals.size(), 1u);
    const Arrival& id = ex.arrivals[0];
    EXPECT_EQ(id.phase, "during");
    EXPECT_EQ(id.wparam, 17u);
    ASSERT_EQ(id.bytes.size(), 152u);
    EXPECT_EQ(id.bytes.substr(0, 40), std::string(40, '\0'));
    EXPECT_EQ(Field(id.bytes, 40, 20), "24680");
    EXPECT_EQ(Field(id.bytes, 60, 40), "許功蓋");
    EXPECT_EQ(Le(id.bytes, 100, 4), 42u);
    EXPECT_EQ(Field(id.bytes, 104, 20), "127.0.0.1");
    EXPECT_EQ(Le(id.bytes, 124, 2), 17001u);
    EXPECT_EQ(Field(id.bytes, 128, 20), "ServerSession");

    // The game command line, inside the request.
    ex = Send(*library, "self", 35, WithNul("GAMEINFO 0 SERVCODE"));
    ASSERT_EQ(ex.arrivals.size(), 1u);
    EXPECT_EQ(ex.arrivals[0].phase, "during");
    EXPECT_EQ(ex.arrivals[0].wparam, 0u);
    EXPECT_EQ(ex.arrivals[0].data, 35u);
    EXPECT_EQ(ex.arrivals[0].bytes, WithNul("vxk40217 SERVCODE AB12"));

    // A server table: created after the request returned, then the command line is asked for
    // inside "session created", then the table id.
    ex = Send(*library, "9", 9, "121 vxk40217 New");
    EXPECT_EQ(ex.end, "result 0");
    EXPECT_TRUE(ex.arrivals.empty());
    std::vector<Arrival> later;
    for (int i = 0; i < 3 && later.size() < 3; ++i) {
        Exchange w = Run(*library, kWaitForArrival);
        later.insert(later.end(), w.arrivals.begin(), w.arrivals.end());
    }
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[0].wparam, 15u);
    EXPECT_EQ(Field(later[0].bytes, 104, 20), "127.0.0.2");
    EXPECT_EQ(Le(later[0].bytes, 124, 2), 17002u);
    EXPECT_EQ(later[1].phase, "during");  // inside the library's GAMEINFO request
    EXPECT_EQ(later[1].data, 35u);
    EXPECT_EQ(later[2].wparam, 7u);
    EXPECT_EQ(Le(later[2].bytes, 100, 4), 42u);

    // Activation answers 1; game data for the lobby is logged.
    EXPECT_EQ(Send(*library, "10", 0, "").end, "result 1");
    EXPECT_EQ(Send(*library, "14", 1234, "xyz").end, "result 0");
    std::string log = LogText();
    EXPECT_NE(log.find("request \"121 vxk40217 New\""), std::string::npos);
    EXPECT_NE(log.find("activate"), std::string::npos);
    EXPECT_NE(log.find("game data data=1234 hex=78797A"), std::string::npos);
}

// The hall's start command and the shop's hand the lobby the port their server took: each option
// wins over its entry in the file ([User] ServerPort, [Shop] ServerPort), and a port that is
// none is refused with the usage.
TEST_F(LobbyTest, TheServersPortsGivenWinOverTheFiles) {
    const std::string errors = root_.path() + "/errors.txt";
    for (const char* option : {"--server-port", "--shop-port"}) {
        for (const char* bad : {"65536", "-1", "12a", "", "0x10", "999999"}) {
            SCOPED_TRACE(std::string(option) + " " + bad);
            ChildProcess lobby({LOBBY_PROGRAM, "--ini", zone_ + "/none.ini", option, bad}, "",
                               errors);
            const auto status = lobby.Wait(kHangMs);
            ASSERT_TRUE(status) << "the lobby runs on";
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
            EXPECT_EQ(plat::ReadWholeFile(errors).value_or("").rfind("usage: lobby ", 0), 0u);
        }
    }
    StartLobby(
        "[User]\nServerAddress=127.0.0.1\nServerPort=17001\n[Shop]\nServerPort=17002\n"
        "RoomName=R7\nId=member01\nNumber=10001\nNickName=n\nPassWord=pw\n",
        "", {"--server-port", "17005", "--shop-port", "17006", "--start", "none"});
    auto library = StartClient("QNVFormClass", "QNVForm");
    Exchange ex = Send(*library, "16", 0, GameClassIdRecord("QNVFormClass", "QNVForm", "vxk40217"));
    ASSERT_EQ(ex.arrivals.size(), 1u);
    ASSERT_EQ(ex.arrivals[0].bytes.size(), 152u);
    EXPECT_EQ(Le(ex.arrivals[0].bytes, 124, 2), 17005u);
    auto shop = StartClient("ShopFrame", "QNVClient");
    ex = Send(*shop, "self", 1214, WithNul("BJ_SHOPSERVER"));
    ASSERT_EQ(ex.arrivals.size(), 1u);
    EXPECT_EQ(ex.arrivals[0].bytes, WithNul("127.0.0.1 17006 R7 member01 10001 n pw"));
}

TEST_F(LobbyTest, ServerTableRefusedAndBadAnnouncementsIgnored) {
    StartLobby("[User]\nMode=ServerSession\nIdentityCommand=3\n[Session]\nCreate=failed\n", "",
               kStartNone);
    auto library = StartClient("QNVFormClass", "QNVForm");
    // Too short: ignored, nothing sent back.
    EXPECT_TRUE(Send(*library, "16", 0, std::string(30, 'x')).arrivals.empty());
    // A window that is not there: nothing sent back either.
    EXPECT_TRUE(Send(*library, "16", 0, GameClassIdRecord("NoSuchClass", "QNVForm", "vxk40217"))
                    .arrivals.empty());
    Exchange ex = Send(*library, "16", 0, GameClassIdRecord("QNVFormClass", "QNVForm", "vxk40217"));
    ASSERT_EQ(ex.arrivals.size(), 1u);
    EXPECT_EQ(ex.arrivals[0].wparam, 3u);

    EXPECT_TRUE(Send(*library, "9", 9, "121 vxk40217 New").arrivals.empty());
    Exchange w = Run(*library, kWaitForArrival);
    ASSERT_EQ(w.arrivals.size(), 1u);
    EXPECT_EQ(w.arrivals[0].wparam, 11u);
    EXPECT_NE(LogText().find("ignored: announcement of 30 bytes"), std::string::npos);
}

TEST_F(LobbyTest, ControlInputSendsTheOptionalCommands) {
    StartLobby("[User]\nTableId=5\n", "", kStartNone);
    auto library = StartClient("QNVFormClass", "QNVForm");
    ASSERT_EQ(Send(*library, "16", 0, GameClassIdRecord("QNVFormClass", "QNVForm", "vxk40217"))
                  .arrivals.size(),
              1u);
    struct Case {
        std::string control;
        std::uint64_t wparam;
        std::size_t size;
    };
    // A table id that does not fit the record is not sent; the next line still is.
    ASSERT_TRUE(lobby_->WriteLine("send 8 99999999999"));
    for (const Case& c : std::vector<Case>{{"send 8 99", 8, 152},
                                           {"send 6", 6, 1104},
                                           {"send 13 hello", 13, 6},
                                           {"send 11", 11, 0}}) {
        ASSERT_TRUE(lobby_->WriteLine(c.control));
        Exchange w = Run(*library, kWaitForArrival);
        ASSERT_EQ(w.arrivals.size(), 1u) << c.control;
        EXPECT_EQ(w.arrivals[0].wparam, c.wparam);
        EXPECT_EQ(w.arrivals[0].bytes.size(), c.size);
        if (c.wparam == 8) {
            EXPECT_EQ(Le(w.arrivals[0].bytes, 100, 4), 99u);
        }
    }
    EXPECT_NE(LogText().find("ignored: table id \"99999999999\""), std::string::npos);
}

TEST_F(LobbyTest, ShopGetsItsServerAndLoginDuringOrAfterItsRequest) {
    for (const char* reply : {"during", "later"}) {
        SCOPED_TRACE(reply);
        StartLobby(std::string("[Shop]\nServerAddress=127.0.0.1\nServerPort=15962\nRoomName=R7\n"
                               "Id=member01\nNumber=10001\nNickName=玩家一\nPassWord=pw1234\n"
                               "Reply=") +
                       reply + "\nReplyDelayMs=50\n",
                   "", kStartNone);
        auto shop = StartClient("ShopFrame", "QNVClient");
        Exchange ex = Send(*shop, "self", 1214, WithNul("BJ_SHOPSERVER"));
        if (std::string(reply) == "later") {
            EXPECT_TRUE(ex.arrivals.empty());
            ex = Run(*shop, kWaitForArrival);
        }
        ASSERT_EQ(ex.arrivals.size(), 1u);
        EXPECT_EQ(ex.arrivals[0].phase, reply);
        EXPECT_EQ(ex.arrivals[0].data, 1215u);
        EXPECT_EQ(ex.arrivals[0].bytes, WithNul("127.0.0.1 15962 R7 member01 10001 玩家一 pw1234"));
        // Another request text is not the shop's.
        EXPECT_TRUE(Send(*shop, "self", 1214, WithNul("BJ_OTHER")).arrivals.empty());
        EXPECT_EQ(LogText().find("pw1234"), std::string::npos) << "the password was logged";
        shop.reset();
        lobby_.reset();
        plat::RemoveFile(zone_ + "/lobby.log");
    }
}

// The lobby writes qnvrun.dat and starts the program in its own folder.
TEST_F(LobbyTest, StartsTheProgramsInTheirFolders) {
    struct Case {
        std::string ini;
        std::string folder;
        std::string args;
        std::string qnvrun;
    };
    const std::vector<Case> cases = {
        {"Start=join\nRoom=R1\n", "vxk40217", "-join -room R1", "-join -room R1"},
        {"Start=create\nRoom=R2\n", "vxk40217", "-create -room R2", "-create -room R2"},
        {"Start=match\nRoom=R3\nPassCommandLine=0\n", "vxk40217", "", "-match -room R3"},
        {"Start=shop\n", "QNVClient", "", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        for (const char* dir : {"/vxk40217", "/QNVClient"}) {
            mkdir((zone_ + dir).c_str(), 0755);
            plat::RemoveFile(zone_ + dir + "/started.txt");
        }
        plat::RemoveFile(zone_ + "/qnvrun.dat");
        symlink(LOBBY_CLIENT, (zone_ + "/vxk40217/vxk40217").c_str());
        symlink(LOBBY_CLIENT, (zone_ + "/QNVClient/QNVClient").c_str());
        StartLobby("[Lobby]\nGame=vxk40217/vxk40217\nShop=QNVClient\\QNVClient\n" + c.ini);
        std::string started = zone_ + "/" + c.folder + "/started.txt";
        std::optional<std::string> text;
        Within(
            kHangMs, [&] { return (text = plat::ReadWholeFile(started)).has_value(); }, 20);
        ASSERT_TRUE(text) << "the program was not started";
        EXPECT_EQ(*text, "args=" + c.args + "\ncwd=" + zone_ + "/" + c.folder +
                             "\nqnvrun=" + c.qnvrun + "\n");
        lobby_.reset();
    }
}

// The program the lobby starts gets the standard descriptors and nothing else: not the lobby's
// log, which a table would otherwise hold open for as long as it runs, and not what the lobby
// was itself given, as the hall's start command gives it the pipe whose end tells the game
// server that the lobby has gone.
TEST_F(LobbyTest, TheStartedProgramGetsOnlyTheStandardDescriptors) {
    mkdir((zone_ + "/vxk40217").c_str(), 0755);
    symlink(LOBBY_CLIENT, (zone_ + "/vxk40217/vxk40217").c_str());
    ASSERT_TRUE(plat::WriteFileAtomic(zone_ + "/lobby.ini",
                                      "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\n"));
    const int pipe_ends[] = {5, 9};
    ChildProcess lobby({"/bin/sh", "-c", "exec \"$0\" --ini \"$1\" 5</dev/null 9>/dev/null",
                        LOBBY_PROGRAM, zone_ + "/lobby.ini"});
    auto line = lobby.ReadLine();
    ASSERT_TRUE(line && line->rfind("ready ", 0) == 0) << line.value_or("(nothing)");
    // The lobby holds what it was given.
    for (int fd : pipe_ends)
        EXPECT_TRUE(std::filesystem::exists("/proc/" + std::to_string(lobby.pid()) + "/fd/" +
                                            std::to_string(fd)))
            << fd;
    std::optional<std::string> started;
    Within(
        kHangMs,
        [&] {
            return (started = plat::ReadWholeFile(zone_ + "/vxk40217/started.txt")).has_value();
        },
        20);
    ASSERT_TRUE(started) << "the program was not started";
    const std::string descriptors =
        plat::ReadWholeFile(zone_ + "/vxk40217/descriptors.txt").value_or("(none)");
    std::set<int> numbers;
    for (std::size_t at = 0; at < descriptors.size();) {
        const std::size_t end = descriptors.find('\n', at);
        numbers.insert(std::atoi(descriptors.c_str() + at));
        at = end == std::string::npos ? descriptors.size() : end + 1;
    }
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2})) << descriptors;
    EXPECT_NE(LogText().find("started pid="), std::string::npos);  // the log was written
}

// A lobby whose standard output nobody reads (its reader gone, as a terminal closed) is not ended
// by its "ready": it starts its program and answers. Started with its stop signals ignored (as in
// the background of a shell), it gives its program the default action for them and for SIGPIPE,
// which it ignores itself.
TEST_F(LobbyTest, ALobbyWhoseOutputHasNoReaderStartsAndServesItsProgram) {
    mkdir((zone_ + "/vxk40217").c_str(), 0755);
    symlink(LOBBY_CLIENT, (zone_ + "/vxk40217/vxk40217").c_str());
    ASSERT_TRUE(plat::WriteFileAtomic(zone_ + "/lobby.ini",
                                      "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\n"));
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    close(out[0]);
    // The lobby starts with SIGPIPE's default action and its stop signals ignored.
    struct sigaction ignore {
    }, pipe_default{}, term_before{}, int_before{}, pipe_before{};
    ignore.sa_handler = SIG_IGN;
    pipe_default.sa_handler = SIG_DFL;
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &term_before), 0);
    ASSERT_EQ(sigaction(SIGINT, &ignore, &int_before), 0);
    ASSERT_EQ(sigaction(SIGPIPE, &pipe_default, &pipe_before), 0);
    lobby_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec \"$0\" --ini \"$1\" >&" + std::to_string(out[1]) + " " +
                                     std::to_string(out[1]) + ">&-",
                                 LOBBY_PROGRAM, zone_ + "/lobby.ini"});
    sigaction(SIGTERM, &term_before, nullptr);
    sigaction(SIGINT, &int_before, nullptr);
    sigaction(SIGPIPE, &pipe_before, nullptr);
    close(out[1]);
    ASSERT_TRUE(lobby_->started());

    std::optional<std::string> ignored;
    std::optional<int> ended;
    Within(
        kHangMs,
        [&] {
            return (plat::FileExists(zone_ + "/vxk40217/started.txt") &&
                    (ignored = plat::ReadWholeFile(zone_ + "/vxk40217/ignored.txt"))) ||
                   (ended = lobby_->Wait(0));
        },
        20);
    ASSERT_FALSE(ended) << "the lobby ended: " << *ended;
    ASSERT_TRUE(ignored) << "the program was not started: " << LogText();
    for (int sig : {SIGPIPE, SIGTERM, SIGINT})
        EXPECT_EQ(("\n" + *ignored).find("\n" + std::to_string(sig) + "\n"), std::string::npos)
            << "signal " << sig << " ignored: " << *ignored;
    // The lobby still answers.
    auto table = StartClient("TableFrame", "vxk40217");
    EXPECT_EQ(Send(*table, "self", 0x1B, "").arrivals.size(), 1u);
    EXPECT_FALSE(lobby_->Wait(0)) << "the lobby has ended";
}

// A lobby killed between the writing of qnvrun.dat's temporary file and its rename left that
// file behind: a later lobby that writes qnvrun.dat removes it, and only the temporary files of
// qnvrun.dat whose writer no longer runs.
TEST_F(LobbyTest, ALobbyRemovesTheRunFileALobbyKilledInItsWriteLeft) {
    mkdir((zone_ + "/vxk40217").c_str(), 0755);
    symlink(LOBBY_CLIENT, (zone_ + "/vxk40217/vxk40217").c_str());
    // A writer that has ended: a process of the test's, collected.
    ChildProcess ended({"/bin/true"});
    const pid_t ended_pid = ended.pid();
    ASSERT_TRUE(ended.Wait());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"qnvrun.dat.tmp" + std::to_string(ended_pid), true},
        {"qnvrun.dat.tmp999999999", true},  // above any process number
        {"qnvrun.dat.tmp1", false},         // its writer runs
        {"lobby.ini.tmp999999999", false},  // another file's
    };
    for (const auto& c : cases)
        ASSERT_TRUE(plat::WriteFileAtomic(zone_ + "/" + c.name, "-join -room R0"));
    StartLobby("[Lobby]\nGame=vxk40217/vxk40217\nStart=join\n");
    Within(
        kHangMs, [&] { return plat::FileExists(zone_ + "/vxk40217/started.txt"); }, 20);
    ASSERT_TRUE(plat::FileExists(zone_ + "/vxk40217/started.txt"));
    EXPECT_EQ(plat::ReadWholeFile(zone_ + "/qnvrun.dat"), "-join -room R1");
    for (const auto& c : cases)
        EXPECT_EQ(plat::PathExists(zone_ + "/" + c.name), !c.removed) << c.name;
}

// The hall's and the shop's lobbies may write one log: each line names the lobby that wrote it,
// after its time.
TEST_F(LobbyTest, EachLineOfTheLogNamesItsLobby) {
    const std::string log = zone_ + "/lobby.log";
    std::vector<std::unique_ptr<ChildProcess>> lobbies;
    std::map<std::string, int> expected;  // two lines each: open, closing
    for (const char* link : {"/link-a", "/link-b"}) {
        // Each lobby in a link folder of its own, as two members' are.
        setenv("QNV_LINK_DIR", (root_.path() + link).c_str(), 1);
        StartLobby("", "", {"--start", "none", "--log", log});
        if (HasFatalFailure()) return;
        expected[std::to_string(lobby_->pid())] = 2;
        lobbies.push_back(std::move(lobby_));
    }
    for (auto& lobby : lobbies) {
        ASSERT_TRUE(lobby->WriteLine("quit"));
        ASSERT_TRUE(lobby->Wait());
    }
    std::map<std::string, int> lines;  // by the lobby named
    std::istringstream text(plat::ReadWholeFile(log).value_or(""));
    for (std::string line; std::getline(text, line);) {
        // "HH:MM:SS.mmm [pid] ..."
        ASSERT_GT(line.size(), 15u) << line;
        ASSERT_EQ(line[12], ' ') << line;
        const std::size_t end = line.find("] ");
        ASSERT_TRUE(line[13] == '[' && end != std::string::npos) << line;
        ++lines[line.substr(14, end - 14)];
    }
    EXPECT_EQ(lines, expected) << plat::ReadWholeFile(log).value_or("");
}

// A program whose start cannot be set up is not started: it would run in the lobby's folder or
// hold the lobby's descriptors. The lobby says which step failed in one line and stops with
// status 1. The closing of the lobby's descriptors is refused by the C library when the
// descriptor limit does not reach past the standard three: the limit is lowered once the lobby
// has opened its window and its log and waits to say it is ready, on an output that is full.
TEST_F(LobbyTest, AProgramWhoseStartCannotBeSetUpIsNotStarted) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime opens descriptors of its own to check what it reports; under a
    // limit of three it reports what it cannot check.
    GTEST_SKIP() << "a limit of three descriptors starves the sanitizers' runtime";
#endif
    const std::string errors = root_.path() + "/errors.txt";
    mkdir((zone_ + "/shop").c_str(), 0755);
    symlink(LOBBY_CLIENT, (zone_ + "/shop/shop").c_str());
    ASSERT_TRUE(plat::WriteFileAtomic(zone_ + "/lobby.ini",
                                      "[Lobby]\nShop=shop/shop\nStart=shop\nExitWithProgram=1\n"));
    // The lobby's output: a pipe of one page, full before the lobby starts.
    testing_support::FullPipe out;
    ASSERT_TRUE(out.made());
    fcntl(out.write_end(), F_SETFD, 0);
    ChildProcess lobby({"/bin/sh", "-c",
                        "exec \"$0\" --ini \"$1\" >&" + std::to_string(out.write_end()) + " " +
                            std::to_string(out.write_end()) + ">&-",
                        LOBBY_PROGRAM, zone_ + "/lobby.ini"},
                       "", errors);
    out.CloseWriteEnd();
    ASSERT_TRUE(lobby.started());
    // Blocked in its write of "ready" to its output.
    const std::optional<bool> writing = testing_support::WaitsInWriteTo(lobby.pid(), 1, kHangMs);
    if (!writing) GTEST_SKIP() << "this kernel does not tell which call a process waits in";
    ASSERT_TRUE(*writing) << plat::ReadWholeFile(errors).value_or("");
    ASSERT_TRUE(testing_support::LimitDescriptors(lobby.pid(), 3));
    // Emptied, the output takes the line.
    std::string said;
    char chunk[4096];
    for (ssize_t n; said.find('\n') == std::string::npos &&
                    (n = read(out.read_end(), chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    EXPECT_EQ(said.substr(out.filled).rfind("ready ", 0), 0u) << said.substr(out.filled);

    const auto status = lobby.Wait(kHangMs);
    ASSERT_TRUE(status) << "the lobby runs on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    EXPECT_EQ(plat::ReadWholeFile(errors).value_or("(none)"),
              "lobby: cannot set up the start of " + zone_ +
                  "/shop/shop (closing the lobby's descriptors: Bad file descriptor): stopping\n");
    EXPECT_EQ(LogText().find("started pid="), std::string::npos) << LogText();
    EXPECT_FALSE(plat::PathExists(zone_ + "/shop/started.txt"));
}

// A log path that names no regular file is refused at once, said on stderr, and the lobby runs
// without a log: a named pipe no one reads would otherwise hold it before its window for good.
TEST_F(LobbyTest, ALogThatIsNoRegularFileIsRefusedAndTheLobbyRunsWithoutOne) {
    const std::string errors = root_.path() + "/errors.txt";
    ASSERT_EQ(mkfifo((zone_ + "/pipe.log").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((zone_ + "/folder.log").c_str(), 0755), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"pipe.log", "not a regular file"}, {"folder.log", "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartLobby(std::string("[Lobby]\nStart=none\nLog=") + c.name + "\n", errors);
        if (HasFatalFailure()) return;
        auto table = StartClient("TableFrame", "vxk40217");
        EXPECT_EQ(Send(*table, "self", 0x1B, "").arrivals.size(), 1u);  // it answers
        table.reset();
        lobby_.reset();
        EXPECT_EQ(plat::ReadWholeFile(errors).value_or("(none)"),
                  "lobby: no log: " + zone_ + "/" + c.name + ": " + c.why + "\n");
    }
    struct stat st {};
    ASSERT_EQ(stat((zone_ + "/pipe.log").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// When qnvrun.dat cannot be written the lobby does not start the table client (which would read
// no start order, or an old one) and stops, saying why.
TEST_F(LobbyTest, AnUnwritableRunFileStopsTheLobbyWithItsReason) {
    const std::string errors = root_.path() + "/errors.txt";
    mkdir((zone_ + "/vxk40217").c_str(), 0755);
    symlink(LOBBY_CLIENT, (zone_ + "/vxk40217/vxk40217").c_str());
    ASSERT_EQ(mkdir((zone_ + "/qnvrun.dat").c_str(), 0755), 0);  // no file can take its place
    StartLobby("[Lobby]\nGame=vxk40217/vxk40217\nStart=join\n", errors);
    auto status = lobby_->Wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
    EXPECT_EQ(plat::ReadWholeFile(errors).value_or("(none)"),
              "lobby: cannot write " + zone_ + "/qnvrun.dat (Is a directory): stopping without " +
                  "starting " + zone_ + "/vxk40217/vxk40217\n");
    EXPECT_FALSE(plat::PathExists(zone_ + "/vxk40217/started.txt"));
}

// Settings that are there but cannot be read are no missing file, whose defaults would run a
// lobby other than the one asked for: the lobby says which file and why in one line and stops
// before its window, its log, qnvrun.dat or the program its options name. The same for --ini and
// for the lobby.ini beside the program; a named pipe without a writer does not hold it.
TEST_F(LobbyTest, SettingsThatCannotBeReadStopTheLobbyWithTheirReason) {
    const std::string errors = root_.path() + "/errors.txt";
    const std::string ini = zone_ + "/lobby.ini";
    const std::string game = zone_ + "/vxk40217/vxk40217";
    ASSERT_EQ(mkdir((zone_ + "/vxk40217").c_str(), 0755), 0);
    ASSERT_EQ(symlink(LOBBY_CLIENT, game.c_str()), 0);
    // A copy of the lobby in the zone folder reads the lobby.ini there when given no --ini.
    const std::string beside = zone_ + "/lobby";
    ASSERT_TRUE(std::filesystem::copy_file(LOBBY_PROGRAM, beside));
    enum class Kind { kPipe, kFolder, kLinkLoop, kDevice };
    const struct {
        const char* what;
        Kind kind;
        bool named;  // by --ini, else the one beside the program
        const char* why;
    } cases[] = {
        {"a named pipe without a writer", Kind::kPipe, true, "not a regular file"},
        {"a folder", Kind::kFolder, true, "Is a directory"},
        {"a link loop", Kind::kLinkLoop, true, "Too many levels of symbolic links"},
        {"a character device", Kind::kDevice, true, "not a regular file"},
        {"a named pipe beside the program", Kind::kPipe, false, "not a regular file"},
        {"a folder beside the program", Kind::kFolder, false, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<testing_support::PipeWatch> pipe;
        switch (c.kind) {
            case Kind::kPipe:
                pipe.emplace(ini);
                ASSERT_TRUE(pipe->Made());
                break;
            case Kind::kFolder:
                ASSERT_EQ(mkdir(ini.c_str(), 0755), 0);
                break;
            case Kind::kLinkLoop:
                ASSERT_EQ(symlink("lobby.ini", ini.c_str()), 0);
                break;
            case Kind::kDevice:
                ASSERT_EQ(symlink("/dev/null", ini.c_str()), 0);
                break;
        }
        std::vector<std::string> argv{c.named ? std::string(LOBBY_PROGRAM) : beside};
        if (c.named) argv.insert(argv.end(), {"--ini", ini});
        argv.insert(argv.end(), {"--start", "join", "--game", game});
        ChildProcess lobby(argv, "", errors);
        const auto status = lobby.Wait(kHangMs);
        ASSERT_TRUE(status) << "the lobby runs on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
        EXPECT_EQ(plat::ReadWholeFile(errors).value_or("(none)"),
                  "lobby: cannot read " + ini + " (" + c.why + "): stopping\n");
        EXPECT_FALSE(plat::PathExists(zone_ + "/qnvrun.dat"));
        EXPECT_FALSE(plat::PathExists(zone_ + "/lobby.log"));
        EXPECT_FALSE(plat::PathExists(zone_ + "/vxk40217/started.txt"));
        if (pipe) {
            EXPECT_FALSE(pipe->Waited());
            pipe.reset();
        }
        std::filesystem::remove(ini);
    }
}

// A lobby that would start no program without being asked for none says why in one line and
// stops before its window, its log or anything else, with a failure: it would only wait, and
// whoever started it with it. Settings that are not there give every setting its default, said
// in one line too. Asked for none, by the file or the options, or told to start a program, the
// lobby runs and says nothing more.
TEST_F(LobbyTest, ALobbyThatWouldStartNothingSaysWhyAndStops) {
    const std::string errors = root_.path() + "/errors.txt";
    const std::string ini = zone_ + "/lobby.ini";
    ASSERT_EQ(mkdir((zone_ + "/vxk40217").c_str(), 0755), 0);
    ASSERT_EQ(symlink(LOBBY_CLIENT, (zone_ + "/vxk40217/vxk40217").c_str()), 0);
    const std::string stops = ": no table starts: stopping\n";
    const std::string missing = "lobby: " + ini + " is not there";
    const struct {
        std::optional<std::string> file;  // none: no file
        std::vector<std::string> options;
        std::string said;
        bool runs;
    } cases[] = {
        {std::nullopt, {}, missing + ", and the defaults start no table: stopping\n", false},
        {std::nullopt, {"--start", "join"}, missing + ": running on the defaults\n", true},
        {std::nullopt, {"--start", "none"}, missing + ": running on the defaults\n", true},
        {"", {}, "lobby: " + ini + " is empty" + stops, false},
        {"; nothing\n", {}, "lobby: " + ini + " has no [Lobby] section" + stops, false},
        {"[Lobby\nStart=join\n[Room]\n",
         {},
         "lobby: " + ini + " has no [Lobby] section" + stops,
         false},
        {"[Lobby]\nStrat=join\n",
         {},
         "lobby: " + ini + " has no Start in its [Lobby] section" + stops,
         false},
        {"[Lobby]\nStart=jion\n",
         {},
         "lobby: " + ini + " says Start=jion, which is none of join, create, match, shop and none" +
             stops,
         false},
        {"[Lobby]\nStart=None\x01\n",
         {},
         "lobby: " + ini +
             " says Start=None\\x01, which is none of join, create, match, shop and none" + stops,
         false},
        {"[Lobby]\nStart=" + std::string(60, 'j') + "\n",
         {},
         "lobby: " + ini + " says Start=" + std::string(40, 'j') +
             "..., which is none of join, create, match, shop and none" + stops,
         false},
        {"[lobby]\r\nstart=none\r\n", {}, "", true},
        {"[Lobby]\nStart=jion\n", {"--start", "none"}, "", true},
        {"", {"--start", "none"}, "", true},
        {"[Lobby]\nStart=jion\n", {"--start", "join"}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)") + " " + ::testing::PrintToString(c.options));
        std::filesystem::remove(ini);
        std::filesystem::remove(zone_ + "/lobby.log");
        if (c.file) {
            ASSERT_TRUE(plat::WriteFileAtomic(ini, *c.file));
        }
        std::vector<std::string> argv{LOBBY_PROGRAM, "--ini", ini};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        ChildProcess lobby(argv, "", errors);
        const auto line = lobby.ReadLine();
        if (c.runs) {
            ASSERT_TRUE(line && line->rfind("ready ", 0) == 0) << line.value_or("(nothing)");
        } else {
            EXPECT_EQ(line, std::nullopt);
            const auto status = lobby.Wait();
            ASSERT_TRUE(status) << "the lobby runs on";
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
            EXPECT_FALSE(plat::PathExists(zone_ + "/lobby.log"));
        }
        EXPECT_EQ(plat::ReadWholeFile(errors).value_or("(none)"), c.said);
    }
}

// With ExitWithProgram=1 the lobby ends when its program has ended, and ends as the program did:
// with its status, or 128 and the signal that ended it.
TEST_F(LobbyTest, EndingWithItsProgramTheLobbyEndsAsItDid) {
    ASSERT_EQ(mkdir((zone_ + "/game").c_str(), 0755), 0);
    const struct {
        const char* ends;  // the program's last command
        int status;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -KILL $$", 128 + SIGKILL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ends);
        ASSERT_TRUE(plat::WriteFileAtomic(zone_ + "/game/game",
                                          std::string("#!/bin/sh\n") + c.ends + "\n"));
        ASSERT_EQ(chmod((zone_ + "/game/game").c_str(), 0755), 0);
        StartLobby("[Lobby]\nGame=game/game\nStart=join\nExitWithProgram=1\n");
        if (HasFatalFailure()) return;
        const auto status = lobby_->Wait(kHangMs);
        ASSERT_TRUE(status) << "the lobby runs on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.status) << *status;
        lobby_.reset();
    }
}

TEST_F(LobbyTest, StopSignalEndsTheLobbyCleanly) {
    StartLobby("", "", kStartNone);
    ASSERT_EQ(kill(lobby_->pid(), SIGTERM), 0);
    auto status = lobby_->Wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_NE(LogText().find("stop signal"), std::string::npos);
    EXPECT_EQ(plat::FindWindow("VEVUZara", "QNVZone"), 0u);
}

}  // namespace

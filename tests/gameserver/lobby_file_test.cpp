// The house reads the zone's lobby.ini as the lobby reads it. Damaged copies of the file (bytes
// deleted, doubled and replaced, lines cut, doubled and swapped, headers without their "]", CR LF
// line ends, zero bytes, names in another case, a room parameter text of their own, some longer
// than the table keeps) are read by the lobby's own settings reader, and what it would send the
// table client is read by the table client's own code; the house (house_reads.py, one run over
// every copy) must find the same room, the same text and the same tokens, and deal every room
// whose bets it can deal, naming the file, the room and the bets of any other.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GameMessage.h"
#include "LobbyLink.h"
#include "TableState.h"
#include "child_process.h"
#include "config.h"
#include "plat/files.h"

namespace {

constexpr int kCopies = 1000;

std::string Hex(std::string_view bytes) {
    std::string out;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::string Unhex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(separator, at)) != std::string::npos; at = end + 1)
        parts.push_back(text.substr(at, end - at));
    parts.push_back(text.substr(at));
    return parts;
}

// Damaged copies of a lobby file, the same for every run.
class Damage {
public:
    explicit Damage(std::string zone_file) : zone_(std::move(zone_file)) {}

    std::string Next() {
        std::string text = zone_;
        // Names of the lobby's in another case, a room of the copy's own.
        if (Pick(3) == 0)
            Replace(text, "[Lobby]\n", OneOf({"[LOBBY]\n", "[lobby]\n", "[lObBy]\n"}));
        if (Pick(3) == 0)
            Replace(text, "\nRoom=R1\n",
                    std::string("\n") + OneOf({"Room", "ROOM", "room"}) + "=" +
                        OneOf({"高手區1", "R7", "", "A B", "R\xa4", "\tR9"}) + "\n");
        if (Pick(2)) AddParameter(text);
        for (int n = 1 + Pick(4); n > 0; --n)
            DamageOnce(text);
        return text;
    }

private:
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    template <typename T>
    T OneOf(std::initializer_list<T> choices) {
        return choices.begin()[Pick(choices.size())];
    }
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        if (const std::size_t at = text.find(from); at != std::string::npos)
            text.replace(at, from.size(), to);
    }

    // A room parameter text of the copy's own (the zone's file has none), in one of the places
    // the lobby does or does not look.
    void AddParameter(std::string& text) {
        const std::initializer_list<const char*> bets = {
            "100",         "10000", "0",  "-5",    "+200",       "5000",
            "99999999999", "12abc", "50", "\v300", "2147483648", "-2147483649"};
        std::vector<std::string> tokens;
        std::istringstream words(lobby::DefaultParameterText("R1"));
        for (std::string word; words >> word;)
            tokens.push_back(word);
        tokens[8] = OneOf({"0", "1", "01", "1x", "2", "-1"});
        tokens[11] = OneOf(bets);
        tokens[12] = OneOf(bets);
        tokens[15] = OneOf({"30", "0", "601", "600", "15x", "-0"});
        tokens[18] = OneOf({"R7", "高手區1", "\xa4", "R1\r", "x\v"});
        // Now and then a first token so long that the table keeps only part of the text, cut
        // anywhere, on a two-byte character or not.
        if (Pick(4) == 0) {
            std::string pad;
            for (std::size_t n = 4000 + Pick(120); pad.size() < n;)
                pad += OneOf({"a", "\xa4\x40", "\xa4", "9"});
            tokens[0] = pad;
        }
        std::string parameter;
        for (const auto& token : tokens)
            parameter += (parameter.empty() ? "" : OneOf({" ", "\t", "  ", " \t "})) + token;
        // Before it in its section, now and then, a line the lobby passes over.
        const std::string line =
            std::string(OneOf({"", "", "[Emotions\n", "; Parameter=0\n", "[x=1\n", "x\n"})) +
            OneOf({"Parameter=", "PARAMETER=", "parameter=", "Parameter =", " Parameter="}) +
            parameter + "\n";
        switch (Pick(4)) {
            case 0:  // in the zone's [Room], its name in any case
            case 1:
                Replace(text, "[Room]\n",
                        OneOf({"[Room]\n", "[ROOM]\n", "[room]\n", "[Room] the room\n"}));
                text.insert(text.find("\nPosition=") + 1, line);
                break;
            case 2:  // in a second section of that name, or a first after a damage
                text += std::string(OneOf({"[room]\n", "[Room\n", "[ROOM] again\n"})) + line;
                break;
            default:  // in another section
                text.insert(text.find("\nGame=") + 1, line);
                break;
        }
    }

    void DamageOnce(std::string& text) {
        if (text.empty()) return;
        const std::size_t at = Pick(text.size());
        switch (Pick(12)) {
            case 0:  // bytes deleted
                text.erase(at, 1 + Pick(16));
                break;
            case 1:  // bytes doubled elsewhere
                text.insert(Pick(text.size()), text.substr(at, 1 + Pick(40)));
                break;
            case 2:  // a byte replaced
                text[at] = OneOf({'\0', '\r', '\n', '\t', ' ', '[', ']', '=', ';', '0', '1', '9',
                                  '-', '+', '\v', '\xa4', '\x81', '\xff'});
                break;
            case 3:  // a line cut
                text.insert(at, "\n");
                break;
            case 4:  // a header's "]" gone
                if (std::size_t close = text.find(']', at); close != std::string::npos)
                    text.erase(close, 1);
                break;
            case 5: {  // CR LF line ends
                std::string crlf;
                for (char c : text)
                    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
                text = crlf;
                break;
            }
            case 6:  // zero bytes
                text.insert(at, std::string(1 + Pick(3), '\0'));
                break;
            case 7:  // letters in the other case
                for (std::size_t i = at, end = at + 1 + Pick(30); i < end && i < text.size(); ++i)
                    if (std::isalpha(static_cast<unsigned char>(text[i]))) text[i] ^= 0x20;
                break;
            case 8:    // a line doubled elsewhere
            case 9: {  // or two lines swapped
                std::vector<std::string> lines;
                std::istringstream in(text);
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line + "\n");
                const std::size_t i = Pick(lines.size()), j = Pick(lines.size());
                if (Pick(2))
                    std::swap(lines[i], lines[j]);
                else
                    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(j), lines[i]);
                text.clear();
                for (const auto& line : lines)
                    text += line;
                break;
            }
            case 10:  // stray CRs
                text.insert(at, OneOf({"\r", "\r\r", "\r\n\r"}));
                break;
            default:  // the signs of the lines' kinds
                text.insert(at, OneOf({"=", " = ", "[", "]", ";", "\n[", "\n;"}));
                break;
        }
    }

    std::string zone_;
    std::mt19937 rng_{20261217};
};

// A token the table client takes: whether the text has it, and what the client makes of it.
struct Token {
    bool present;
    int value;
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Token& t) {
    return t.present ? out << t.value : out << "(none)";
}

// What the table client makes of a parameter text: its own reader, run from two records that
// differ wherever the text can write, so that a token the text lacks shows as such.
std::map<int, Token> TableReading(std::string_view text) {
    PinchSetting pinch[2];
    ServerInfo room[2];
    for (int n = 0; n < 2; ++n) {
        room[n].tableSize = room[n].minBet = room[n].maxBet = 2 + n;
        for (std::int32_t* v :
             {&pinch[n].pointMin, &pinch[n].pointMax, &pinch[n].pointStart, &pinch[n].countMin,
              &pinch[n].countMax, &pinch[n].countStart, &pinch[n].lockMask})
            *v = 2 + n;
        for (auto& option : pinch[n].options)
            option = static_cast<std::uint8_t>(2 + n);
        ProcParameterText(text, pinch[n], room[n]);
    }
    std::map<int, Token> tokens;
    auto add = [&tokens](int token, int a, int b) { tokens[token] = {a == b, a}; };
    add(8, room[0].tableSize, room[1].tableSize);
    add(11, room[0].minBet, room[1].minBet);
    add(12, room[0].maxBet, room[1].maxBet);
    add(44, pinch[0].pointMin, pinch[1].pointMin);
    add(45, pinch[0].pointMax, pinch[1].pointMax);
    add(46, pinch[0].pointStart, pinch[1].pointStart);
    add(47, pinch[0].countMin, pinch[1].countMin);
    add(48, pinch[0].countMax, pinch[1].countMax);
    add(49, pinch[0].countStart, pinch[1].countStart);
    add(50, pinch[0].lockMask, pinch[1].lockMask);
    for (int n = 0; n < 3; ++n)
        add(51 + n, pinch[0].options[n], pinch[1].options[n]);
    return tokens;
}

// What the table client makes of a token's bytes where it takes the token.
int TableValue(int token, std::string_view word) {
    const int v = ReadInt(word);
    if (token == 8) return v == 1 ? 1 : 4;
    if (token >= 51) return v == 1 ? 1 : 0;
    return v;
}

TEST(LobbyFile, TheHouseReadsDamagedCopiesAsTheLobbyAndTheTableDo) {
    const auto zone_file = plat::ReadWholeFile(std::string(QNV_ZONE) + "/lobby.ini");
    ASSERT_TRUE(zone_file);
    testing_support::TempFolder temp;
    Damage damage(*zone_file);
    std::vector<std::string> paths;
    for (int n = 0; n < kCopies; ++n) {
        paths.push_back(temp.path() + "/" + std::to_string(n) + ".ini");
        ASSERT_TRUE(plat::WriteFileAtomic(paths.back(), damage.Next()));
    }
    std::string out;
    ASSERT_TRUE(testing_support::Shell("PYTHONPATH='" GAMESERVER_DIR "' '" PYTHON3 "' '" HOUSE_READS
                                       "' '" +
                                           temp.path() + "' " + std::to_string(kCopies),
                                       &out));
    const std::vector<std::string> lines = Split(out, '\n');
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kCopies) + 1);

    // The bets of a text without them: those of the lobby's default room, as the table reads
    // them.
    const std::map<int, Token> defaults = TableReading(lobby::DefaultParameterText("R1"));
    int refused = 0, own_text = 0, cut = 0;
    for (int n = 0; n < kCopies; ++n) {
        SCOPED_TRACE(paths[n] + ": " + Hex(*plat::ReadWholeFile(paths[n])));
        const std::vector<std::string> fields = Split(lines[n], '\t');
        ASSERT_EQ(fields.size(), 4u) << lines[n];
        const lobby::Config lobby = lobby::LoadConfig(paths[n]);
        // The lobby sends the text with its closing zero; the table keeps what its buffer holds.
        const std::string sent = lobby.parameter + '\0';
        LobbyText kept;
        kept.Store(sent.data(), sent.size());
        const std::string text = kept.c_str();
        EXPECT_EQ(fields[0], Hex(lobby.room));
        EXPECT_EQ(fields[1], Hex(text));
        own_text += lobby.parameter != lobby::DefaultParameterText(lobby.room);
        cut +=
            lobby.parameter.find('\0') == std::string::npos && text.size() < lobby.parameter.size();

        std::vector<std::string> tokens;
        if (!fields[2].empty())
            for (const auto& hex : Split(fields[2], ','))
                tokens.push_back(Unhex(hex));
        const std::map<int, Token> table = TableReading(text);
        for (const auto& [token, read] : table) {
            const bool present = token < static_cast<int>(tokens.size());
            EXPECT_EQ((Token{present, present ? TableValue(token, tokens[token]) : read.value}),
                      read)
                << "token " << token;
        }

        // The room is dealt when its bets can be, as the table reads them.
        auto bet = [&](int token) {
            const Token& read = table.at(token);
            return read.present ? read.value : defaults.at(token).value;
        };
        const int low = bet(11), high = bet(12);
        if (1 <= low && low <= high) {
            const std::vector<std::string> dealt = Split(fields[3], ' ');
            ASSERT_EQ(dealt.size(), 6u) << fields[3];
            EXPECT_EQ(dealt[0], "OK");
            EXPECT_EQ(dealt[1], table.at(8).present && table.at(8).value == 1 ? "1" : "0");
            EXPECT_EQ(dealt[2], std::to_string(low));
            EXPECT_EQ(dealt[3], std::to_string(high));
        } else {
            ++refused;
            EXPECT_EQ(fields[3].rfind("NO " + paths[n] + ": room ", 0), 0u) << fields[3];
            EXPECT_NE(fields[3].find(" has bets of " + std::to_string(low) + " to " +
                                     std::to_string(high) +
                                     ": a room's minimum bet must be 1 to its maximum"),
                      std::string::npos)
                << fields[3];
        }
    }
    // The copies reach each way the text may come.
    EXPECT_GT(refused, 0);
    EXPECT_GT(own_text, 0);
    EXPECT_GT(cut, 0);
}

}  // namespace

/*
 * Turns lobby byte records into typed fields and builds the one record sent back. The user record
 * is copied whole, then its texts, table id and port are read at fixed offsets. The class-id
 * announcement is built from three cut texts. The game command line is split into words to find
 * the server code, and a session mode is folded to one of three values.
 */
#include "lobby_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame.h"
#include "text.h"

namespace qnvapi {

std::optional<LobbyUserRecord> ParseLobbyUserRecord(std::span<const unsigned char> data) {
    if (data.size() < kLobbyUserRecordSize) return std::nullopt;
    LobbyUserRecord r;
    // The whole record is kept in raw before any field is read, so every later subspan reads a
    // buffer of exactly 152 bytes and never goes back to the caller's data.
    std::copy_n(data.begin(), kLobbyUserRecordSize, r.raw.begin());
    std::span<const unsigned char> raw(r.raw);
    // Each text ends at its first zero or at its field's width, whichever comes first. Here bytes
    // 40 to 59 give at most 20 bytes, which are then cut further to 19.
    r.free_id_text = FieldText(raw.subspan(40, 20), 19);
    r.nickname = FieldText(raw.subspan(60, 40), kIdentityText);
    // A little-endian value at offset 100. The cast keeps the bit pattern, so bytes FF FF FF FF
    // read as -1.
    r.table_id = static_cast<std::int32_t>(GetU32LE(raw.data() + 100));
    r.address = FieldText(raw.subspan(104, 20), kIdentityText);
    // The port is little-endian in bytes 124 and 125: bytes 0x50 0x1F give 0x1F50, which is 8016.
    r.port = static_cast<std::uint16_t>(raw[124] | raw[125] << 8);
    r.mode = FieldText(raw.subspan(128, 20), kIdentityText);
    return r;
}

std::array<unsigned char, kGameClassIdRecordSize> MakeGameClassIdRecord(std::string_view cls,
                                                                        std::string_view title,
                                                                        std::string_view code) {
    // Zero-initialised, so each 20-byte field keeps a zero after its at most 19 bytes of text.
    std::array<unsigned char, kGameClassIdRecordSize> record{};
    std::string_view fields[] = {cls, title, code};
    for (std::size_t i = 0; i < 3; ++i) {
        std::string cut = CutText(fields[i], 19);
        // Field i starts at byte 20 * i: the class at 0, the title at 20 and the code at 40.
        std::memcpy(record.data() + 20 * i, cut.data(), cut.size());
    }
    return record;
}

GameCommandLine ParseGameCommandLine(std::span<const unsigned char> data) {
    GameCommandLine line;
    std::size_t n = 0;
    while (n < data.size() && data[n] != 0)
        ++n;
    // The text stops at the first zero or at the end of the span, then is cut to 127 bytes, so a
    // span with no zero still gives a bounded text.
    line.text = CutText({reinterpret_cast<const char*>(data.data()), n}, kCommandLineText);

    std::vector<std::string_view> words;
    std::string_view rest = line.text;
    // Splits on runs of spaces only, so tabs stay inside words: " a  b " gives the words a and b.
    while (!rest.empty()) {
        std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        std::size_t end = rest.find(' ');
        words.push_back(rest.substr(0, end));
        // rest keeps the space that ended the word; the next find_first_not_of skips it.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    if (words.size() >= 2) {
        // "g.exe SERVCODE 42" and "g.exe 42" both give 42; "g.exe SERVCODE" alone leaves
        // server_code empty.
        if (words[1] == "SERVCODE") {
            if (words.size() >= 3) line.server_code = std::string(words[2]);
        } else {
            line.server_code = std::string(words[1]);
        }
    }
    return line;
}

std::string NormalizeMode(std::string_view mode) {
    if (mode == "CreateSession" || mode == "ServerSession") return std::string(mode);
    return "JoinSession";
}

}  // namespace qnvapi

/*
 * Turns what the lobby hands the table into the table's records: a bounded text copy, a parameter
 * line read as numbered words into room and pinch settings, an emotion answer split into a slot
 * and a text, and a list of ids. It also finds the lobby window and sends it a request as copy
 * data.
 */
#include "LobbyLink.h"

#include <cstring>

#include "EmotionCtrl.h"
#include "GameMessage.h"
#include "TableState.h"
#include "plat/codec.h"
#include "plat/lobbylink.h"

void LobbyText::Store(const void* bytes, std::size_t size) {
    // A null pointer stores an empty text; n is at most kSize - 1, so the terminator always fits.
    std::string_view in(static_cast<const char*>(bytes), bytes ? size : 0);
    std::size_t n = plat::Big5CutLength(in, kSize - 1);
    if (n > 0) std::memcpy(text, in.data(), n);
    text[n] = '\0';
}

void ResetLobbyRecords() {
    g_PinchSetting = PinchSetting{};
    g_SeatCtrl = SeatCtrl{};
    g_SeatCtrl.SeatedPlayerID.fill(-1);
}

bool ProcParameterText(std::string_view text, PinchSetting& pinch, ServerInfo& room) {
    // Everything from the first NUL on is ignored.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    if (text.empty()) return false;
    auto separator = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    // Words are split on spaces and tabs and counted from 0, so token 8 is the ninth word; words
    // after the sixtieth are not read. Missing words leave their fields as they were, and any
    // non-empty text returns true.
    for (int token = 0; token <= 59; ++token) {
        while (i < text.size() && separator(text[i]))
            ++i;
        if (i >= text.size()) break;
        std::size_t start = i;
        while (i < text.size() && !separator(text[i]))
            ++i;
        std::string_view word = text.substr(start, i - start);
        int v = ReadInt(word);
        switch (token) {
            case 8:
                // A 1 gives 1; any other value, 0 or 2 included, gives 4.
                room.tableSize = v == 1 ? 1 : 4;
                break;
            case 11:
                room.minBet = v;
                break;
            case 12:
                room.maxBet = v;
                break;
            case 44:
                pinch.pointMin = v;
                break;
            case 45:
                pinch.pointMax = v;
                break;
            case 46:
                pinch.pointStart = v;
                break;
            case 47:
                pinch.countMin = v;
                break;
            case 48:
                pinch.countMax = v;
                break;
            case 49:
                pinch.countStart = v;
                break;
            case 50:
                pinch.lockMask = v;
                break;
            case 51:
            case 52:
            case 53:
                // Tokens 51 to 53 fill options 0 to 2, each as 1 or 0.
                pinch.options[token - 51] = v == 1 ? 1 : 0;
                break;
            default:
                break;  // the lobby's own parameters
        }
    }
    return true;
}

bool ParseEmotionAnswer(const void* bytes, std::size_t size, int* slot, std::string* text) {
    char copy[512] = {};
    // At most 511 bytes are copied, so a zero always ends the buffer; the view stops at the first
    // NUL.
    std::size_t n = bytes ? (size < sizeof copy - 1 ? size : sizeof copy - 1) : 0;
    if (n > 0) std::memcpy(copy, bytes, n);
    WordReader reader{std::string_view(copy)};
    std::string_view number = reader.Next();
    std::string_view rest = reader.Remainder();
    // Both a number and some text after it are needed.
    if (number.empty() || rest.empty()) return false;
    // Only answers 1 to 14 name a stored text; any other number, up to the ends of the int
    // range, is dropped here rather than turned into a slot.
    int answer = ReadInt(number);
    if (answer < 1 || answer > EmotionCtrl::kEmotions) return false;
    *slot = answer - 1;
    text->assign(rest);
    return true;
}

void ParseIdList(std::string_view list, std::set<int>& ids) {
    WordReader reader(list);
    // Reading stops at the first empty word; repeated ids collapse into one entry of the set.
    for (std::string_view word = reader.Next(); !word.empty(); word = reader.Next())
        ids.insert(ReadInt(word));
}

plat::WindowId FindLobbyWindow() {
    return plat::FindWindow(kLobbyClass, kLobbyTitle);
}

bool SendLobbyRequest(plat::WindowId lobby, plat::WindowId from, std::uint32_t command,
                      const char* text, std::uint32_t wait_ms) {
    // A lobby of 0 fails without sending anything.
    if (lobby == 0) return false;
    plat::CopyData data{command, text,
                        text ? static_cast<std::uint32_t>(std::strlen(text) + 1) : 0u};
    // Any value returned by SendCopyData counts as success, whatever it holds.
    return plat::SendCopyData(lobby, from, data, wait_ms).has_value();
}

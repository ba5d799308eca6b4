/*
 * Builds and reads the lobby's fixed byte records and prepares CP950 text for fields and the log.
 * BuildUserRecord writes into a zero-filled record through PutText and PutLe, and Escape walks the
 * text one whole character at a time.
 */
#include "records.h"

#include <cstring>

#include "plat/codec.h"

namespace lobby {
namespace {

void PutText(UserRecord& rec, std::size_t offset, std::size_t field, std::string_view text) {
    // Cut to one byte less than the field so that a zero from the zero-filled record follows the
    // text. For example, a 40-byte nickname field takes 39 bytes, or 38 when byte 39 would begin a
    // two-byte character.
    std::string cut = CutText(text, field - 1);
    std::memcpy(rec.data() + offset, cut.data(), cut.size());
}

void PutLe(UserRecord& rec, std::size_t offset, std::uint32_t value, int bytes) {
    // Least significant byte first: port 8080 (0x1F90) puts 0x90 at offset 124 and 0x1F at 125.
    for (int i = 0; i < bytes; ++i)
        rec[offset + i] = static_cast<unsigned char>(value >> (8 * i) & 0xFF);
}

std::string Field(const unsigned char* p, std::size_t size) {
    return std::string(TextOf(p, size));
}

}  // namespace

UserRecord BuildUserRecord(const UserIdentity& user) {
    // Zero-filled, so the 40 leading bytes, bytes 126 and 127, and each text's end stay zero.
    UserRecord rec{};
    PutText(rec, 40, 20, user.free_id);
    PutText(rec, 60, 40, user.nickname);
    PutLe(rec, 100, static_cast<std::uint32_t>(user.table_id), 4);
    PutText(rec, 104, 20, user.server_address);
    PutLe(rec, 124, user.server_port, 2);
    PutText(rec, 128, 20, user.mode);
    PutLe(rec, 148, user.game_id, 4);
    return rec;
}

std::optional<GameClassId> ParseGameClassId(const void* bytes, std::size_t size) {
    if (!bytes || size < kGameClassIdSize) return std::nullopt;
    const auto* p = static_cast<const unsigned char*>(bytes);
    return GameClassId{Field(p, 20), Field(p + 20, 20), Field(p + 40, 20)};
}

std::string CutText(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, plat::Big5CutLength(text, max)));
}

std::string_view TextOf(const void* bytes, std::size_t size) {
    if (!bytes) return {};
    std::string_view all(static_cast<const char*>(bytes), size);
    // With no zero, find gives npos and substr keeps all size bytes.
    return all.substr(0, all.find('\0'));
}

std::string Escape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = plat::Big5CharLen(text, i);
        if (len == 2) {
            out += plat::Cp950ToUtf8(text.substr(i, 2));  // the log is read by people: UTF-8
        } else {
            auto c = static_cast<unsigned char>(text[i]);
            // A single byte of 0x80 or above here does not begin a two-byte character, so it is
            // escaped rather than converted.
            if (c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c >= 0x80) {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        i += len;
    }
    return out;
}

}  // namespace lobby

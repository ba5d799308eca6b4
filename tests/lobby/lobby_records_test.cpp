// The lobby's record layouts and its reading of lobby.ini.
#include <gtest/gtest.h>

#include <string>

#include "../common/child_process.h"
#include "config.h"
#include "plat/files.h"
#include "records.h"

namespace {

// Copies the field's bytes and cuts them at the first zero, so a field with no zero comes back
// whole at its full size.
std::string Field(const lobby::UserRecord& rec, std::size_t offset, std::size_t size) {
    std::string f(reinterpret_cast<const char*>(rec.data()) + offset, size);
    return f.substr(0, f.find('\0'));
}

// The record is expected to have 40 zero bytes, then 20-byte text fields at 40, 104 and 128, a
// 40-byte text at 60 and little-endian numbers at 100, 124 and 148: -2 gives FE FF FF FF, 0xBEEF
// gives EF BE 00 00, and 0x01020304 puts 04 at 148 and 01 at 151.
TEST(LobbyRecords, UserRecordFieldsSitAtTheirOffsets) {
    lobby::UserIdentity u{"24680", "許功蓋",      -2,        "192.168.10.200",
                          0xBEEF,  "JoinSession", 0x01020304};
    lobby::UserRecord rec = lobby::BuildUserRecord(u);
    EXPECT_EQ(Field(rec, 40, 20), "24680");
    EXPECT_EQ(Field(rec, 60, 40), "許功蓋");
    EXPECT_EQ((std::vector<unsigned char>(rec.begin() + 100, rec.begin() + 104)),
              (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Field(rec, 104, 20), "192.168.10.200");
    EXPECT_EQ(rec[124], 0xEF);
    EXPECT_EQ(rec[125], 0xBE);
    EXPECT_EQ(rec[126], 0);
    EXPECT_EQ(rec[127], 0);
    EXPECT_EQ(Field(rec, 128, 20), "JoinSession");
    EXPECT_EQ(rec[148], 4);
    EXPECT_EQ(rec[151], 1);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(rec[i], 0) << i;
}

// Texts longer than their fields are cut on a whole character and keep their zero.
TEST(LobbyRecords, LongTextsAreCutOnAWholeCharacter) {
    std::string nick;
    for (int i = 0; i < 25; ++i)
        nick += "許";  // 50 bytes; a trail byte 0x5C in every character
    // The 24-digit text must lose its tail to keep a zero in its 20 bytes, leaving 19 digits.
    lobby::UserIdentity u{"123456789012345678901234", nick, 0, "", 0, "AVeryLongModeNameIndeed", 0};
    lobby::UserRecord rec = lobby::BuildUserRecord(u);
    EXPECT_EQ(Field(rec, 40, 20), "1234567890123456789");
    // The 50-byte nick is expected cut to 38 bytes (19 whole characters) rather than 39, which
    // would split the twentieth character, and byte 98 must be its zero.
    EXPECT_EQ(Field(rec, 60, 40), nick.substr(0, 38));
    EXPECT_EQ(rec[60 + 38], 0);
    EXPECT_EQ(Field(rec, 128, 20), "AVeryLongModeNameIn");
    // The two-byte character would not fit whole, so it is dropped entirely and not split.
    EXPECT_EQ(lobby::CutText("ab許", 3), "ab");
}

// The 60-byte record holds the class at 0, the title at 20 and the game code at 40; a title that
// fills all 20 bytes must not run on into the code.
TEST(LobbyRecords, GameClassIdFieldsAreReadWithinTheirTwentyBytes) {
    std::string rec(60, '\0');
    rec.replace(0, 12, "QNVFormClass");
    rec.replace(20, 20, std::string(20, 'T'));  // no zero in the field
    rec.replace(40, 8, "vxk40217");
    auto id = lobby::ParseGameClassId(rec.data(), rec.size());
    ASSERT_TRUE(id);
    EXPECT_EQ(id->window_class, "QNVFormClass");
    EXPECT_EQ(id->window_title, std::string(20, 'T'));
    EXPECT_EQ(id->game_code, "vxk40217");
    // One byte short, or no bytes at all, gives no value.
    EXPECT_FALSE(lobby::ParseGameClassId(rec.data(), 59));
    EXPECT_FALSE(lobby::ParseGameClassId(nullptr, 60));
}

TEST(LobbyRecords, EscapeGivesTwoByteCharactersInUtf8) {
    // The source's narrow literal is CP950; the log line is UTF-8.
    const std::string utf8 = reinterpret_cast<const char*>(u8"許");
    // Quote, backslash and newline become \xHH escapes, while the whole two-byte character is
    // turned into UTF-8.
    EXPECT_EQ(lobby::Escape("a\"b\\\n許"), "a\\x22b\\x5C\\x0A" + utf8);
    EXPECT_EQ(lobby::Escape(std::string("x\xA4", 2)), "x\\xA4");  // a lone lead byte at the end
}

// A missing file gives the defaults, with paths rooted at the folder the file was looked for in.
TEST(LobbyConfig, DefaultsAndValuesFromTheFile) {
    testing_support::TempFolder dir;
    lobby::Config d = lobby::LoadConfig(dir.path() + "/missing.ini");
    EXPECT_EQ(d.zone_folder, dir.path());
    EXPECT_EQ(d.game_path, dir.path() + "/vxk40217/vxk40217");
    EXPECT_EQ(d.user.mode, "JoinSession");
    EXPECT_EQ(d.identity_command, lobby::kUserNameEx);
    EXPECT_EQ(d.emotions[13], "表情14");

    std::string text = lobby::DefaultParameterText("R5");
    std::vector<std::string> tokens;
    // Cutting at every single blank up to and including the end means a doubled or trailing blank
    // would add an empty token and spoil the count of 60.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = std::min(text.find(' ', pos), text.size());
        tokens.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    ASSERT_EQ(tokens.size(), 60u);
    EXPECT_EQ(tokens[11], "100");
    EXPECT_EQ(tokens[12], "10000");
    EXPECT_EQ(tokens[18], "R5");
    EXPECT_EQ(tokens[42], "99");
    EXPECT_EQ(tokens[44] + tokens[45] + tokens[46] + tokens[47] + tokens[48] + tokens[49],
              "122117095");

    // The backslash in Shop becomes a slash under the zone folder, an absolute Game stays as
    // written, and IdentityCommand 3 and CreatedCommand 15 map to their named commands.
    ASSERT_TRUE(plat::WriteFileAtomic(
        dir.path() + "/lobby.ini",
        "[Lobby]\nGame=/opt/game\nShop=shop\\QNVClient\nStart=create\n[User]\nServerPort=70000\n"
        "IdentityCommand=3\nTableId=-4\n[Session]\nCreate=none\nCreatedCommand=15\n"
        "[Shop]\nReply=later\n"));
    lobby::Config c = lobby::LoadConfig(dir.path() + "/lobby.ini");
    EXPECT_EQ(c.game_path, "/opt/game");
    EXPECT_EQ(c.shop_path, dir.path() + "/shop/QNVClient");
    EXPECT_EQ(c.start, lobby::StartMode::kCreate);
    EXPECT_EQ(c.user.server_port, 15961);  // out of range: the default
    EXPECT_EQ(c.user.table_id, -4);
    EXPECT_EQ(c.identity_command, lobby::kUserName);
    EXPECT_EQ(c.create, lobby::CreateAnswer::kNone);
    EXPECT_EQ(c.created_command, lobby::kSessionCreatedEx);
    EXPECT_EQ(c.shop_reply, lobby::ShopReply::kLater);
}

}  // namespace

/*
 * Tests the table frame's start-up and its link to the lobby. CreateFrame asks the lobby for the
 * room position and the parameters and parses them at once. Pumped messages then move StartupStep
 * through LOBBY, SYSTEM, RESOURCE, SETTING, SOUND, INPUT, OPENTABLE and LOAD to USERLIST. Settings
 * come from an ini or in-memory profile and are written back on close. The other tests cover a
 * missing lobby, missing parameters, a failed sound device, a lobby lost midway, the close prompt
 * during a round, and how lobby answers are copied.
 */
#include <fstream>

#include "AllWidgets.h"
#include "MessageIds.h"
#include "TableState.h"
#include "frame_testing.h"
#include "plat/profile.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;
using Strings = std::vector<std::string>;

// 60 tokens; the bets 100 and 10000, auto-play limits 13..20.
std::string Parameters() {
    // Builds 60 blank-separated tokens, all "0" except index 11 (100), 12 (10000), 44 (13) and 45
    // (20); the start-up test reads these back as minBet, maxBet and pointMin.
    std::string t;
    for (int i = 0; i < 60; ++i) {
        std::string tok = "0";
        if (i == 11) tok = "100";
        if (i == 12) tok = "10000";
        if (i == 44) tok = "13";
        if (i == 45) tok = "20";
        // The separator goes only before tokens after the first, so the string has no leading or
        // trailing blank.
        t += (i ? " " : "") + tok;
    }
    return t;
}

// The frame joins room R1 and keeps its settings in memory.
void JoinRoomR1(CMainFrame& frame) {
    // An in-memory profile keeps these tests from reading or writing a settings file on disk.
    frame.SetStartCommand(true, false, "R1");
    frame.UseProfile(plat::MakeMemoryProfile());
}

// A missing or unreadable file gives an empty string, so the checks compare text instead of
// failing on a read error.
std::string ReadFile(const fs::path& p) {
    return plat::ReadWholeFile(p.string()).value_or(std::string());
}

TEST_F(FrameTest, StartUpRunsItsStepsInOrder) {
    FakeLobby lobby;
    lobby.answers[REQUEST_PARAMETER] = Parameters();
    // A saved tone outside 0..3 reads as 0; any non-zero switch as on.
    fs::path ini = root_ / "settings.ini";
    { std::ofstream(ini) << "[Setting]\nTone=7\nBGM=5\nTable=0\n"; }

    // Held by pointer so the frame can be destroyed after closing, before the ini file is read
    // back.
    auto frame = std::make_unique<CMainFrame>();
    frame->SetStartCommand(true, false, "高手區A");
    frame->UseProfile(plat::OpenIniProfileAt(ini.string()));
    ASSERT_TRUE(frame->CreateFrame());

    // Creation: the room position and the parameters, parsed at once.
    EXPECT_EQ(lobby.requests, (Strings{"27 ", "25 "}));
    // Token 11 gives minBet 100, token 12 gives maxBet 10000 and token 44 gives pointMin 13, all
    // from Parameters().
    EXPECT_EQ(g_ServerInfo.minBet, 100);
    EXPECT_EQ(g_ServerInfo.maxBet, 10000);
    EXPECT_EQ(g_PinchSetting.pointMin, 13);
    EXPECT_EQ(g_ParaServer.RoomName, "高手區A");
    EXPECT_EQ(plat::GetWindowTitle(frame->GetSafeHwnd()), std::string(HallTitle) + "(v0212)");
    ASSERT_TRUE(frame->Widgets().m_pScreen.Get());
    EXPECT_EQ(frame->Widgets().m_pScreen->background->Width(), 800);
    EXPECT_EQ(frame->StartupStep(), LOBBY);

    // Pumps messages until the step passes the expected one, then returns it; each check therefore
    // asserts which step comes right after.
    auto step = [&](int expected) {
        Pump([&] { return frame->StartupStep() > expected; });
        return frame->StartupStep();
    };
    EXPECT_EQ(step(LOBBY), SYSTEM);
    EXPECT_EQ(lobby.requests, (Strings{"27 ", "25 ", "12 ", "22 ", "23 "}));
    EXPECT_EQ(step(SYSTEM), RESOURCE);
    EXPECT_EQ(step(RESOURCE), SETTING);
    EXPECT_TRUE(boxes_.boxes.empty());  // both outside libraries found
    EXPECT_EQ(step(SETTING), SOUND);
    EXPECT_EQ(lobby.requests.back(), "33 2");
    // The saved Tone=7 is outside 0..3, so it reads as 0; BGM=5 is non-zero, so it reads as on
    // (1).
    EXPECT_EQ(frame->Players().m_Tone, 0);
    ASSERT_TRUE(frame->Widgets().m_pSystemSetting.Get());
    EXPECT_EQ(frame->Widgets().m_pSystemSetting->BGM, 1);
    EXPECT_EQ(frame->Widgets().m_pSystemSetting->Table, 0);
    EXPECT_EQ(frame->Widgets().m_pSystemSetting->Picture, 1);
    EXPECT_EQ(step(SOUND), INPUT);
    // The sound step tries the button sound through the plain file player and then stops it; this
    // call succeeding is what leaves FLAG_SOUND on.
    EXPECT_EQ(sounds_.calls, (Strings{"file sound\\pk_button.wav", "stopfile"}));
    EXPECT_TRUE(frame->Round().m_FlagCtrl.IsTrue(FLAG_SOUND));
    EXPECT_TRUE(frame->Round().m_FlagCtrl.IsFalse(FLAG_NOSOUNDDEVICE));
    EXPECT_EQ(frame->Sounds().m_SoundPan[1], 5000);
    EXPECT_EQ(frame->Sounds().m_SoundPan[3], -5000);
    EXPECT_EQ(frame->Sounds().m_SoundVolume[2], -500);
    for (auto& music : frame->Sounds().m_pBGMBuffer)
        EXPECT_TRUE(music.Get());
    EXPECT_EQ(step(INPUT), OPENTABLE);
    EXPECT_NE(frame->InputDevice(), nullptr);
    EXPECT_FALSE(frame->Display());  // still hidden
    EXPECT_EQ(step(OPENTABLE), LOAD);
    ASSERT_TRUE(frame->Display());
    EXPECT_GE(frame->Display()->FrameCount(), 1u);

    // LOAD: the overlay turns while 25 loading messages pass, then the zone step follows.
    std::vector<std::uint32_t> seen = Pump([&] { return frame->StartupStep() > QNVAPI; });
    // The loading overlay must exist after LOAD, because the zone step's UM_INITIALIZE is counted
    // in the same pump.
    ASSERT_TRUE(frame->Widgets().m_pLoadingCtrl.Get());
    // Listed first, raised above the widgets loaded after it.
    EXPECT_EQ(frame->FindDialog(frame->Widgets().m_pLoadingCtrl.Get()),
              static_cast<int>(frame->Dialogs().size()) - 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), UM_LOADGAME), 25);
    // One UM_INITIALIZE starts LOAD and one starts QNVAPI, so exactly two are seen.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), UM_INITIALIZE), 2);  // LOAD, QNVAPI
    EXPECT_NE(
        std::find(sounds_.calls.begin(), sounds_.calls.end(), "load 1 sound//pk_bgmnormal.wav"),
        sounds_.calls.end());
    EXPECT_EQ(frame->StartupStep(), USERLIST);
    // The user-list step fills the rogue set with the lobby's ignored players 1001 and 1002.
    Pump([&] { return !frame->Players().m_RogueSet.empty(); });
    EXPECT_EQ(frame->Players().m_RogueSet, (std::set<int>{1001, 1002}));
    EXPECT_EQ(plat::PendingMessageCount(), 0u);  // start-up is over

    // Closing writes the settings read at start.
    plat::SendMessage(frame->GetSafeHwnd(), plat::msg::kClose);
    EXPECT_FALSE(plat::IsWindow(frame->GetSafeHwnd()));
    frame.reset();
    // The file is read only after the frame is destroyed, so whatever teardown writes is already
    // there; it holds the normalised values (Tone=0, BGM=1), not the raw ones saved before.
    std::string written = ReadFile(ini);
    EXPECT_NE(written.find("Tone=0"), std::string::npos) << written;
    EXPECT_NE(written.find("BGM=1"), std::string::npos);
    EXPECT_NE(written.find("Table=0"), std::string::npos);
    EXPECT_NE(written.find("Bubble=1"), std::string::npos);
    EXPECT_NE(written.find("Sound=1"), std::string::npos);
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(FrameTest, NoLobbyRefusesTheWindowAndKeepsTheSettings) {
    fs::path ini = root_ / "settings.ini";
    { std::ofstream(ini) << "[Setting]\nTone=2\n"; }
    CMainFrame frame;
    frame.SetStartCommand(true, false, "R1");
    frame.UseProfile(plat::OpenIniProfileAt(ini.string()));
    EXPECT_FALSE(frame.CreateFrame());
    EXPECT_TRUE(boxes_.boxes.empty());
    // The file is unchanged byte for byte, so a refused window writes nothing back.
    EXPECT_EQ(ReadFile(ini), "[Setting]\nTone=2\n");
}

TEST_F(FrameTest, LobbyWithoutParametersIsAnErrorOnlyWithoutAMode) {
    {
        FakeLobby lobby;  // answers no 0x19
        CMainFrame frame;
        frame.SetStartCommand(false, false, "R1");
        EXPECT_FALSE(frame.CreateFrame());
        // A box is recorded as "title|text"; with neither start flag set, missing parameters
        // become this error.
        EXPECT_EQ(boxes_.boxes, (Strings{"錯誤|參數錯誤(lobby)"}));
    }
    boxes_.boxes.clear();
    FakeLobby lobby;
    CMainFrame frame;
    frame.SetStartCommand(false, true, "R1");  // goes on with the room's defaults
    EXPECT_TRUE(frame.CreateFrame());
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(FrameTest, SilentTableStillStarts) {
    // The plain player fails here, so the sound probe falls back to m04.wav. No device is made and
    // FLAG_NOSOUNDDEVICE is set.
    sounds_.plainPlayerWorks = false;
    FakeLobby lobby;
    lobby.answers[REQUEST_PARAMETER] = Parameters();
    CMainFrame frame;
    JoinRoomR1(frame);
    ASSERT_TRUE(frame.CreateFrame());
    Pump([&] { return frame.StartupStep() > SOUND; });
    EXPECT_TRUE(frame.Round().m_FlagCtrl.IsFalse(FLAG_SOUND));
    EXPECT_TRUE(frame.Round().m_FlagCtrl.IsTrue(FLAG_NOSOUNDDEVICE));
    EXPECT_FALSE(frame.Sounds().m_pSound.Get());
    EXPECT_EQ(sounds_.calls, (Strings{"file sound\\pk_button.wav", "file sound\\m04.wav"}));
    Pump([&] { return !frame.Players().m_RogueSet.empty(); });
    EXPECT_EQ(frame.StartupStep(), USERLIST);
    frame.PlaySound("sound//pk_deal.wav");  // silent: nothing is made
    frame.PlayBGM(0);
    // With no device, neither PlaySound nor PlayBGM records a call, so only the two probe calls
    // remain.
    EXPECT_EQ(sounds_.calls.size(), 2u);
}

TEST_F(FrameTest, LobbyGoneClosesTheTableWithoutAsking) {
    auto lobby = std::make_unique<FakeLobby>();
    lobby->answers[REQUEST_PARAMETER] = Parameters();
    CMainFrame frame;
    JoinRoomR1(frame);
    ASSERT_TRUE(frame.CreateFrame());
    Pump([&] { return frame.StartupStep() == USERLIST; });
    // The member is seated with a bet. When the member closes in this state a prompt is shown, but
    // losing the lobby closes without one.
    frame.Players().m_MyFreeID = 10001;
    frame.Players().m_PlayerType[10001] = SEATED;
    frame.Book().TakeBettingBet(ScBettingBet{10001, 1, 100});  // the member is in the round
    frame.OnTimer(TIMER_CHECKLOBBY);                           // the lobby is still there
    EXPECT_TRUE(plat::IsWindow(frame.GetSafeHwnd()));
    // Destroying the fake lobby makes the next lobby check find it gone.
    lobby.reset();
    frame.OnTimer(TIMER_CHECKLOBBY);
    // The close arrives through pumped messages, not during OnTimer itself.
    Pump([&] { return !plat::IsWindow(frame.GetSafeHwnd()); });
    EXPECT_FALSE(plat::IsWindow(frame.GetSafeHwnd()));
    EXPECT_TRUE(boxes_.boxes.empty());
}

// The lobby found when the window was made and gone by the first start-up step closes the
// table there, without a box and before any later step runs.
TEST_F(FrameTest, ALobbyGoneByTheFirstStepClosesTheTable) {
    auto lobby = std::make_unique<FakeLobby>();
    lobby->answers[REQUEST_PARAMETER] = Parameters();
    CMainFrame frame;
    JoinRoomR1(frame);
    ASSERT_TRUE(frame.CreateFrame());
    // The lobby goes away between CreateFrame and the first pump, before any start-up step has
    // run.
    lobby.reset();
    Pump();
    EXPECT_FALSE(plat::IsWindow(frame.GetSafeHwnd()));
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_TRUE(sounds_.calls.empty());  // the sound step never ran
}

TEST_F(FrameTest, MemberClosingInARoundIsAsked) {
    FakeLobby lobby;
    lobby.answers[REQUEST_PARAMETER] = Parameters();
    CMainFrame frame;
    JoinRoomR1(frame);
    ASSERT_TRUE(frame.CreateFrame());
    Pump([&] { return frame.StartupStep() == USERLIST; });
    frame.Players().m_MyFreeID = 10001;
    frame.Players().m_PlayerType[10001] = SEATED;
    frame.Book().TakeBettingBet(ScBettingBet{10001, 1, 100});  // the member is in the round

    // The prompt is answered No, so the window must survive the close request.
    boxes_.answers = {plat::box::kIdNo};
    plat::SendMessage(frame.GetSafeHwnd(), plat::msg::kClose);  // the window's close box
    EXPECT_EQ(boxes_.boxes, (Strings{std::string(HallTitle) + "|確定離開遊戲！"}));
    EXPECT_TRUE(plat::IsWindow(frame.GetSafeHwnd()));

    // A viewer has no bet at stake, so closing goes through without a second box.
    frame.Players().m_PlayerType[10001] = VIEWER;  // watching: nothing to ask
    plat::SendMessage(frame.GetSafeHwnd(), plat::msg::kClose);
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_FALSE(plat::IsWindow(frame.GetSafeHwnd()));
}

TEST_F(FrameTest, LobbyAnswersAreOnlyCopied) {
    FakeLobby lobby;
    lobby.answers[REQUEST_PARAMETER] = Parameters();
    CMainFrame frame;
    frame.SetStartCommand(true, false, "R1");
    ASSERT_TRUE(frame.CreateFrame());
    auto send = [&](std::uint32_t command, const std::string& text) {
        lobby.Answer(frame.GetSafeHwnd(), command, text);
    };
    send(REQUEST_COMMANDLINE, "vxk40217 SERVCODE 7");
    EXPECT_STREQ(frame.Lobby().m_szCommandLine.c_str(), "vxk40217 SERVCODE 7");
    send(REQUEST_BUDDYLIST, std::string(5000, 'b'));
    // A 5000-byte buddy list is cut to 4095 characters when copied.
    EXPECT_EQ(std::string(frame.Lobby().m_szBuddyList.c_str()).size(), 4095u);
    // An unknown command and a lobby keep-alive are sent in between; the emotion checks below show
    // that they changed no stored answer.
    send(0x55, "ignored");
    send(LOBBY_ALIVE, "");
    // Emotion texts reach the emotion control once it exists.
    send(REQUEST_EMOTIONTEXT, "3 笑一個");
    // The emotion control is built by hand here, because start-up was not pumped past creation.
    frame.Widgets().m_pEmotionCtrl.Assign(
        new EmotionCtrl(frame.Widgets().m_pScreen.Get(), IDD_EMOTIONCTRL));
    // The text after the first blank is kept whole, inner blank included. The lobby's index 3
    // lands at the control's index 2, as the check below shows.
    send(REQUEST_EMOTIONTEXT, "3 笑 一個");
    // Index 15 is past the fourteen texts, so it is dropped and slot 13 stays empty.
    send(REQUEST_EMOTIONTEXT, "15 不存");
    EXPECT_STREQ(frame.Widgets().m_pEmotionCtrl->GetEmotionText(2), "笑 一個");
    EXPECT_STREQ(frame.Widgets().m_pEmotionCtrl->GetEmotionText(13), "");
}

}  // namespace

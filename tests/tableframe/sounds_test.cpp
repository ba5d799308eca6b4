#include "AllWidgets.h"
#include "SoundFiles.h"
#include "frame_testing.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;
using Strings = std::vector<std::string>;

// A frame as after the SOUND step, without a window.
class FrameSounds : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame_.Sounds().m_pSound.Assign(new RecordingDevice(sounds_));
        frame_.Widgets().m_pSystemSetting.Assign(new SystemSetting);
        const int pan[4] = {0, 5000, 0, -5000}, volume[4] = {0, 0, -500, 0};
        for (int s = 0; s < 4; ++s) {
            frame_.Sounds().m_SoundPan[s] = pan[s];
            frame_.Sounds().m_SoundVolume[s] = volume[s];
            frame_.Sounds().m_pBGMBuffer[s].Assign(
                frame_.Sounds().m_pSound->CreateBuffer().release());
        }
        frame_.Sounds().m_pBGMBuffer[0]->Load(SND_BGMNORMAL);
        sounds_.calls.clear();
    }
    CMainFrame frame_;
};

TEST_F(FrameSounds, ASecondSoundOfAKindCutsTheFirst) {
    frame_.PlaySound(SND_DEAL);
    frame_.PlaySound(SND_SHUFFLE);
    frame_.PlayEmotionSound(1, SND_EMOTION);  // another kind: mixes
    EXPECT_EQ(sounds_.calls,
              (Strings{"load 5 sound//pk_deal.wav", "play 5 loop=0 pan=0 vol=0", "delete 5",
                       "load 6 sound//pk_shuffle.wav", "play 6 loop=0 pan=0 vol=0",
                       "load 7 sound//pk_emotion.wav", "play 7 loop=0 pan=5000 vol=0"}));
}

TEST_F(FrameSounds, SeatsArePlacedInTheStereoField) {
    frame_.PlayEffectSound(1, SND_SBJ);
    frame_.PlayEffectSound(2, SND_BBJ);
    frame_.PlayEffectSound(3, SND_777);
    frame_.PlayMiracleSound(0, SND_PASS5);
    frame_.PlayEffectSound(4, SND_SBJ);  // no such seat
    frame_.PlayEffectSound(-1, SND_SBJ);
    Strings plays;
    for (const auto& c : sounds_.calls)
        if (c.rfind("play", 0) == 0) plays.push_back(c.substr(7));
    EXPECT_EQ(plays, (Strings{"loop=0 pan=5000 vol=0", "loop=0 pan=0 vol=-500",
                              "loop=0 pan=-5000 vol=0", "loop=0 pan=0 vol=0"}));
}

TEST_F(FrameSounds, TableSettingSilencesSoundsButNotTheMusic) {
    frame_.Widgets().m_pSystemSetting->Table = 0;
    frame_.PlaySound(SND_WIN);
    frame_.PlaySound_JP(SND_JP, 0);
    frame_.PlayEmotionSound(0, SND_EMOTION);
    EXPECT_TRUE(sounds_.calls.empty());
    frame_.PlayBGM(0);
    EXPECT_EQ(sounds_.calls, (Strings{"stop 2", "stop 3", "stop 4", "play 1 loop=1 pan=0 vol=0"}));
}

TEST_F(FrameSounds, MusicIndexOutsideItsRangeChangesNothing) {
    frame_.PlayBGM(4);
    frame_.PlayBGM(-1);
    EXPECT_TRUE(sounds_.calls.empty());
    frame_.Widgets().m_pSystemSetting->BGM = 0;
    frame_.PlayBGM(0);
    EXPECT_TRUE(sounds_.calls.empty());
    // The settings dialog turns the music on again: the current music plays.
    frame_.Widgets().m_pSystemSetting->BGM = 1;
    frame_.OnSettingButton(IDC_SETTING_BGM);
    EXPECT_EQ(sounds_.calls.back(), "play 1 loop=1 pan=0 vol=0");
    frame_.Widgets().m_pSystemSetting->BGM = 0;
    frame_.OnSettingButton(IDC_SETTING_BGM);
    EXPECT_EQ(sounds_.calls.back(), "stop 4");
    // The other three items keep what the dialog set.
    frame_.Widgets().m_pSystemSetting->Table = 0;
    frame_.OnSettingButton(IDC_SETTING_TABLE);
    EXPECT_EQ(frame_.Widgets().m_pSystemSetting->Table, 0);
}

TEST_F(FrameSounds, MissingNamesAndFilesAreSilence) {
    frame_.PlayMiracleSound(2, nullptr);  // an item the control does not know
    frame_.PlaySound("sound//no_such.wav");
    EXPECT_EQ(sounds_.calls, (Strings{"load 6 sound//no_such.wav"}));  // 5: the miracle's, empty
    frame_.PlayBankerSound(3);  // no banker panel: no name, no sound
    frame_.Flags().Off(FLAG_SOUND);
    frame_.PlaySound(SND_WIN);
    EXPECT_EQ(sounds_.calls.size(), 1u);
}

TEST_F(FrameSounds, JackpotSoundsOverlap) {
    frame_.PlaySound_JP(SND_JP, 0);
    frame_.PlaySound_JP(SND_JPROLL, 1);
    frame_.PlaySound_JP(SND_JPROLL, 2);
    EXPECT_EQ(sounds_.calls, (Strings{"load 5 sound//bj_jp.wav", "play 5 loop=0 pan=0 vol=0",
                                      "load 6 sound//pkjp_roll.wav", "play 6 loop=0 pan=0 vol=0"}));
    frame_.StopSound_JP();
    EXPECT_EQ(sounds_.calls.back(), "stop 6");
}

TEST_F(FrameSounds, ReleaseDeletesTheDeviceLast) {
    frame_.PlaySound(SND_DEAL);
    frame_.PlayEffectSound(1, SND_SBJ);
    sounds_.calls.clear();
    frame_.ReleaseSounds();
    ASSERT_FALSE(sounds_.calls.empty());
    EXPECT_EQ(sounds_.calls.back(), "device deleted");
    EXPECT_EQ(std::count_if(sounds_.calls.begin(), sounds_.calls.end(),
                            [](const std::string& c) { return c.rfind("delete", 0) == 0; }),
              6);  // general, one effect, four music buffers
}

// A seated table, its widgets built from the build's pack: the member at seat 1, Bob at seat 2.
class SeatedSounds : public SeatedTest {
protected:
    void SetUp() override {
        SeatedTest::SetUp();
        // The lobby's rogue list ignores Bob; these tests hear him.
        frame_->Players().m_FreeIDToIgnore[1002] = false;
    }
    // The sound calls since the last mark, each buffer named by the order in which it was made
    // after the first mark ("#1", "#2", ...).
    Strings CallsFromHere() const {
        Strings out;
        for (std::size_t i = from_; i < sounds_.calls.size(); ++i) {
            const std::string& call = sounds_.calls[i];
            const std::size_t blank = call.find(' ');
            std::size_t end = call.find(' ', blank + 1);
            if (end == std::string::npos) end = call.size();
            const int buffer = std::stoi(call.substr(blank + 1, end - blank - 1));
            out.push_back(call.substr(0, blank) + " #" + std::to_string(buffer - firstBuffer_) +
                          call.substr(end));
        }
        return out;
    }
    void Mark() {
        from_ = sounds_.calls.size();
        if (firstBuffer_ < 0) firstBuffer_ = sounds_.nextBuffer;
    }
    // A new table with the member at seat own and a player at each other seat (freeid 2000 +
    // seat); the buffers are named anew from the next mark.
    void SeatedAt(int own) {
        std::string list = "139 4", seats = "205 0 0 4";
        for (int seat = 0; seat < 4; ++seat) {
            const std::string id = seat == own ? "10001" : std::to_string(FreeId(seat));
            list += " " + id + (seat == own ? " me" : " P" + std::to_string(seat)) + " 0";
            seats += " 1 " + id;
        }
        JoinedAtTable(4, list.substr(4));
        for (int seat = 0; seat < 4; ++seat) {
            if (seat == own) continue;
            const std::string id = std::to_string(FreeId(seat));
            Server("144 " + id + " 1 5 P" + std::to_string(seat) + " 3 0 " + id + " 0");
            Server("145 " + id + " 0 18 500 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
        }
        Server(seats);
        firstBuffer_ = -1;
    }
    static int FreeId(int seat) { return 2000 + seat; }
    std::size_t from_ = 0;
    int firstBuffer_ = -1;
};

// Another seat's miracle sounds from that seat, on that seat's buffer: it neither takes the
// member's place in the stereo field nor cuts the member's own miracle, and a second one of the
// same seat cuts only the first.
TEST_F(SeatedSounds, AnotherSeatsMiracleSoundsFromItsSeatBesideTheMembersOwn) {
    frame_->OnLButtonUp(IDC_MIRACLE);  // the menu
    Mark();
    frame_->OnLButtonUp(IDC_MIRACLE_FIRST + 2);
    Server("175 1002 4");
    EXPECT_EQ(CallsFromHere(),
              (Strings{"load #1 sound/miracle2.wav", "play #1 loop=0 pan=5000 vol=0",
                       "load #2 sound/miracle4.wav", "play #2 loop=0 pan=0 vol=-500"}));
    Pass(2200);  // both seats free again
    Mark();
    Server("175 1002 6");
    EXPECT_EQ(CallsFromHere(), (Strings{"delete #2", "load #3 sound/miracle6.wav",
                                        "play #3 loop=0 pan=0 vol=-500"}));
}

// Every other seat's miracle sounds from that seat, on a buffer of its own, wherever the member
// sits: it takes neither the member's place in the stereo field nor the member's own miracle.
TEST_F(SeatedSounds, EveryOtherSeatsMiracleSoundsFromItsSeatWhereverTheMemberSits) {
    // Each seat's place in the stereo field: "pan=<p> vol=<v>".
    const char* const place[4] = {"pan=0 vol=0", "pan=5000 vol=0", "pan=0 vol=-500",
                                  "pan=-5000 vol=0"};
    for (int own = 0; own < 4; ++own) {
        SCOPED_TRACE("the member at seat " + std::to_string(own));
        SeatedAt(own);
        ASSERT_EQ(g_SeatCtrl.SeatOf(10001), own);
        frame_->OnLButtonUp(IDC_MIRACLE);  // the menu
        Mark();
        frame_->OnLButtonUp(IDC_MIRACLE_FIRST + 2);
        Strings expected = {"load #1 sound/miracle2.wav",
                            "play #1 loop=0 " + std::string(place[own])};
        int buffer = 1;
        for (int seat = 0; seat < 4; ++seat) {
            if (seat == own) continue;
            Server("175 " + std::to_string(FreeId(seat)) + " 4");
            const std::string b = "#" + std::to_string(++buffer);
            expected.push_back("load " + b + " sound/miracle4.wav");
            expected.push_back("play " + b + " loop=0 " + place[seat]);
        }
        EXPECT_EQ(CallsFromHere(), expected);
    }
}

}  // namespace

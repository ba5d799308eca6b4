// Neither "..\QnvRes.dll" nor "QnvRes.dll" exists beside this program: the start-up stops at
// the RESOURCE step, and no later step runs with the libraries unbound.
#include "frame_testing.h"

namespace {

using namespace frame_testing;

TEST_F(FrameTest, MissingResourceLibraryStopsTheStartUp) {
    FakeLobby lobby;
    lobby.answers[REQUEST_PARAMETER] = "0 0 0";
    fs::path ini = root_ / "settings.ini";
    CMainFrame frame;
    frame.SetStartCommand(true, false, "R1");
    frame.UseProfile(plat::OpenIniProfileAt(ini.string()));
    ASSERT_TRUE(frame.CreateFrame());
    Pump([&] { return !plat::IsWindow(frame.GetSafeHwnd()); });
    EXPECT_FALSE(plat::IsWindow(frame.GetSafeHwnd()));
    EXPECT_EQ(frame.StartupStep(), RESOURCE);
    EXPECT_EQ(boxes_.boxes,
              std::vector<std::string>{std::string(HallTitle) + "|Failed to load QNV resource"});
    // The program ends with a failure status and names the library on standard error.
    EXPECT_TRUE(frame.RequiredFileMissing());
    for (const auto& r : lobby.requests)
        EXPECT_NE(r.rfind("33 ", 0), 0u) << "the SETTING step ran";
    EXPECT_FALSE(frame.Widgets().m_pSystemSetting.Get());
    EXPECT_FALSE(fs::exists(ini));  // nothing read, nothing overwritten
}

}  // namespace

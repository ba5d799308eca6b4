// CShopApp: the shop's application object. It lets one copy run per member, makes the frame
// window and runs the message loop, whose idle passes tick the game.
#pragma once
#include <cstdint>
#include <memory>

#include "MainFrm.h"
#include "plat/instance.h"

// Shown by a second start before it hands over to the first.
inline constexpr const char* kAlreadyOpenText = "您已開啟21rada。";
// How long a start waits for a first shop that lost its lobby to end (bounded only against a
// hang: such a shop ends at its next check of the lobby, within seconds).
inline constexpr std::uint32_t kEndingShopWaitMs = 30000;

class CShopApp {
public:
    CShopApp() = default;
    ~CShopApp();
    CShopApp(const CShopApp&) = delete;
    CShopApp& operator=(const CShopApp&) = delete;

    // True to run the message loop; false ends the program (with ExitStatus).
    bool InitInstance();
    // Ticks the game; answers how long the loop may sleep before the next tick, so that the
    // shop at rest sleeps until something is due. Records the game's lobby once it is found.
    long OnIdle(long count);
    // The message loop; the frame's destruction ends it.
    int Run();

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    // The program's exit status: 1 when a first shop that lost its lobby did not end in time
    // for this start, else 0.
    int ExitStatus() const { return m_EndingFirstOutlasted ? 1 : 0; }

private:
    std::unique_ptr<plat::SingleInstance> m_InstanceChecker;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    bool m_LobbyRecorded = false;
    bool m_EndingFirstOutlasted = false;
};

// CShopApp: the shop's application object. It lets one copy run per member, makes the frame
// window and runs the message loop, whose idle passes tick the game.
#pragma once
#include <memory>

#include "MainFrm.h"
#include "plat/instance.h"

// Shown by a second start before it hands over to the first.
inline constexpr const char* kAlreadyOpenText = "您已開啟21rada。";

class CShopApp {
public:
    CShopApp() = default;
    ~CShopApp();
    CShopApp(const CShopApp&) = delete;
    CShopApp& operator=(const CShopApp&) = delete;

    // True to run the message loop; false ends the program.
    bool InitInstance();
    // Ticks the game; answers how long the loop may sleep before the next tick, so that the
    // shop at rest sleeps until something is due.
    long OnIdle(long count);
    // The message loop; the frame's destruction ends it.
    int Run();

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }

private:
    std::unique_ptr<plat::SingleInstance> m_InstanceChecker;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};

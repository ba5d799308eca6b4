#include "ShopApp.h"

#include <cstdio>

#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

CShopApp::~CShopApp() {
    plat::SetIdleHandler({});
    m_pMainWnd.reset();
}

bool CShopApp::InitInstance() {
    // A window of the application's title (a box of a copy that is starting) ends this one
    // without a word; but not one of a first shop that lost its lobby, which is ending and
    // hands over to nobody.
    if (const plat::WindowId titled = plat::FindWindow("", kAppTitle)) {
        if (!plat::SingleInstance::IsWindowOfEndingFirst(kAppTitle, titled)) {
            plat::Trace("shop: a window titled %s exists", kAppTitle);
            return false;
        }
        plat::Trace("shop: the window titled %s is an ending shop's", kAppTitle);
    }
    // The lock is taken at once, so that two quick starts cannot both pass.
    m_InstanceChecker = std::make_unique<plat::SingleInstance>(kAppTitle);
    // A first shop whose lobby has ended closes at its next check of the lobby: this start waits
    // for its end and shows the shop itself.
    switch (m_InstanceChecker->AwaitEndingFirst(kEndingShopWaitMs)) {
        case plat::SingleInstance::Wait::kFirst:
            break;
        case plat::SingleInstance::Wait::kHandOver:
            plat::MessageBox(0, kAlreadyOpenText, kAppTitle, plat::box::kOk);
            m_InstanceChecker->BringFirstForward();
            return false;
        case plat::SingleInstance::Wait::kTimedOut:
            std::fprintf(stderr,
                         "QNVClient: the shop of the link folder %s lost its lobby and has not "
                         "ended in %u s: this start ends\n",
                         m_InstanceChecker->Folder().c_str(), kEndingShopWaitMs / 1000);
            m_EndingFirstOutlasted = true;
            return false;
    }

    m_pMainWnd = std::make_unique<CMainFrame>();
    // A game that could not make its screen has said so; the program ends without a window.
    if (!m_pMainWnd->Create()) {
        m_pMainWnd.reset();
        return false;
    }
    m_pMainWnd->ShowWindow();
    m_InstanceChecker->RecordMainWindow(m_pMainWnd->GetSafeHwnd());
    return true;
}

long CShopApp::OnIdle(long) {
    if (!m_pMainWnd) return plat::kIdleUntilMessage;
    // A later start tells by the lobby whether this shop is ending.
    if (!m_LobbyRecorded && m_pMainWnd->Game() && m_pMainWnd->Game()->LobbyProcess() != 0) {
        m_InstanceChecker->RecordLobby(m_pMainWnd->Game()->LobbyProcess());
        m_LobbyRecorded = true;
    }
    return m_pMainWnd->Tick();
}

int CShopApp::Run() {
    plat::SetIdleWaitHandler([this](long count) { return OnIdle(count); });
    const int code = plat::RunMessageLoop();
    plat::SetIdleHandler({});
    m_pMainWnd.reset();
    return code;
}

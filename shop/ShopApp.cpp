#include "ShopApp.h"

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
    // without a word.
    if (plat::FindWindow("", kAppTitle) != 0) {
        plat::Trace("shop: a window titled %s exists", kAppTitle);
        return false;
    }
    // The lock is taken at once, so that two quick starts cannot both pass.
    m_InstanceChecker = std::make_unique<plat::SingleInstance>(kAppTitle);
    if (!m_InstanceChecker->IsFirst()) {
        plat::MessageBox(0, kAlreadyOpenText, kAppTitle, plat::box::kOk);
        m_InstanceChecker->BringFirstForward();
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
    return m_pMainWnd ? m_pMainWnd->Tick() : plat::kIdleUntilMessage;
}

int CShopApp::Run() {
    plat::SetIdleWaitHandler([this](long count) { return OnIdle(count); });
    const int code = plat::RunMessageLoop();
    plat::SetIdleHandler({});
    m_pMainWnd.reset();
    return code;
}

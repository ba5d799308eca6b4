#include "TolmarApp.h"

#include <cstdio>

#include "StartCommand.h"
#include "plat/files.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

CTolmarApp::CTolmarApp() {
    ClearLogs(plat::ProgramFolder());
}

CTolmarApp::~CTolmarApp() {
    plat::SetIdleWaitHandler({});
    m_pMainWnd.reset();
}

bool CTolmarApp::InitInstance(const std::vector<std::string>& args) {
    // A first table whose lobby has ended closes at its next check of the lobby and seats nobody:
    // this start waits for its end and seats the member itself.
    const plat::SingleInstance::Wait wait = m_InstanceChecker.AwaitEndingFirst(kEndingTableWaitMs);
    if (wait == plat::SingleInstance::Wait::kTimedOut) {
        std::fprintf(stderr,
                     "vxk40217: the table of the link folder %s lost its lobby and has not ended "
                     "in %u s: this start ends\n",
                     m_InstanceChecker.Folder().c_str(), kEndingTableWaitMs / 1000);
        return false;
    }
    if (wait == plat::SingleInstance::Wait::kHandOver) {
        const bool forward = m_InstanceChecker.BringFirstForward();
        m_HandedOver = true;
        // Said even without the trace: a member who sees no table learns why, and another
        // member of this machine learns what to give the second table.
        std::fprintf(stderr,
                     "vxk40217: a table already runs with the link folder %s%s: this start ends "
                     "(another member needs a QNV_LINK_DIR of their own)\n",
                     m_InstanceChecker.Folder().c_str(), forward ? " and comes to the front" : "");
        return false;
    }

    StartCommand cmd = ParseStartCommand(args, [] { return ReadFirstLine(kStartFile); });
    if (cmd.error) {
        plat::MessageBox(0, cmd.error, HallTitle, plat::box::kIconError);
        return false;
    }
    plat::Trace("start: %s%s room %s%s", cmd.join ? "join" : "", cmd.match ? "match" : "",
                cmd.room.c_str(), cmd.usedStartFile ? " (from the start-up file)" : "");

    // Everything the frame's creation reads is set before its window exists.
    m_pMainWnd = std::make_unique<CMainFrame>();
    m_pMainWnd->SetStartCommand(cmd.join, cmd.match, cmd.room);
    if (!m_pMainWnd->CreateFrame()) {
        m_RequiredFileMissing = m_pMainWnd->RequiredFileMissing();
        m_pMainWnd.reset();
        return false;
    }
    m_InstanceChecker.RecordMainWindow(m_pMainWnd->GetSafeHwnd());
    m_InstanceChecker.RecordLobby(m_pMainWnd->LobbyProcess());
    return true;
}

long CTolmarApp::OnIdle(long) {
    return m_pMainWnd ? m_pMainWnd->IdleTick() : plat::kIdleUntilMessage;
}

int CTolmarApp::Run() {
    plat::SetIdleWaitHandler([this](long count) { return OnIdle(count); });
    int code = plat::RunMessageLoop();
    plat::SetIdleWaitHandler({});
    if (m_pMainWnd) {
        m_RequiredFileMissing = m_pMainWnd->RequiredFileMissing();
        m_MemberSeated = m_pMainWnd->MemberWasSeated();
    }
    m_pMainWnd.reset();
    return code;
}

int CTolmarApp::ExitStatus() const {
    if (m_HandedOver) return 0;
    return m_RequiredFileMissing || !m_MemberSeated ? 1 : 0;
}

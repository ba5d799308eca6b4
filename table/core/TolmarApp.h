// CTolmarApp: the table client's application object. It clears old logs, refuses a second
// copy, works out how and for which room it was started, creates the main frame hidden and runs
// the message loop, whose idle passes tick the frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MainFrame.h"
#include "plat/instance.h"

inline constexpr const char* kAppName = "RivovEzod";
// How long a start waits for a first table that lost its lobby to end (bounded only against a
// hang: such a table ends at its next check of the lobby, within seconds).
inline constexpr std::uint32_t kEndingTableWaitMs = 30000;

class CTolmarApp {
public:
    // Clears the logs of the program's own folder.
    CTolmarApp();
    ~CTolmarApp();
    CTolmarApp(const CTolmarApp&) = delete;
    CTolmarApp& operator=(const CTolmarApp&) = delete;

    // args: the words after the program path. True to run the message loop; false ends the
    // program (with ExitStatus).
    bool InitInstance(const std::vector<std::string>& args);
    // One frame tick; answers the milliseconds until the next one is due, for which the loop
    // sleeps unless a message, timer or event comes first.
    long OnIdle(long count);
    // The message loop; the frame's destruction ends it.
    int Run();
    // The program's exit status: 0 when the member sat at the table before it closed, or when a
    // second start handed over to the first; else 1 (a file the table needs missing or damaged,
    // a refused start, a join that failed, was refused or ran out of time, the window closed
    // before the member sat, or a first table that lost its lobby and did not end), so that
    // whoever started the table learns that it did not seat.
    int ExitStatus() const;

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }

private:
    plat::SingleInstance m_InstanceChecker{kAppName};
    std::unique_ptr<CMainFrame> m_pMainWnd;
    bool m_RequiredFileMissing = false;
    bool m_MemberSeated = false;
    bool m_HandedOver = false;
};

// QNVClient: the member shop. The lobby starts it in its own folder, without arguments; it asks
// the lobby for the shop server and the member's login, connects and shows the caste shop.
#include "ShopApp.h"
#include "network.h"
#include "plat/display.h"
#include "plat/files.h"
#include "plat/msgbox.h"
#include "plat/process.h"
#include "ui/geometry.h"

int main() {
    // A lost X connection or standard error ends the shop by its own path, not by SIGPIPE.
    plat::IgnoreBrokenPipes();
    // Every path of the shop is relative to its own folder.
    plat::EnterProgramFolder();
    // Before any thread: it may name a cache folder for the X library in the environment.
    plat::PrepareWindowSystem();
    plat::InstallBoxPresenterFromEnvironment();
    SetEngineForm(EngineForm::Shop);
    // The network library's log has no file here: its lines are only echoed.
    qnvshare::NetLog log;
    qnvshare::SetNetLog(&log);

    CShopApp app;
    if (!app.InitInstance()) return app.ExitStatus();
    app.Run();
    return 0;
}

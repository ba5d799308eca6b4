// vxk40217: the table client. The lobby starts it in its own folder with "-join -room <name>"
// (or "-create", "-match"), or without words, when "..\qnvrun.dat" holds them.
#include <string>
#include <vector>

#include "TolmarApp.h"
#include "plat/display.h"
#include "plat/files.h"
#include "plat/font.h"
#include "plat/msgbox.h"
#include "plat/process.h"

int main(int argc, char** argv) {
    // A lost X connection or standard error ends the table with its own message, not by SIGPIPE.
    plat::IgnoreBrokenPipes();
    // Every path of the table is relative to the game folder, and the log clean-up is only
    // ever done there.
    plat::EnterProgramFolder();
    // Before any thread: it may name a cache folder for the X library in the environment.
    plat::PrepareWindowSystem();
    // The fonts are set up beside the lobby exchange, the sound and the window; the widgets'
    // labels are the first to need them.
    plat::FontPreparation fonts;
    plat::InstallBoxPresenterFromEnvironment();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));

    CTolmarApp app;
    if (app.InitInstance(args)) app.Run();
    return app.ExitStatus();
}

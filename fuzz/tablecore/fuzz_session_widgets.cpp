// Feeds message texts to the dispatcher of a table whose widgets are loaded from the generator's
// pack, as a started table has them: the first byte chooses the phase, the table size and the
// flags, the rest is a run of messages, one a line. Between messages the clock moves on and the
// frame's timed actions run, so that the animations a message starts step too. Each input gets
// a fresh frame on the null display; the pack is drawn once, into a scratch folder, its pictures
// decoded once, and one screen serves every frame.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "MainFrame.h"
#include "archives.h"
#include "in_folder.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "session_input.h"
#include "ui/image.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;

// How far the clock moves after each message, in steps of the frame's quickest action.
constexpr std::uint32_t kStepMs = 20;
constexpr int kStepsPerMessage = 25;
// After the last message: long enough for a deal or a shuffle to finish.
constexpr int kStepsAtEnd = 300;
// Messages taken from one input: each costs a draw and half a second of steps, and a run longer
// than this finds nothing a shorter one would not, but could pass the fuzzer's time limit.
constexpr int kMostMessages = 64;

// The first kMostMessages lines of the run.
std::string_view FirstMessages(std::string_view run) {
    std::size_t at = 0;
    for (int n = 0; n < kMostMessages; ++n) {
        at = run.find('\n', at);
        if (at == std::string_view::npos) return run;
        ++at;
    }
    return run.substr(0, at);
}

// Where the game folder goes: memory (/dev/shm) where the machine has it, so that the files each
// input's frame opens never wait on a busy disk, else the temporary folder.
fs::path ScratchRoot() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// A game folder with the pack's archives, removed at the end. The room backgrounds, sounds and
// avatars are left out: the frame runs without them, and drawing them would only slow the start.
struct Scratch {
    Scratch() : dir(ScratchRoot() / ("qnvfuzz_session_" + std::to_string(getpid()))) {
        fs::create_directories(dir / "game" / "resource");
        for (const mkres::ArchiveMaker& archive : mkres::PackArchives()) {
            const mkres::PackFiles files = archive.make();
            std::vector<WadSource> entries;
            for (const mkres::PackFile& f : files)
                entries.push_back({f.name, std::span<const std::uint8_t>(f.bytes)});
            if (!WadWriteFile((dir / "game" / archive.path).c_str(), entries)) {
                std::fprintf(stderr, "fuzz_session_widgets: cannot write %s\n",
                             archive.path.c_str());
                std::abort();
            }
        }
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

const Scratch& TheScratch() {
    static const Scratch scratch;
    return scratch;
}

plat::FakeClock& TheClock() {
    static plat::FakeClock clock(5000);
    return clock;
}

// The screen every input's frame draws on, over a plain background as the room's would be (so
// that a frame composes only what changed): making an 800x600 screen per input would cost more
// than most inputs.
Screen& TheScreen() {
    static Screen screen;
    static const bool made = [] {
        screen.Create(800, 600);
        screen.background.Assign(new Image);
        return screen.background->MakeBlank(800, 600);
    }();
    (void)made;
    return screen;
}

// The frame's window and screen as its start-up leaves them, and its widgets loaded; the lobby
// and zone library steps are left out (the fuzzer speaks for the server itself).
void StartFrame(CMainFrame& frame) {
    frame.StartWithoutSession(&TheScreen());
}

// The clock moved on by steps, the due timers dispatched and the timed actions run each step,
// then the screen drawn. A step at which no message waits and no timer or action is due changes
// nothing, so the clock goes straight on to the first step at which one is: every timer and
// action still runs at the step it would have run at, and the clock ends where it would have.
void Pass(CMainFrame& frame, int steps) {
    while (steps > 0) {
        int skip = steps;
        if (plat::PendingMessageCount() > 0) {
            skip = 1;
        } else {
            long wait = frame.TimedActionWait(plat::NowMs());
            const long timer = plat::NextTimerWait();
            if (timer >= 0 && (wait < 0 || timer < wait)) wait = timer;
            if (wait >= 0)
                skip = static_cast<int>(std::clamp<long>((wait + kStepMs - 1) / kStepMs, 1, steps));
        }
        steps -= skip;
        TheClock().Advance(static_cast<std::uint32_t>(skip) * kStepMs);
        // The queue is looked at only when a message waits or a timer is due: the look polls
        // the loop's descriptors, and nothing else could have come.
        plat::Message m;
        if (plat::PendingMessageCount() > 0 || plat::NextTimerWait() == 0)
            while (plat::PeekMessage(&m))
                plat::DispatchMessage(m);
        frame.RunTimedActions(plat::NowMs());
    }
    if (frame.Widgets().m_pScreen.Get()) frame.Widgets().m_pScreen->Render();
}

// libFuzzer's flags for this target, put before the command line's own: libFuzzer reads its
// flags after LLVMFuzzerInitialize, and of a flag given twice the later one counts, so a flag on
// the command line still wins.
//  -entropic=0: with entropic scheduling libFuzzer weighs every feature an input touches
//   against a table of how often each was seen; the 10,000 and more features of one table run
//   made that a fifth of the process's time. It only chooses which input to mutate next.
constexpr const char* kOwnFlags[] = {"-entropic=0"};

void PutOwnFlags(int* argc, char*** argv) {
    static std::vector<char*> args;
    args.assign(*argv, *argv + 1);
    for (const char* flag : kOwnFlags)
        args.push_back(const_cast<char*>(flag));
    args.insert(args.end(), *argv + 1, *argv + *argc);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

}  // namespace

// Every input makes a whole table and frees it again: with the sanitizer's usual quarantine
// (256 MB of freed memory held back) each input lands on memory never touched before, and page
// faults take a good part of the run. 16 MB still holds back far more than one input frees, so
// that a block used after its input freed it is still found.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

// fontconfig keeps what it allocates on the first match of a face, which the first text of a
// new face or size does mid-run; matched by library only, as the test programs' suppressions are.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    PutOwnFlags(argc, argv);
    setenv("QNV_DISPLAY", "null", 1);
    plat::SetBoxPresenter(std::make_unique<plat::ScriptedBoxPresenter>());
    plat::SetSoundDeviceFactory([] { return plat::CreateNullSoundDevice(); });
    plat::SetClock(&TheClock());
    TheScratch();
    // Each input's frame loads the pack's pictures again: decoded once, they are shared.
    KeepDecodedPictures(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The game folder is the working folder while the frame lives.
    fuzz_folder::InFolder here(TheScratch().dir / "game");
    const std::uint8_t setup = data[0];
    session_input::ResetTableRecords(setup);
    auto frame = std::make_unique<CMainFrame>();
    StartFrame(*frame);
    session_input::SeatMember(*frame, setup);
    session_input::Dispatch(
        *frame, FirstMessages(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)),
        [](CMainFrame& f) { Pass(f, kStepsPerMessage); });
    Pass(*frame, kStepsAtEnd);
    frame.reset();
    // The widgets took their panels off the screen as they went; whatever stayed goes too.
    Screen& screen = TheScreen();
    while (screen.Count() > 0)
        screen.RemoveEntry(screen.EntryAt(0));
    screen.TakeChanges();
    // What is still queued belongs to the window that is gone.
    plat::Message m;
    while (plat::PeekMessage(&m)) {
    }
    return 0;
}

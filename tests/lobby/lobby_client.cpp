// Plays the table client, the zone API library or the shop against the stand-in lobby in the
// lobby tests. "lobby_client CLASS TITLE" owns a window of that class and title, finds the
// lobby and takes commands on stdin:
//   send WPARAM DATA HEX   copy-data to the lobby (WPARAM "self" = own window, HEX "-" = none);
//                          prints what arrives meanwhile ("got during ...") and "result R|none"
//   wait MS                prints what arrives within MS ms ("got later ..."), then "waited";
//                          it ends at the first arrival since the previous command ended, so
//                          that one which came between the commands ends it at once
// Arrivals print as "got PHASE wparam=W data=D hex=BYTES". A window of class "QNVFormClass"
// asks for the game command line when a "session created" command (12, 15) arrives, as the
// zone API library does.
// Started with no arguments or with an option ("-join"), it plays a program the lobby starts:
// it writes started.txt in its working folder (arguments, folder, ..\qnvrun.dat) and
// descriptors.txt (each descriptor it was started with and what it refers to), ignored.txt (each
// signal it was started with ignored), and ends.
#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "command_lines.h"
#include "plat/files.h"
#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/window.h"

namespace {

plat::WindowId g_self = 0;
plat::WindowId g_lobby = 0;
bool g_library = false;
int g_sending = 0;
int g_arrivals = 0;
int g_arrivals_told = 0;  // the arrivals when the previous command ended

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Hex(const void* p, std::size_t n) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 15];
    }
    return out.empty() ? "-" : out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    if (hex == "-") return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::optional<plat::LResult> SendToLobby(plat::WParam wparam, std::uintptr_t data,
                                         const std::string& bytes) {
    ++g_sending;
    auto r = plat::SendCopyData(
        g_lobby, wparam,
        plat::CopyData{data, bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    --g_sending;
    return r;
}

plat::LResult OnCopyData(plat::WParam wparam, const plat::CopyData& cd) {
    ++g_arrivals;
    Say(std::string("got ") + (g_sending ? "during" : "later") +
        " wparam=" + std::to_string(wparam) + " data=" + std::to_string(cd.data) +
        " hex=" + Hex(cd.bytes, cd.size));
    if (g_library && (wparam == 12 || wparam == 15)) {
        static const char kAsk[] = "GAMEINFO 0 SERVCODE";
        auto r = SendToLobby(g_self, 35, std::string(kAsk, sizeof kAsk));
        Say("gameinfo " + (r ? std::to_string(*r) : std::string("none")));
    }
    return 0;
}

long long NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "send") {
        std::string w, hex;
        unsigned long long data = 0;
        in >> w >> data >> hex;
        plat::WParam wparam = w == "self" ? g_self : std::strtoull(w.c_str(), nullptr, 10);
        auto r = SendToLobby(wparam, static_cast<std::uintptr_t>(data), Unhex(hex));
        Say(r ? "result " + std::to_string(*r) : std::string("result none"));
    } else if (verb == "wait") {
        long long ms = 0;
        in >> ms;
        // What the lobby sent in answer to what the test told it just before may have come
        // while this line was on its way: it ends the wait as well.
        const long long end = NowMs() + ms;
        int pump = plat::AddPumpHook([] {}, 20);
        plat::RunNestedLoop([&] { return g_arrivals != g_arrivals_told || NowMs() >= end; });
        plat::RemovePumpHook(pump);
        Say("waited");
    } else if (verb == "quit") {
        plat::PostQuitMessage(0);
    }
    g_arrivals_told = g_arrivals;
}

// "N TARGET" lines, one per open descriptor but the one that lists them.
std::string OpenDescriptors() {
    std::string out;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return "(no list)\n";
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(d)) continue;
        char target[4096] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) < 0) continue;
        out += std::string(e->d_name) + " " + target + "\n";
    }
    closedir(d);
    return out;
}

// The numbers of the signals this process was started with ignored, one a line.
std::string IgnoredSignals() {
    std::string out;
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            out += std::to_string(sig) + "\n";
    }
    return out;
}

int PlayStartedProgram(int argc, char** argv) {
    const std::string descriptors = OpenDescriptors();
    if (!plat::WriteFileAtomic("descriptors.txt", descriptors)) return 1;
    if (!plat::WriteFileAtomic("ignored.txt", IgnoredSignals())) return 1;
    std::string args;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) args += ' ';
        args += argv[i];
    }
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd)) return 1;
    auto run = plat::ReadWholeFile("../qnvrun.dat", 4096);
    std::string text =
        "args=" + args + "\ncwd=" + cwd + "\nqnvrun=" + run.value_or("(none)") + "\n";
    return plat::WriteFileAtomic("started.txt", text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argv[1][0] == '-') return PlayStartedProgram(argc, argv);
    g_library = std::strcmp(argv[1], "QNVFormClass") == 0;
    g_self = plat::CreateWindow({argv[1], argv[2], 0}, [](const plat::Message& m) {
        if (m.id == plat::msg::kCopyData)
            return OnCopyData(m.wparam, *reinterpret_cast<const plat::CopyData*>(m.lparam));
        return plat::LResult{0};
    });
    g_lobby = plat::FindWindow("VEVUZara", "QNVZone");
    if (!g_self || !g_lobby) {
        Say("no lobby");
        return 1;
    }
    testing_support::ReadCommandLines(Command);
    Say("ready " + std::to_string(g_self) + " " + std::to_string(g_lobby));
    return plat::RunMessageLoop();
}

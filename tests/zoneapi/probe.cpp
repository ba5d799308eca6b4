// A small game for the end-to-end tests: it loads the zone API library by name, binds its 27
// exports, owns a game window, takes commands on stdin and reports every result and every
// decoded event on stdout, one line each.
//
//   init CODE [CLASS TITLE]   QNVInit, or QNVInitDLL with class and title
//   info                      GET_QNVINFO and GET_FREEID
//   setinfo ID NICK MODE ADDRESS PORT
//   entry | server NOTE | host SEATS KIBITZERS NOTE | exit | qnvexit
//   send TEXT | clients TEXT | kick ID
//   jointimer SECONDS         the table's wait: "jointimeout" unless 107 or 108 came first
//   unload | quit
// Output: "ready <window>", "<command> <result>" (0 for commands without one), "event <code>
// <text>", "box <caption>|<text>".
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command_lines.h"
#include "plat/dynlib.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/window.h"
#include "qnvapi/qnvapi.h"

namespace {

// Pointers for the 15 entries the probe calls; Load still checks that every name in
// kQnvApiExportNames resolves.
struct Api {
    PFN_QNVInit QNVInit;
    PFN_GET_QNVINFO GET_QNVINFO;
    PFN_SET_QNVINFO SET_QNVINFO;
    PFN_QNVExit QNVExit;
    PFN_Create_Session_with_Kibtz Create_Session_with_Kibtz;
    PFN_EntrySession EntrySession;
    PFN_ExitSession ExitSession;
    PFN_Kick_Session Kick_Session;
    PFN_Send_Data_To_Server Send_Data_To_Server;
    PFN_Send_Data_To_Client Send_Data_To_Client;
    PFN_Receive_Session_Data Receive_Session_Data;
    PFN_Create_Server_Session Create_Server_Session;
    PFN_QNVInitDLL QNVInitDLL;
    PFN_GET_FREEID GET_FREEID;
    PFN_GetADResult GetADResult;
};

// Reset by unload; GameProc and Command check it, so nothing calls into a library that is gone.
std::unique_ptr<plat::DynLib> g_lib;
Api g_api;
plat::WindowId g_window = 0;
// Set when an event 107 or 108 arrives; the join timer then stops without a report.
bool g_joined = false;
// Seconds the join timer still waits, counted down once per tick.
int g_wait_left = 0;
constexpr std::uint32_t kJoinTimer = 101;

// Writes straight to descriptor 1 with no stdio buffering, so each line reaches the reader at
// once; a short or failed write is ignored.
void Say(const std::string& line) {
    std::string out = line + "\n";
    ssize_t r = write(1, out.data(), out.size());
    (void)r;
}

// Texts as one line: control bytes and the backslash outside two-byte characters as \xNN.
std::string Show(const char* data, std::size_t n) {
    // A newline becomes \x0a and a backslash \x5c. A byte from 0x81 to 0xFE with a byte after it
    // is copied together with that byte, so a trail byte is never escaped even when it equals a
    // backslash; such a byte at the very end is copied alone.
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
            out += data[i];
            out += data[++i];
        } else if (c < 0x20 || c == '\\' || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

class PrintingBoxes : public plat::BoxPresenter {
public:
    // Prints the box and answers it at once with its default result, so the library never waits on
    // a user.
    void Show(const plat::BoxRequest& r) override {
        Say("box " + r.caption + "|" + r.text);
        plat::AnswerBox(r.box, plat::DefaultBoxResult(r.flags));
    }
};

// Looks the name up as a typed function and reports false when it is not found.
template <typename Fn>
bool Bind(Fn* slot, const char* name) {
    *slot = g_lib->Find<Fn>(name);
    return *slot != nullptr;
}

bool Load() {
    // Failure prints loadfail with the platform's error, and main then exits with 1.
    g_lib = plat::DynLib::Load("QNVAPI.DLL");
    if (!g_lib) {
        Say("loadfail " + plat::DynLib::LastError());
        return false;
    }
    // Every listed export must be found, not only the ones bound below; the first missing name is
    // printed.
    for (const char* name : kQnvApiExportNames) {
        if (!g_lib->Symbol(name)) {
            Say(std::string("missing ") + name);
            return false;
        }
    }
    // The && chain stops at the first entry that cannot be bound.
    return Bind(&g_api.QNVInit, "QNVInit") && Bind(&g_api.GET_QNVINFO, "GET_QNVINFO") &&
           Bind(&g_api.SET_QNVINFO, "SET_QNVINFO") && Bind(&g_api.QNVExit, "QNVExit") &&
           Bind(&g_api.Create_Session_with_Kibtz, "Create_Session_with_Kibtz") &&
           Bind(&g_api.EntrySession, "EntrySession") && Bind(&g_api.ExitSession, "ExitSession") &&
           Bind(&g_api.Kick_Session, "Kick_Session") &&
           Bind(&g_api.Send_Data_To_Server, "Send_Data_To_Server") &&
           Bind(&g_api.Send_Data_To_Client, "Send_Data_To_Client") &&
           Bind(&g_api.Receive_Session_Data, "Receive_Session_Data") &&
           Bind(&g_api.Create_Server_Session, "Create_Server_Session") &&
           Bind(&g_api.QNVInitDLL, "QNVInitDLL") && Bind(&g_api.GET_FREEID, "GET_FREEID") &&
           Bind(&g_api.GetADResult, "GetADResult");
}

// An event message is decoded by Receive_Session_Data from its wparam and lparam, and a result of
// 0 prints nothing. The ad-result block is printed up to its first zero byte or its full size.
plat::LResult GameProc(const plat::Message& m) {
    if (m.id == WM_QNV_EVENT && g_lib) {
        char buffer[kQnvReceiveBufferSize];
        std::uint32_t length = 0;
        int code = g_api.Receive_Session_Data(0, m.wparam, m.lparam, buffer, &length);
        if (code == 107 || code == 108) g_joined = true;
        if (code != 0) Say("event " + std::to_string(code) + " " + Show(buffer, length));
    } else if (m.id == WM_QNV_ADRESULT && g_lib) {
        char block[kQnvAdResultSize];
        g_api.GetADResult(block);
        Say("adresult " + Show(block, strnlen(block, sizeof block)));
    }
    return 0;
}

// The rest of the line after the words already read, minus one separating space, so inner and
// trailing spaces are kept.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return rest;
}

void Command(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    // quit comes first so it still works after unload; every other word then only reports
    // unloaded.
    if (word == "quit") {
        Say("quit 0");
        plat::PostQuitMessage(0);
    } else if (!g_lib && word != "quit") {
        Say(word + " unloaded");
    } else if (word == "init") {
        std::string code, cls, title;
        in >> code >> cls >> title;
        // A class word picks QNVInitDLL; if the title is missing, an empty string is passed.
        int r = cls.empty() ? g_api.QNVInit(code.c_str())
                            : g_api.QNVInitDLL(code.c_str(), cls.c_str(), title.c_str());
        Say("init " + std::to_string(r));
    } else if (word == "info") {
        std::uint32_t id = 0, id2 = 0;
        // Zeroed 80-byte buffers, so the output stays terminated even if nothing is written into
        // them.
        char nick[80] = {}, mode[80] = {};
        g_api.GET_QNVINFO(&id, nick, mode);
        g_api.GET_FREEID(&id2);
        Say("info " + std::to_string(id) + " " + nick + " " + mode + " " + std::to_string(id2));
    } else if (word == "setinfo") {
        std::uint32_t id = 0, port = 0;
        std::string nick, mode, address;
        in >> id >> nick >> mode >> address >> port;
        g_api.SET_QNVINFO(id, nick.c_str(), mode.c_str(), address.c_str(), port);
        Say("setinfo 0");
    } else if (word == "entry") {
        Say("entry " + std::to_string(g_api.EntrySession(g_window)));
    } else if (word == "server") {
        Say("server " + std::to_string(g_api.Create_Server_Session(g_window, Rest(in).c_str())));
    } else if (word == "host") {
        int seats = 0, kibitzers = 0;
        in >> seats >> kibitzers;
        std::string note = Rest(in);
        Say("host " + std::to_string(g_api.Create_Session_with_Kibtz(g_window, seats, kibitzers,
                                                                     note.c_str())));
    } else if (word == "send" || word == "clients") {
        std::string text = Rest(in);
        // Both functions share one signature and both target session 0; the text is passed by its
        // length, without a terminator.
        auto fn = word == "send" ? g_api.Send_Data_To_Server : g_api.Send_Data_To_Client;
        Say(word + " " + std::to_string(fn(0, text.data(), static_cast<int>(text.size()))));
    } else if (word == "kick") {
        std::uint32_t id = 0;
        in >> id;
        Say("kick " + std::to_string(g_api.Kick_Session(0, id)));
    } else if (word == "exit") {
        Say("exit " + std::to_string(g_api.ExitSession(0)));
    } else if (word == "qnvexit") {
        Say("qnvexit " + std::to_string(g_api.QNVExit()));
    } else if (word == "jointimer") {
        in >> g_wait_left;
        // Ticks each second. It stops silently once joined, otherwise counts down and prints
        // jointimeout when the count reaches 0 or below. Example: jointimer 3 with no join prints
        // it at the third tick, and 0 prints it at the first.
        plat::SetTimer(g_window, kJoinTimer, 1000, [](plat::WindowId w, std::uint32_t id) {
            if (g_joined) {
                plat::KillTimer(w, id);
            } else if (--g_wait_left <= 0) {
                plat::KillTimer(w, id);
                Say("jointimeout");
            }
        });
        Say("jointimer 0");
    } else if (word == "unload") {
        // Frees the library; later commands print unloaded and events are ignored.
        g_lib.reset();
        Say("unload 0");
    } else {
        Say("unknown " + word);
    }
}

}  // namespace

int main() {
    // Boxes are printed from the start, so any shown during load or init appear on stdout.
    plat::SetBoxPresenter(std::make_unique<PrintingBoxes>());
    g_window = plat::CreateWindow({"QnvProbe", "probe", 0}, GameProc);
    // Exits with 1 when the library or any export is missing.
    if (!Load()) return 1;
    testing_support::ReadCommandLines(Command);
    // The ready line carries the window id.
    Say("ready " + std::to_string(g_window));
    int code = plat::RunMessageLoop();
    // Unload while the platform is still fully there.
    g_lib.reset();
    plat::DestroyWindow(g_window);
    return code;
}

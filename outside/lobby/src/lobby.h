// The stand-in lobby: owns the window "VEVUZara"/"QNVZone", answers the copy-data of the table
// client, the zone API library and the shop from its Config, starts the programs, and logs.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "config.h"
#include "plat/files.h"
#include "plat/window.h"
#include "records.h"

namespace lobby {

inline constexpr const char* kLobbyClass = "VEVUZara";
inline constexpr const char* kLobbyTitle = "QNVZone";

class Lobby {
public:
    explicit Lobby(Config config);
    ~Lobby();
    Lobby(const Lobby&) = delete;
    Lobby& operator=(const Lobby&) = delete;

    // Creates the lobby window and publishes it. False when either fails.
    bool Open();
    plat::WindowId window() const { return window_; }

    // Writes qnvrun.dat and starts the program the configuration names (if any). False, said
    // on standard error, when either fails: the lobby then stops.
    bool StartConfiguredProgram();

    // One line of the control input: "send CMD [ARG]" sends a lobby command to the library's
    // window (2 3 7 8 12 15 17 with the identity record, 8 optionally with a table id, 6 with an
    // advertisement block, 11, 13 TEXT, 35 TEXT), "alive" sends LOBBY_ALIVE to the tables,
    // "quit" ends the loop.
    void Control(std::string_view line);

    void Log(const std::string& line);

private:
    plat::LResult Proc(const plat::Message& m);
    plat::LResult OnCopyData(plat::WParam wparam, const plat::CopyData& cd);
    void OnLibraryCommand(plat::WParam wparam, const plat::CopyData& cd);
    void OnTableRequest(plat::WindowId table, const plat::CopyData& cd);
    void OnShopRequest(plat::WindowId shop, const plat::CopyData& cd);
    void OnRequestText(std::string_view text);
    void AnswerServerSession(plat::WindowId library);
    void SendShopReply(plat::WindowId shop);
    void SendAlive();
    void Reap();

    // Sends copy-data and logs it; shown replaces the bytes in the log when given.
    std::optional<plat::LResult> Send(plat::WindowId to, plat::WParam wparam, std::uintptr_t data,
                                      std::string_view bytes,
                                      std::optional<std::string> shown = std::nullopt);
    std::optional<plat::LResult> SendText(plat::WindowId to, plat::WParam wparam,
                                          std::uintptr_t data, std::string_view text);
    std::optional<plat::LResult> SendRecord(plat::WindowId to, std::uintptr_t command,
                                            const UserIdentity& user);
    std::string GameCommandLine() const;
    std::string ShopReplyText(bool for_log) const;
    plat::WindowId LibraryWindow(std::uint32_t process) const;
    bool Spawn(const std::string& program, const std::vector<std::string>& args);

    Config config_;
    plat::FilePtr log_;
    plat::WindowId window_ = 0;
    std::map<std::uint32_t, plat::WindowId> libraries_;  // process -> hidden window
    plat::WindowId last_library_ = 0;
    std::string last_game_code_ = "vxk40217";
    std::set<plat::WindowId> tables_;
    std::map<std::uint32_t, plat::WindowId> pending_shop_replies_;  // timer id -> shop window
    std::uint32_t next_timer_ = 100;
    std::set<pid_t> children_;
};

}  // namespace lobby

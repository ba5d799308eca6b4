// The session record: the game's connection to its table, joined, opened through the lobby on a
// game server, or hosted on this machine; and the decoder that turns the posted events into
// result codes and messages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame.h"
#include "plat/window.h"
#include "player_sock.h"
#include "proxy_config.h"

namespace qnvapi {

class APIOBJ;

// Session messages: a three-digit id and a blank begin every payload.
inline constexpr int SESSION_FULL = 102;
inline constexpr int SESSION_DATA = 103;
inline constexpr int JOIN_SESSION = 104;
inline constexpr int LEAVE_SESSION = 105;
inline constexpr int CLOSE_SESSION = 106;
inline constexpr int JOIN_ACCEPTED = 107;
inline constexpr int JOIN_ACCEPTED_KIBITZ = 207;
inline constexpr int JOIN_SESSION4 = 123;

// Hosting takes at most this many places; beyond it the opening is refused.
inline constexpr int kMaxPlaces = 64;
// The longest game data a caller may send: "103 " and the data must fit one frame.
inline constexpr int kMaxGameData = static_cast<int>(kMaxPayload - 4);

struct SessionPlayer {
    int status = 0;  // 0 free, 1 connected, 2 logged on
    std::uint32_t free_id = 0;
    std::string nickname;  // at most 19 bytes
    std::unique_ptr<CPlayerSock> link = std::make_unique<CPlayerSock>();
};

class CZoneSession : public LinkOwner {
public:
    explicit CZoneSession(APIOBJ* api);
    ~CZoneSession() override;

    // 0 free, 1 hosting, 2 joined (or a server session being joined), 3 server session
    // requested and not yet created.
    int state = 0;
    CPlayerSock listen_link;
    plat::WindowId game_window = 0;
    int record_count = 0;
    int seats = 0;
    std::vector<SessionPlayer> players;
    // The user fields the join request is built from.
    std::uint32_t free_id = 0;
    std::string nickname;
    std::string game_code;
    std::string mode;
    std::string address;
    std::uint16_t port = 0;
    plat::WindowId hidden_window = 0;
    const ProxyConfig* proxy = nullptr;
    bool marker_flag = false;

    // The record is free for a new opening.
    bool Free() const { return state == 0; }

    int Join(plat::WindowId game);
    int CreateServerSession(plat::WindowId game, std::string_view note);
    int CreateHost(plat::WindowId game, int seats, int kibitzers, std::string_view note);
    int Exit();
    // The game command line arrived: connect the server link and send the join. False when
    // the connect failed at once.
    bool ConnectAndJoin(std::string_view server_code);
    // Whether a command line would be acted on now.
    bool WaitingForCommandLine() const;

    int SendToServer(const char* data, int length);
    int SendToClients(const char* data, int length, int first, int end);
    int SendToClient1(std::uint32_t free_id, const char* data, int length);
    int Kick(std::uint32_t free_id);

    int Receive(std::uintptr_t wparam, std::intptr_t lparam, char* buffer, std::uint32_t* length);

    // Proxy socket notifications, found by their socket.
    void DispatchSocketEvent(int socket, unsigned event, int error);

    // LinkOwner
    void OnLinkRead(CPlayerSock& link) override;
    void OnLinkClose(CPlayerSock& link) override;
    void OnLinkError(CPlayerSock& link) override;
    void OnLinkAccept(CPlayerSock& link) override;
    void OnLinkConnect(CPlayerSock& link, int error) override;

private:
    void MakeRecords(int count);
    // The one record of a link to a game server, waiting for its connect.
    void OpenServerRecord(plat::WindowId game, int new_state);
    void Post(int index, std::intptr_t kind);
    bool ValidIndex(int index) const;
    // The record a posted event's wParam names, or -1.
    int PlaceOf(std::intptr_t wparam) const;
    int SendText(int index, std::string_view text);
    int SendGameData(int index, const char* data, int length);
    std::string Identity(int index) const;
    int SeatResult(int index, int seat_code, int kibitz_code) const {
        return index < seats ? seat_code : kibitz_code;
    }
    void CloseRecord(int index);
    void ReportPlace(int index, int seat_code, int kibitz_code);
    int Decode(int index, char* buffer, std::uint32_t* length, bool report_more);

    APIOBJ* api_;
};

}  // namespace qnvapi

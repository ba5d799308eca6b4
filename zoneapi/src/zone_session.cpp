/*
 * Keeps one game session: hosting a table through a listening link and a vector of player records,
 * or joining a table or lobby-made server session through a single server link in record 0. The
 * opening calls (Join, CreateServerSession, CreateHost) set `state` and build the records, then
 * tell the lobby through SendData2QNV. Later socket callbacks (DispatchSocketEvent and the OnLink
 * methods) turn link activity into WM_QNV_EVENT messages posted to the game window, carrying the
 * record index in wParam. The game hands each message back to Receive, which decodes at most one
 * packet per call into a result code and copied text. Record status (0 free, 1 connected, 2 logged
 * on), `record_count` and `seats` are shared by all of these and decide which places count and
 * whether a seat or kibitz code is returned.
 */
#include "zone_session.h"

#include <cstring>

#include "apiobj.h"
#include "plat/trace.h"
#include "qnvapi/qnvapi.h"
#include "text.h"
#include "winpvq/pvq.h"

namespace qnvapi {
namespace {

constexpr const char* kListenError = "Listen socket error. Can't accept new player";
constexpr std::size_t kRecordNickname = 19;

// Copies at most kQnvReceiveBufferSize bytes, truncating longer text without notice and writing no
// terminator; `*length` is the byte count copied.
void CopyToCaller(std::string_view text, char* buffer, std::uint32_t* length) {
    std::size_t n = std::min<std::size_t>(text.size(), kQnvReceiveBufferSize);
    if (n) std::memcpy(buffer, text.data(), n);
    *length = static_cast<std::uint32_t>(n);
}

// The message id from the first three characters; 0 when they are not three digits.
int MessageId(std::string_view payload) {
    if (payload.size() < 3) return 0;
    int id = 0;
    // For example "107 12 Bob" gives 107, while "10x" or "12" gives 0, which Decode treats as an
    // unknown message.
    for (int i = 0; i < 3; ++i) {
        char c = payload[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return 0;
        id = id * 10 + (c - '0');
    }
    return id;
}

// A caller's game data: present when not empty, and short enough for one frame.
bool GameDataFits(const char* data, int length) {
    // A negative length is refused here, before SendGameData casts it to a size; null data is
    // allowed only with length 0.
    return length >= 0 && length <= kMaxGameData && (length == 0 || data);
}

// The next blank-ended word of text, and the rest after that blank; false without a blank.
bool SplitWord(std::string_view text, std::string_view* word, std::string_view* rest) {
    // Only the first blank splits: "GAME 42 Bob" gives "GAME" and "42 Bob", and a leading blank
    // gives an empty word.
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    *word = text.substr(0, blank);
    *rest = text.substr(blank + 1);
    return true;
}

}  // namespace

CZoneSession::CZoneSession(APIOBJ* api) : api_(api) {
    // Owner index -1 marks the listener, so its callbacks and posted events can be told apart from
    // those of player records.
    listen_link.SetOwner(this, -1);
}

CZoneSession::~CZoneSession() {
    players.clear();
    listen_link.Close();
}

// Each record's link gets its place as owner index, which is what its callbacks later post, and
// receives the proxy, marker flag and windows as they are at this call.
void CZoneSession::MakeRecords(int count) {
    // A new opening frees the records of the last one.
    players.clear();
    // Resizing default-constructs every record, each with a freshly made link.
    players.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CPlayerSock& link = *players[static_cast<std::size_t>(i)].link;
        link.SetOwner(this, i);
        link.SetProxy(proxy);
        link.SetMarkerFlag(marker_flag);
        link.SetHiddenWindow(hidden_window);
        link.SetGameWindow(game_window);
    }
}

bool CZoneSession::ValidIndex(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < players.size();
}

int CZoneSession::PlaceOf(std::intptr_t wparam) const {
    // Checked before the narrowing, so that no wide value can alias a place.
    return wparam >= 0 && static_cast<std::uintptr_t>(wparam) < players.size()
               ? static_cast<int>(wparam)
               : -1;
}

// The index goes in wParam and the event kind in lParam, which is how Receive gets them back; -1
// stands for the listener.
void CZoneSession::Post(int index, std::intptr_t kind) {
    plat::PostMessage(game_window, WM_QNV_EVENT,
                      static_cast<plat::WParam>(static_cast<std::intptr_t>(index)), kind);
}

// Returns 0 for an index outside the records, otherwise the link's SendPacket result; callers take
// 1 as sent.
int CZoneSession::SendText(int index, std::string_view text) {
    if (!ValidIndex(index)) return 0;
    return players[static_cast<std::size_t>(index)].link->SendPacket(
        reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Expects a length already checked by GameDataFits. Data "ab" of length 2 is sent as "103 ab".
// Returns 0 when sent and -1 when sending or reserving fails.
int CZoneSession::SendGameData(int index, const char* data, int length) {
    std::string payload;
    try {
        payload.reserve(static_cast<std::size_t>(length) + 4);
    } catch (...) {
        return -1;
    }
    payload = "103 ";
    if (length > 0) payload.append(data, static_cast<std::size_t>(length));
    return SendText(index, payload) == 1 ? 0 : -1;
}

// Builds "free_id nickname", such as "42 Bob"; the index is not checked, so it must name an
// existing record.
std::string CZoneSession::Identity(int index) const {
    const SessionPlayer& p = players[static_cast<std::size_t>(index)];
    return std::to_string(p.free_id) + " " + p.nickname;
}

void CZoneSession::CloseRecord(int index) {
    SessionPlayer& p = players[static_cast<std::size_t>(index)];
    p.link->Close();
    // Status 0 makes the record reusable by OnLinkAccept.
    p.status = 0;
}

void CZoneSession::ReportPlace(int index, int seat_code, int kibitz_code) {
    // Sends "107 code table result nickname" to the lobby, where the result is the seat code when
    // the index is below `seats`.
    api_->SendData2QNV("107 " + game_code + " " + std::to_string(api_->table_id()) + " " +
                       std::to_string(SeatResult(index, seat_code, kibitz_code)) + " " +
                       players[static_cast<std::size_t>(index)].nickname);
}

// Status 1 with a link that is not yet open is what WaitingForCommandLine looks for; with `seats`
// 0, every SeatResult on this record yields the kibitz code, such as 201 rather than 101.
void CZoneSession::OpenServerRecord(plat::WindowId game, int new_state) {
    game_window = game;
    MakeRecords(1);
    players[0].status = 1;
    state = new_state;
    record_count = 1;
    seats = 0;
    game_code = api_->game_code();
}

// No connect happens here: the server link is opened later by ConnectAndJoin once the requested
// command line arrives.
int CZoneSession::Join(plat::WindowId game) {
    if (state != 0) return -1;
    OpenServerRecord(game, 2);
    api_->ClearJoinBuffers();
    api_->set_current_session(0);
    api_->AskCommandLine();
    return 0;
}

int CZoneSession::CreateServerSession(plat::WindowId game, std::string_view note) {
    if (state != 0) return -1;
    OpenServerRecord(game, 3);
    // Current before the request: the lobby may answer inside it.
    api_->set_current_session(0);
    // Asks the lobby to create a server session; the record stays in state 3 meanwhile.
    api_->SendData2QNV("121 " + game_code + " " + std::string(note));
    return 0;
}

int CZoneSession::CreateHost(plat::WindowId game, int seat_count, int kibitzers,
                             std::string_view note) {
    // Compared by difference so the sum cannot overflow: 4 seats and 61 kibitzers gives 61 > 60,
    // which is refused.
    if (seat_count < 1 || kibitzers < 0 || seat_count > kMaxPlaces ||
        kibitzers > kMaxPlaces - seat_count)
        return -1;
    if (state != 0) return -1;
    listen_link.SetProxy(proxy);
    listen_link.SetMarkerFlag(marker_flag);
    listen_link.SetHiddenWindow(hidden_window);
    // Closing first drops any previous listener before a new one is opened.
    listen_link.Close();
    if (proxy && proxy->bProxy) {
        std::uint16_t any = 0;
        // The proxy path binds a port chosen by the proxy and returns it through `any`.
        int s = listen_link.ListenPvq(&any);
        if (s < 0) return -1;
        if (!listen_link.AdoptPvqListener(s, any)) {
            // The socket was not adopted by the listener, so it is closed here.
            PVQclosesocket(s);
            return -1;
        }
    } else if (listen_link.ListenDirect(api_->port(), 5) != 0) {
        return -1;
    }
    game_window = game;
    record_count = seat_count + kibitzers;
    // One record beyond `record_count` is the spare that OnLinkAccept uses only to refuse a
    // connection when every place is busy.
    MakeRecords(record_count + 1);
    state = 1;
    seats = seat_count;
    game_code = api_->game_code();
    api_->set_current_session(0);
    // The lobby is given the port the listener actually bound.
    api_->SendData2QNV("105 " + game_code + " " + std::to_string(listen_link.LocalPort()) + " " +
                       std::string(note));
    return 0;
}

int CZoneSession::Exit() {
    // The hosting branch serves the CreateSession mode or a record in state 1; in that mode any
    // other state returns -1.
    if (api_->mode() == "CreateSession" || state == 1) {
        if (state != 1) return -1;
        listen_link.Close();
        for (std::size_t i = 0; i < players.size(); ++i) {
            if (players[i].status == 0) continue;
            // "106 " (CLOSE_SESSION) goes to each place that has a connection, and is flushed
            // before the link closes.
            SendText(static_cast<int>(i), "106 ");
            players[i].link->FlushAndClose(1);
            players[i].status = 0;
        }
        state = 0;
        // Tells the lobby with "108" that the table is gone.
        api_->SendData2QNV("108 " + game_code + " " + std::to_string(api_->table_id()));
        return 0;
    }
    if (state != 2) return -1;
    if (!players.empty() && players[0].status != 0) {
        // A joined game leaves with "105 " (LEAVE_SESSION) to its server.
        SendText(0, "105 ");
        players[0].link->FlushAndClose(1);
        players[0].status = 0;
    }
    state = 0;
    return 0;
}

bool CZoneSession::WaitingForCommandLine() const {
    // True between Join or OpenServerRecord and a successful ConnectAndJoin, and only while some
    // session is current.
    return api_->current_session() != -1 && state == 2 && !players.empty() &&
           players[0].status == 1 && !players[0].link->IsOpen();
}

bool CZoneSession::ConnectAndJoin(std::string_view server_code) {
    // Requires the record made by OpenServerRecord.
    CPlayerSock& link = *players[0].link;
    int r = proxy && proxy->bProxy ? link.ConnectPvq(api_->address(), api_->port())
                                   : link.ConnectDirect(api_->address(), api_->port());
    if (r != 0) {
        plat::Trace("connect to the game server failed");
        return false;
    }
    // An optional "123" server code goes ahead of the "104" join request.
    if (!server_code.empty()) SendText(0, "123 " + std::string(server_code));
    std::string join = "104 " + game_code + " " + std::to_string(free_id) + " " + nickname;
    // Status 2 is set only once the join went out; a failed send still returns true and is
    // reported through a posted NetErrorEvent.
    if (SendText(0, join) == 1) {
        players[0].status = 2;
    } else {
        plat::Trace("join request could not be sent");
        Post(0, NetErrorEvent);
    }
    return true;
}

int CZoneSession::SendToServer(const char* data, int length) {
    if (!GameDataFits(data, length)) return -1;
    // Only a joined record whose server link is open may send.
    if (state != 2 || players.empty() || players[0].status == 0 || !players[0].link->IsOpen())
        return -1;
    return SendGameData(0, data, length);
}

int CZoneSession::SendToClients(const char* data, int length, int first, int end) {
    if (state != 1) return -1;
    if (!GameDataFits(data, length)) return -1;
    int result = 0;
    // Places from `first` up to `end` are clipped to `record_count`, so the spare record is never
    // sent to; a failed place makes the result -1, but the rest are still sent.
    for (int i = first; i < end && i < record_count; ++i) {
        if (players[static_cast<std::size_t>(i)].status == 0) continue;
        if (SendGameData(i, data, length) != 0) result = -1;
    }
    return result;
}

int CZoneSession::SendToClient1(std::uint32_t id, const char* data, int length) {
    if (state != 1) return -1;
    if (!GameDataFits(data, length)) return -1;
    // Sends to the first connected record with this free id.
    for (int i = 0; i < record_count; ++i) {
        const SessionPlayer& p = players[static_cast<std::size_t>(i)];
        if (p.status != 0 && p.free_id == id) return SendGameData(i, data, length);
    }
    return -1;
}

int CZoneSession::Kick(std::uint32_t id) {
    if (state != 1) return -1;
    // Takes the first record with this free id; "106 " is sent only if it has a connection, and
    // the lobby hears the freed place through codes 8 or 9.
    for (int i = 0; i < record_count; ++i) {
        SessionPlayer& p = players[static_cast<std::size_t>(i)];
        if (p.free_id != id) continue;
        if (p.status != 0) SendText(i, "106 ");
        p.link->FlushAndClose(1);
        p.status = 0;
        ReportPlace(i, 8, 9);
        return 0;
    }
    return -1;
}

int CZoneSession::Receive(std::uintptr_t wparam, std::intptr_t lparam, char* buffer,
                          std::uint32_t* length) {
    if (state == 0) return -1;
    // A QNVEvent passes wParam straight back as the result.
    if (lparam == QNVEvent) return static_cast<int>(static_cast<std::intptr_t>(wparam));
    if (!buffer || !length) return 0;
    const std::intptr_t raw = static_cast<std::intptr_t>(wparam);
    // Posted as -1; a caller that kept it in 32 bits passes it back the same.
    const bool listener = raw == -1 || wparam == 0xFFFFFFFFu;

    // A listener error copies kListenError and returns 100; a player's error returns 101 or 201
    // with its identity, after closing its link and reporting the freed place.
    if (lparam == NetErrorEvent) {
        if (listener) {
            CopyToCaller(kListenError, buffer, length);
            return 100;
        }
        const int p = PlaceOf(raw);
        if (p < 0) return 0;
        CopyToCaller(Identity(p), buffer, length);
        const int result = SeatResult(p, 101, 201);
        players[static_cast<std::size_t>(p)].link->FlushAndClose(1);
        players[static_cast<std::size_t>(p)].status = 0;
        ReportPlace(p, 8, 9);
        return result;
    }
    // Only read and close events remain to be handled per record.
    if (lparam != NetworkCloseEvent && lparam != NetworkReadEvent) {
        *length = 0;
        return 0;
    }
    const int p = PlaceOf(raw);
    if (p < 0) {
        *length = 0;
        return 0;
    }
    SessionPlayer& player = players[static_cast<std::size_t>(p)];
    // A logged-on place that closes returns its identity and 101 or 201 in CreateSession mode,
    // otherwise CLOSE_SESSION; other records close without a message.
    if (lparam == NetworkCloseEvent) {
        // Messages that arrived before the close are still the game's: hand them over first,
        // the close comes again after them.
        if (player.status != 0 && player.link->HasIncoming()) {
            Post(p, NetworkCloseEvent);
            return Decode(p, buffer, length, false);
        }
        if (player.status == 2) {
            CopyToCaller(Identity(p), buffer, length);
            const int result =
                api_->mode() == "CreateSession" ? SeatResult(p, 101, 201) : CLOSE_SESSION;
            player.link->FlushAndClose(1);
            player.status = 0;
            return result;
        }
        *length = 0;
        player.link->Close();
        player.status = 0;
        return 0;
    }
    if (player.status == 0) return 0;
    return Decode(p, buffer, length, true);
}

int CZoneSession::Decode(int p, char* buffer, std::uint32_t* length, bool report_more) {
    SessionPlayer& player = players[static_cast<std::size_t>(p)];
    unsigned char message[CPlayerSock::kReceiveBuffer + 1];
    std::uint32_t n = 0;
    // Takes one packet; `report_more` is passed on to TakePacket.
    if (!player.link->TakePacket(message, &n, report_more)) return 0;
    std::string_view payload(reinterpret_cast<const char*>(message), n);
    const int id = MessageId(payload);
    // The id and any blanks after it are stripped: "103  hi" leaves "hi".
    std::string_view text = payload.substr(std::min<std::size_t>(3, payload.size()));
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Hosting decides which messages apply: JOIN_SESSION and LEAVE_SESSION only reach a host,
    // JOIN_ACCEPTED only a joiner.
    const bool hosting = state == 1;

    switch (id) {
        case SESSION_FULL:
            // The host refused this link as full; the record drops back to connected.
            player.status = 1;
            *length = 0;
            return SESSION_FULL;
        case SESSION_DATA:
            // A place that has not logged on has nothing to say to the game yet.
            if (hosting && player.status != 2) return 0;
            CopyToCaller(text, buffer, length);
            return SESSION_DATA;
        case JOIN_SESSION: {
            if (!hosting) return 0;
            // Logged on before parsing, so a malformed or duplicate join must reset the status
            // again below.
            player.status = 2;
            std::string_view code, id_word, rest;
            if (!SplitWord(text, &code, &rest) || !SplitWord(rest, &id_word, &rest)) {
                // A malformed join must not leave a logged-on place behind.
                plat::Trace("join request malformed");
                CloseRecord(p);
                return SeatResult(p, 101, 201);
            }
            if (code != game_code) plat::Trace("join of another game code accepted");
            // The caller gets the id and nickname: "GAME 42 Bob" copies "42 Bob", and an
            // unparsable id becomes 0.
            std::string_view from_id = text.substr(code.size() + 1);
            CopyToCaller(from_id, buffer, length);
            player.free_id = ParseDecimalU32(id_word).value_or(0);
            player.nickname = CutText(rest, kRecordNickname);
            // A duplicate is the host's own free id or one held by another connected record; it is
            // refused with "106 ".
            bool duplicate = player.free_id == api_->free_id();
            for (std::size_t i = 0; i < players.size(); ++i)
                if (static_cast<int>(i) != p && players[i].status != 0 &&
                    players[i].free_id == player.free_id)
                    duplicate = true;
            if (duplicate) {
                SendText(p, "106 ");
                player.link->FlushAndClose(1);
                player.status = 0;
                return 0;
            }
            // The answer is "107 hostid hostnick" for a seat or "207 ..." for a kibitzer; the
            // lobby hears codes 6 or 7 even when the answer could not be sent.
            std::string answer =
                std::to_string(SeatResult(p, JOIN_ACCEPTED, JOIN_ACCEPTED_KIBITZ)) + " " +
                std::to_string(api_->free_id()) + " " + CutText(api_->nickname(), kRecordNickname);
            const int result =
                SendText(p, answer) == 1 ? SeatResult(p, 104, 204) : SeatResult(p, 101, 201);
            ReportPlace(p, 6, 7);
            return result;
        }
        case LEAVE_SESSION:
            if (!hosting) return 0;
            ReportPlace(p, 8, 9);
            // Leaving keeps the connection but frees the place: back to status 1, returning 105 or
            // 205.
            player.status = 1;
            CopyToCaller(Identity(p), buffer, length);
            return SeatResult(p, 105, 205);
        case CLOSE_SESSION:
            player.status = 1;
            CopyToCaller(Identity(p), buffer, length);
            return CLOSE_SESSION;
        case JOIN_ACCEPTED:
        case JOIN_ACCEPTED_KIBITZ: {
            // The text is "hostid hostnick"; the host's identity is kept in record 0, and the id,
            // 107 or 207, is returned.
            if (hosting) return 0;
            std::string_view first, rest;
            // With `seats` 0 this yields 201.
            if (!SplitWord(text, &first, &rest)) return SeatResult(p, 101, 201);
            CopyToCaller(text, buffer, length);
            player.free_id = ParseDecimalU32(first).value_or(0);
            player.nickname = CutText(rest, kRecordNickname);
            return id;
        }
        default:
            *length = 0;
            return 0;
    }
}

void CZoneSession::DispatchSocketEvent(int socket, unsigned event, int error) {
    CPlayerSock* link = nullptr;
    // The listener is checked first, then the first open player link with this socket.
    if (listen_link.IsOpen() && listen_link.PvqSocket() == socket) link = &listen_link;
    for (auto& p : players)
        if (!link && p.link->IsOpen() && p.link->PvqSocket() == socket) link = p.link.get();
    if (!link) return;  // a socket already closed: its last notifications are stale
    switch (event) {
        case PVQ_FD_READ:
            return link->OnReceive();
        case PVQ_FD_WRITE:
            return link->OnSend();
        case PVQ_FD_ACCEPT:
            // Accepts are acted on only by the listener, and only while hosting.
            if (link == &listen_link && state == 1) link->OnAccept();
            return;
        case PVQ_FD_CONNECT:
            return link->OnConnect(error);
        case PVQ_FD_CLOSE:
            return link->OnClose(error);
    }
}

void CZoneSession::OnLinkRead(CPlayerSock& link) {
    // Only player records post reads.
    if (link.index() >= 0) Post(link.index(), NetworkReadEvent);
}

void CZoneSession::OnLinkClose(CPlayerSock& link) {
    const int p = link.index();
    if (!ValidIndex(p)) return;
    // A logged-on place is closed through the game via Receive; other records are freed quietly.
    if (players[static_cast<std::size_t>(p)].status == 2)
        Post(p, NetworkCloseEvent);
    else
        CloseRecord(p);
}

void CZoneSession::OnLinkError(CPlayerSock& link) {
    const int p = link.index();
    if (p < 0) {
        // A listener error reaches the game only while hosting.
        if (state == 1) Post(-1, NetErrorEvent);
        return;
    }
    if (!ValidIndex(p)) return;
    // Records that are not logged on are freed without telling the game.
    if (players[static_cast<std::size_t>(p)].status != 2) {
        CloseRecord(p);
        return;
    }
    // Reported once: the link says nothing more until the game has decoded the event.
    link.StopNotifications();
    // A joined game's server link that fails is a lost link: the game hears the close.
    Post(p, state == 1 ? NetErrorEvent : NetworkCloseEvent);
}

void CZoneSession::OnLinkAccept(CPlayerSock& listener) {
    if (state != 1 || &listener != &listen_link) return;
    // With `record_count` 3 and all places busy, place 3, the spare, takes the connection.
    int place = record_count;  // the spare record, used only to refuse
    for (int i = 0; i < record_count; ++i) {
        if (players[static_cast<std::size_t>(i)].status == 0) {
            place = i;
            break;
        }
    }
    if (!ValidIndex(place)) return;
    CPlayerSock& link = *players[static_cast<std::size_t>(place)].link;
    link.SetGameWindow(game_window);
    // A listener with a proxy socket accepts through the proxy; otherwise the direct listener is
    // used.
    int r = listen_link.PvqSocket() >= 0 ? link.AcceptPvq(listen_link.PvqSocket())
                                         : link.AcceptDirect(listen_link);
    if (r != 0) {
        plat::Trace("accept failed");
        return;
    }
    if (place == record_count) {
        // The spare answers "102 " (SESSION_FULL) and closes.
        SendText(place, "102 ");
        link.FlushAndClose(1);
        return;
    }
    // Connected only: the place becomes logged on when its JOIN_SESSION is decoded.
    players[static_cast<std::size_t>(place)].status = 1;
}

void CZoneSession::OnLinkConnect(CPlayerSock& link, int error) {
    // A successful connect needs nothing here; ConnectAndJoin sends the join.
    if (error == 0 || !ValidIndex(link.index())) return;
    // Silent, as a refused or unreachable server always was: the game's own wait reports it.
    plat::Trace("connect failed (error %d)", error);
    CloseRecord(link.index());
}

}  // namespace qnvapi

// The session link's reader and the session decoder on hostile stream bytes. The input is cut
// into reads by its own bytes: each read starts with one length byte. Every payload taken is
// decoded as a joined game and as a host would decode it.
#include <cstddef>
#include <cstdint>

#include "apiobj.h"
#include "plat/loop.h"
#include "qnvapi/qnvapi.h"

namespace {

void Decode(qnvapi::CZoneSession& session, int place) {
    char buffer[kQnvReceiveBufferSize];
    std::uint32_t length = 0;
    // Never more decodes than payloads can be queued.
    for (int i = 0; i < 300; ++i) {
        if (session.players[static_cast<std::size_t>(place)].status == 0) {
            session.players[static_cast<std::size_t>(place)].status = 1;
        }
        if (!session.players[static_cast<std::size_t>(place)].link->HasIncoming()) break;
        session.Receive(static_cast<std::uintptr_t>(place), NetworkReadEvent, buffer, &length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qnvapi::APIOBJ api;
    qnvapi::CZoneSession& session = api.session();
    const bool hosting = size > 0 && (data[0] & 1);
    session.state = hosting ? 1 : 2;
    session.record_count = hosting ? 2 : 1;
    session.seats = hosting ? 1 : 0;
    session.players.resize(hosting ? 3 : 1);
    for (std::size_t i = 0; i < session.players.size(); ++i) {
        session.players[i].link->SetOwner(&session, static_cast<int>(i));
        session.players[i].status = 1;
    }
    qnvapi::CPlayerSock& link = *session.players[0].link;

    std::size_t at = size > 0 ? 1 : 0;
    while (at < size) {
        std::size_t chunk = data[at++];
        if (chunk > size - at) chunk = size - at;
        std::size_t used = 0;
        int r = link.FeedReceived(data + at, chunk, &used);
        at += chunk;
        Decode(session, 0);
        if (r < 0) break;
    }
    // The close comes after what was queued.
    char buffer[kQnvReceiveBufferSize];
    std::uint32_t length = 0;
    session.Receive(0, NetworkCloseEvent, buffer, &length);
    // What the links posted for the game's window is the next input's no more: a message loop
    // would have taken it, and left queued it piles up input after input.
    plat::Message m;
    while (plat::PeekMessage(&m)) {
    }
    return 0;
}

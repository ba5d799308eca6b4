// Arbitrary bytes from the shop server's side into the socket's packet cutter: the first byte
// chooses the unscramble flag and the size of the pieces the bytes arrive in, the rest is the
// stream. Every packet cut must be whole and within the frame bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "network.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool unscramble = data[0] & 0x80;
    const std::size_t piece = 1 + (data[0] & 0x7F) * 41;  // 1 .. 5208 bytes at a time
    ++data;
    --size;

    auto socket = std::make_unique<qnvshare::Socket>(plat::TcpSocket(), nullptr, -1);
    socket->SetScramble(unscramble, true);
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t want = size - offset < piece ? size - offset : piece;
        const int taken = socket->FeedInput(data + offset, static_cast<int>(want));
        offset += static_cast<std::size_t>(taken);
        // Cut until nothing moves; each round either cuts a frame or drops bytes or stops.
        for (;;) {
            const int before = socket->GetInputLength();
            const int cut = socket->CollectPacket();
            if (cut <= 0 && socket->GetInputLength() == before) break;
        }
        while (auto packet = socket->GetPacket()) {
            const int n = packet->GetSize();
            if (n < 1 || n > qnvshare::PACKET_MAX_PAYLOAD || n > packet->GetPaddedSize() ||
                packet->GetFrameSize() > qnvshare::PACKET_MAX_FRAME ||
                packet->GetFrameSize() < qnvshare::PACKET_OVERHEAD + 8)
                std::abort();
            // Touch every payload byte a reader would take.
            volatile std::uint8_t sum = 0;
            const std::uint8_t* p = packet->GetFrame() + qnvshare::PACKET_PARSED_PAYLOAD_OFFSET;
            for (int i = 0; i < n; ++i)
                sum = sum + p[i];
        }
        // A full buffer that keeps a frame start cannot be: frames are far smaller.
        if (taken == 0 && socket->GetInputLength() == qnvshare::SOCKET_BUFFER_SIZE) std::abort();
    }
    return 0;
}

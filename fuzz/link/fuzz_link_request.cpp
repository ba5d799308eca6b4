// Arbitrary bytes from another process into the lobby link's serving side: frames are cut off
// the stream and each body is read as a request. Every cut frame and every field must lie
// inside what was received.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "link/link_internal.h"
#include "plat/lobbylink.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (;;) {
        std::string_view body;
        std::size_t used = 0;
        if (plat::link::CutFrame(in, &body, &used) != plat::link::FrameCut::kFrame) break;
        if (used > in.size() || !Inside(body, in) || body.empty()) std::abort();
        if (auto req = plat::link::ParseRequest(body)) {
            if (!Inside(req->window_class, body) || !Inside(req->title, body) ||
                !Inside(req->bytes, body) || req->bytes.size() > plat::kLinkMaxBytes)
                std::abort();
        }
        in.remove_prefix(used);
    }
    return 0;
}

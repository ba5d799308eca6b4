// The lobby's answers and the start-up file are outside bytes: the room parameter text, the
// emotion answers, id lists, the answer buffers and the start-up command must take anything.
// The first byte chooses the reader; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "LobbyLink.h"
#include "StartCommand.h"
#include "TableState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
        case 0: {
            PinchSetting pinch;
            ServerInfo room;
            ProcParameterText(text, pinch, room);
            break;
        }
        case 1: {
            int slot = 0;
            std::string emotion;
            ParseEmotionAnswer(text.data(), text.size(), &slot, &emotion);
            break;
        }
        case 2: {
            std::set<int> ids;
            ParseIdList(text, ids);
            break;
        }
        case 3: {
            static LobbyText answer;
            answer.Store(text.data(), text.size());
            break;
        }
        default: {
            // Words as the command line gives them: split at NUL bytes.
            std::vector<std::string> words;
            std::size_t at = 0;
            while (at <= text.size() && words.size() < 8) {
                std::size_t end = text.find('\0', at);
                if (end == std::string_view::npos) end = text.size();
                words.emplace_back(text.substr(at, end - at));
                at = end + 1;
            }
            ParseStartCommand(words, [&] { return std::optional<std::string>(text); });
            break;
        }
    }
    return 0;
}

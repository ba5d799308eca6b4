// The command channel of a helper program run by a test: lines read from stdin by the
// program's message loop. When stdin ends (the test has gone) the source is removed and the
// loop is asked to quit.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "plat/loop.h"

namespace testing_support {

// Calls on_line with each whole line read from stdin, without its '\n'.
inline void ReadCommandLines(std::function<void(const std::string&)> on_line) {
    auto pending = std::make_shared<std::string>();
    auto id = std::make_shared<int>(0);
    *id = plat::AddPollSource(0, POLLIN, [pending, id, on_line = std::move(on_line)](short) {
        char buf[4096];
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) {
            plat::RemovePollSource(*id);
            plat::PostQuitMessage(0);
            return;
        }
        pending->append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending->find('\n')) != std::string::npos;) {
            std::string line = pending->substr(0, nl);
            pending->erase(0, nl + 1);
            on_line(line);
        }
    });
}

}  // namespace testing_support

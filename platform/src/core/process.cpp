/*
 * Reports the process id and makes writes to a closed pipe or socket return EPIPE instead of
 * killing.
 */
#include "plat/process.h"

#include <signal.h>
#include <unistd.h>

namespace plat {

std::uint32_t ProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

void IgnoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace plat

#include "plat/process.h"

#include <unistd.h>

namespace plat {

std::uint32_t ProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

}  // namespace plat

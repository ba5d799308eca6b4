// Facts about the running process.
#pragma once
#include <cstdint>

namespace plat {

// The system's id of this process.
std::uint32_t ProcessId();

}  // namespace plat

// The SDL display and keyboard (internal to the platform library).
#pragma once
#include <memory>

#include "plat/display.h"

namespace plat {

// Null when SDL cannot open a window here.
std::unique_ptr<Display> CreateSdlDisplay(const DisplayOptions& options);

}  // namespace plat

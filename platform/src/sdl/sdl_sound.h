// The SDL2_mixer sound device.
#pragma once
#include <memory>

#include "plat/sound.h"

namespace plat {

// Null when the audio subsystem or the mixer cannot be opened.
std::unique_ptr<SoundDevice> OpenSdlSoundDevice();

}  // namespace plat

// Pictures and texts that the stand-in outside libraries serve, read from loose files or from
// .wad archives and kept until the library is unloaded.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/bitmap.h"

namespace outside {

// The folder of the shared library that holds this code (absolute, no trailing '/').
std::string LibraryFolder();

// A BMP picture (8 or 24 bits) as a bitmap; null when it cannot be read. The same source gives
// the same bitmap every time.
const OutsideBitmap* BitmapFromFile(const std::string& path);
const OutsideBitmap* BitmapFromWad(const std::string& wad, const std::string& entry);
// Frame n of count equal frames laid side by side in a picture.
const OutsideBitmap* FrameOf(const OutsideBitmap* strip, int n, int count);

std::optional<std::string> TextFromWad(const std::string& wad, const std::string& entry);
// The entry names of an archive (empty when it cannot be read).
std::vector<std::string> WadNames(const std::string& wad);

// Copies text into buffer (size bytes with the zero), cut on a whole character; the length.
int CopyOut(std::string_view text, char* buffer, int size);

}  // namespace outside

// The resource pack of the table client: the files it opens below its game folder.
#pragma once
#include <string>

namespace mkres {

// Writes resource/ and sound/ into the game folder, and the avatar pack into the lobby's folder
// above it; false (with a line on stderr) at the first file that cannot be written.
bool WritePack(const std::string& gameFolder);

}  // namespace mkres

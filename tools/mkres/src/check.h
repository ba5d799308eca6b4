// The check of a game folder: every file the table client opens is there, and every picture a
// script of the pack names is in its archive.
#pragma once
#include <string>
#include <vector>

namespace mkres {

// The paths, as the table client spells them, of every file it opens below its game folder.
std::vector<std::string> TableClientFiles();

// What is missing from the game folder (and from the lobby's folder above it, for the outside
// libraries); empty when nothing is.
std::vector<std::string> MissingFiles(const std::string& gameFolder);

}  // namespace mkres

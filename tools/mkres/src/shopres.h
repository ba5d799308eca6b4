// The member shop's resources: ShopResource/ with dlgshop.ini, the item file, poolfmt.ini, the
// 8-bit picture pairs of every element and the background dlgshop_bg.bmp.
#pragma once
#include <string>

namespace mkres {

// Writes ShopResource/ into the shop's folder; false (with a line on stderr) at the first file
// that cannot be written.
bool WriteShopResources(const std::string& shopFolder);

}  // namespace mkres

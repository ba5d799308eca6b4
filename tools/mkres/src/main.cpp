// mkres: writes the table client's resource pack into a game folder, or checks one.
//   mkres GAME_FOLDER           the pictures, scripts and sounds
//   mkres --check GAME_FOLDER   lists every file the table client opens that is missing
//   mkres --list                lists every file the table client opens
//   mkres --shop SHOP_FOLDER    the member shop's ShopResource/
#include <cstdio>
#include <cstring>

#include "check.h"
#include "pack.h"
#include "shopres.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& f : mkres::TableClientFiles())
            std::printf("%s\n", f.c_str());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        auto missing = mkres::MissingFiles(argv[2]);
        for (const auto& f : missing)
            std::fprintf(stderr, "mkres: missing %s\n", f.c_str());
        return missing.empty() ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--shop") == 0)
        return mkres::WriteShopResources(argv[2]) ? 0 : 1;
    if (argc == 2 && argv[1][0] != '-') return mkres::WritePack(argv[1]) ? 0 : 1;
    std::fprintf(stderr,
                 "usage: mkres GAME_FOLDER | mkres --check GAME_FOLDER | mkres --list | "
                 "mkres --shop SHOP_FOLDER\n");
    return 2;
}

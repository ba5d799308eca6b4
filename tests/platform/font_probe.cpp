// Opens the table's text face with the real font backend, under whatever font configuration its
// environment names, three times as the programs do (two sizes, and a second Ming name), and
// prints the family it got. The font tests run it where the process's own font set-up is
// already made.
#include <cstdio>

#include "plat/font.h"

int main() {
    auto font = plat::RealFontBackend().Open(plat::FontSpec{"新細明體", 16, 0, 400});
    plat::RealFontBackend().Open(plat::FontSpec{"新細明體", 12, 0, 400});
    plat::RealFontBackend().Open(plat::FontSpec{"細明體", 12, 0, 700});
    std::printf("%s\n", font->FamilyName().c_str());
    return 0;
}

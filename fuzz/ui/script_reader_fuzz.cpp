// Scripts come from files and archives: any bytes must parse without harm, and every read
// chain must stay inside the selected value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/script_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptReader r;
    r.LoadText(text);
    const char* keys[] = {"A", "RECT", "+", "", "\r"};
    for (const char* key : keys) {
        r.Find(key);
        for (int step = 0; step < 4; ++step) {
            int i = 0;
            long n = 0;
            char word[8];
            std::string s;
            r.ReadInt(i).ReadNumber(n).ReadWord(word, sizeof word).ReadString(s);
            r.NextValue();
        }
    }
    return 0;
}

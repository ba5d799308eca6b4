// Builds the widget the first byte chooses from the pack's own script with some of its numbers
// changed: every key, name and line stays, so the widget gets past its reading to what it does
// with the numbers (sums, steps, counts, places). The rest of the input is a list of changes of
// seven bytes each: which number (two bytes, modulo the script's count of numbers), how (one
// byte) and a value (four bytes, little-endian).
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plat/files.h"
#include "widget_driver.h"

namespace {

// Values that scripts get wrong: the ends of int and of the engine's 16-bit places, the screen's
// edges, and values just past them.
constexpr long long kEdges[] = {0,
                                1,
                                -1,
                                2,
                                32767,
                                -32767,
                                32768,
                                -32768,
                                65535,
                                65536,
                                799,
                                800,
                                801,
                                599,
                                600,
                                601,
                                255,
                                256,
                                1000000,
                                100000000,
                                INT_MAX,
                                INT_MIN,
                                INT_MAX - 1,
                                INT_MIN + 1,
                                2147483648LL,
                                -2147483649LL,
                                4294967295LL};

// The most changes taken from one input.
constexpr std::size_t kMostChanges = 64;

// A number of a script: where its text lies.
struct Number {
    std::size_t at, length;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The words of text that are whole decimal numbers (with an optional minus sign).
std::vector<Number> NumbersOf(const std::string& text) {
    std::vector<Number> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        const std::size_t digits = start + (text[start] == '-' ? 1 : 0);
        bool number = digits < i;
        for (std::size_t k = digits; k < i && number; ++k)
            number = text[k] >= '0' && text[k] <= '9';
        if (number) numbers.push_back({start, i - start});
    }
    return numbers;
}

// The pack's scripts, read from the scratch folder before any input changed one.
const std::map<std::string, std::string>& PackScripts() {
    static const std::map<std::string, std::string> scripts = [] {
        std::map<std::string, std::string> read;
        for (const WidgetInfo& widget : Widgets()) {
            const std::string script = widget_fuzz::PackScript(widget);
            const auto text =
                plat::ReadWholeFile((widget_fuzz::TheScratch().dir / script).string());
            if (!text) {
                std::fprintf(stderr, "fuzz_widget_numbers: no script %s in the pack\n",
                             script.c_str());
                std::abort();
            }
            read[script] = *text;
        }
        return read;
    }();
    return scripts;
}

std::int32_t Int32At(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The script with the input's changes made to its numbers.
std::string Changed(const std::string& script, const std::uint8_t* data, std::size_t size) {
    const std::vector<Number> numbers = NumbersOf(script);
    if (numbers.empty()) return script;
    std::vector<long long> values;
    for (const Number& n : numbers)
        values.push_back(std::stoll(script.substr(n.at, n.length)));
    for (std::size_t k = 0; k < kMostChanges && size >= 7; ++k, data += 7, size -= 7) {
        long long& v = values[(data[0] | data[1] << 8) % values.size()];
        const std::int32_t given = Int32At(data + 3);
        switch (data[2] % 4) {
            case 0:
                v = given;
                break;
            case 1:
                v += given;
                break;
            case 2:
                v = kEdges[static_cast<std::uint32_t>(given) % std::size(kEdges)];
                break;
            default:
                v += static_cast<std::int8_t>(given);  // a small step
                break;
        }
    }
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        out.append(script, from, numbers[i].at - from);
        out += std::to_string(values[i]);
        from = numbers[i].at + numbers[i].length;
    }
    out.append(script, from, std::string::npos);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    widget_fuzz::Prepare();
    PackScripts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const WidgetInfo& widget = widget_fuzz::ChoiceOf(data[0]);
    widget_fuzz::WriteScript(
        widget, Changed(PackScripts().at(widget_fuzz::PackScript(widget)), data + 1, size - 1));
    widget_fuzz::BuildAndDrive(data[0]);
    return 0;
}

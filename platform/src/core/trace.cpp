/*
 * Writes printf-style trace lines to stderr, converted from CP950 to UTF-8 and ended with a
 * newline. Lines are written only when QNV_TRACE is set and is neither empty nor "0".
 */
#include "plat/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/codec.h"

namespace plat {

bool TraceEnabled() {
    static const bool enabled = [] {
        const char* v = std::getenv("QNV_TRACE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return enabled;
}

void Trace(const char* format, ...) {
    if (!TraceEnabled() || !format) return;
    char buf[2048];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf reports the full length it wanted, so 3000 is cut to the 2047 bytes the buffer
    // holds.
    std::size_t len = static_cast<std::size_t>(n) < sizeof buf ? n : sizeof buf - 1;
    std::string line = Cp950ToUtf8(std::string_view(buf, len));
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace plat

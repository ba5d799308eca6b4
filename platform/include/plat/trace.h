// Debug tracing. Silent unless the environment variable QNV_TRACE is set (to anything but
// "0"); then every line goes to stderr, converted from CP950 to UTF-8.
#pragma once

namespace plat {

bool TraceEnabled();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat

// Facts about the running process, and how it takes signals.
#pragma once
#include <cstdint>

namespace plat {

// The system's id of this process.
std::uint32_t ProcessId();

// A write to a pipe or socket whose reader is gone (the X server's connection, a standard error
// nobody reads any more) fails with EPIPE instead of ending the program by SIGPIPE, so that the
// program's own error path runs. Called first thing in main, before any thread starts; the
// processes the platform starts get the default action back.
void IgnoreBrokenPipes();

}  // namespace plat

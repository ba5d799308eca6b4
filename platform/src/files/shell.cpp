#include "plat/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "plat/files.h"

namespace plat {
namespace {

// The opener's full path from PATH, found before forking (nothing that allocates runs after).
std::string FindOpener() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/xdg-open";
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

}  // namespace

bool OpenFolderInDesktop(std::string_view folder) {
    std::string path = ResolvePath(folder);
    if (!path.empty() && path[0] != '/') {
        char* cwd = realpath(".", nullptr);
        if (!cwd) return false;
        path = std::string(cwd) + "/" + path;
        std::free(cwd);
    }
    std::string opener = FindOpener();
    if (opener.empty()) return false;
    char* argv[] = {opener.data(), path.data(), nullptr};
    // Two forks: the opener runs on its own, and the child in between is reaped at once, so
    // that nothing is left for anybody to wait for.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (fork() == 0) {
            // The program ignores SIGPIPE, and an ignored signal stays ignored across exec: the
            // opener and what it starts get the default action back.
            struct sigaction by_default {};
            by_default.sa_handler = SIG_DFL;
            sigaction(SIGPIPE, &by_default, nullptr);
            int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                dup2(null_fd, 0);
                dup2(null_fd, 1);
            }
            execv(argv[0], argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace plat

// A copy of the runtime tree that the build lays out (build/zone) for a test of its own. The
// hall run uses the same folder: what its programs write there (logs, the start-up file,
// screenshots, the picture library's error log, and the copy of lobby.ini that the start command
// of older builds wrote, lobby-run.ini) stays behind, so that a test reading its copy would read
// another run's lines.
#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

// Whether a file of the runtime tree is one that running the programs writes, not one that the
// build lays out (path relative to the tree's root).
inline bool WrittenByARun(const std::filesystem::path& relative) {
    const std::string name = relative.filename().string();
    const std::filesystem::path parent = relative.parent_path();
    return relative.extension() == ".log" || name == "qnvrun.dat" || name == "lobby-run.ini" ||
           name == "ErrMsg.TXT" || name == "log" || parent.filename() == "Picture";
}

// Copies the tree at from to to (a new folder), without what a run has written into it.
inline void CopyRuntimeTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = fs::relative(it->path(), from);
        if (WrittenByARun(relative)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            fs::create_directories(to / relative);
        else
            fs::copy(it->path(), to / relative);
    }
}

}  // namespace testing_support

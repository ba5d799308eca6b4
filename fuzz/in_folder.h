// Shared by the fuzz targets that read a scratch folder by relative paths: that folder is the
// working folder for a scope, and the one before it again at the end (the fuzzer's own paths
// stay relative to where it was started).
#pragma once
#include <filesystem>

namespace fuzz_folder {

class InFolder {
public:
    explicit InFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

}  // namespace fuzz_folder

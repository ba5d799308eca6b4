// Shared libraries loaded at run time.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class DynLib {
public:
    // Loads by path (Windows spelling and "X.dll" names accepted). A relative path is taken
    // from the program's folder, never from the library search path. nullptr on failure.
    static std::unique_ptr<DynLib> Load(std::string_view path);
    ~DynLib();
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    void* Symbol(const char* name) const;
    template <typename Fn>
    Fn Find(const char* name) const {
        return reinterpret_cast<Fn>(Symbol(name));
    }
    const std::string& path() const { return path_; }
    // The loader's last error text, for traces.
    static std::string LastError();

private:
    DynLib(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

}  // namespace plat

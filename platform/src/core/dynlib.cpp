/*
 * Opens a shared library named as a .dll or a .so (Foo.dll becomes libFoo.so); an absolute path is
 * resolved ignoring case, and any other path is taken from the program's folder.
 */
#include "plat/dynlib.h"

#include <dlfcn.h>

#include "plat/files.h"

namespace plat {

std::unique_ptr<DynLib> DynLib::Load(std::string_view path) {
    std::string file = LibraryFileName(path);
    std::string full =
        (!file.empty() && file[0] == '/') ? ResolvePath(file) : InProgramFolder(file);
    // RTLD_NOW makes the load fail here when a symbol cannot be bound.
    void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::unique_ptr<DynLib>(new DynLib(handle, full));
}

DynLib::~DynLib() {
    if (handle_) dlclose(handle_);
}

void* DynLib::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

std::string DynLib::LastError() {
    const char* e = dlerror();
    return e ? e : "";
}

}  // namespace plat

/*
 * Loads a driver library with dlopen and returns its entry point cast to PlusItemDriverEntryPoint.
 * A library that cannot be opened or a symbol that cannot be found becomes an Error.
 */
#include "plusitem/db/DriverLoader.h"

#include <dlfcn.h>

#include <filesystem>

#include "plusitem/db/Error.h"

namespace plusitem::db {

PlusItemDriverEntryPoint DriverLoader::load(const std::string& library,
                                            const std::string& entryPoint,
                                            const std::vector<std::string>& folders) {
    void* handle = nullptr;
    // A name with no slash is tried in each given folder in turn, and empty folders are skipped.
    // The first folder that holds the file wins, even if dlopen then fails on it; after that the
    // plain name falls back to the dynamic loader's own search.
    if (library.find('/') == std::string::npos) {
        for (const std::string& folder : folders) {
            if (folder.empty()) {
                continue;
            }
            const auto beside = std::filesystem::path(folder) / library;
            if (std::filesystem::exists(beside)) {
                // RTLD_NOW resolves every symbol at load, so a missing dependency fails here
                // rather than at a later call. RTLD_NODELETE keeps the library mapped even though
                // the handle is never closed.
                handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
                break;
            }
        }
    }
    if (handle == nullptr) {
        handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    if (handle == nullptr) {
        throw Error("Unable to Load " + library);
    }
    void* symbol = dlsym(handle, entryPoint.c_str());
    if (symbol == nullptr) {
        throw Error("Unable to Find Procedure " + entryPoint);
    }
    return reinterpret_cast<PlusItemDriverEntryPoint>(symbol);
}

}  // namespace plusitem::db

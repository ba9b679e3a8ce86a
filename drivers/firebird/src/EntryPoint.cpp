// The one symbol the driver library exports.

#include <dlfcn.h>

#include "ClientApi.h"
#include "FbDriver.h"

namespace {

// Connections and cursors of this library may live as long as the process, and the client
// library it loaded never goes: the driver library must not go either, whoever loaded it.
void keepLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&keepLoaded), &info) != 0 && info.dli_fname != nullptr) {
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace

// errorResourceFile: Firebird's client brings its own message texts; the name is not used.
extern "C" int getSQLDriverINTERBASE(const char* vendorLib, const char* errorResourceFile,
                                     plusitem::db::Driver** driver) {
    (void)errorResourceFile;
    if (driver == nullptr) {
        return 1;
    }
    *driver = nullptr;
    try {
        auto api = plusitem::firebird::ClientApi::load(vendorLib != nullptr ? vendorLib : "");
        if (!api) {
            return 1;
        }
        keepLoaded();
        *driver = new plusitem::firebird::FbDriver(std::move(api));
        return 0;
    } catch (...) {
        return 1;
    }
}

// The type the connection's loader expects.
static_assert(std::is_same_v<decltype(&getSQLDriverINTERBASE), PlusItemDriverEntryPoint>);

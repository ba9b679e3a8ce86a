#include "ClientApi.h"

#include <dlfcn.h>

#include "SignalDispositions.h"

namespace plusitem::firebird {

std::shared_ptr<const ClientApi> ClientApi::load(const std::string& vendorLib) {
    if (vendorLib.empty()) {
        return nullptr;
    }
    // Not RTLD_GLOBAL: the client's symbols stay out of the host's namespace. Never closed: the
    // embedded engine keeps threads and atexit handlers inside the library.
    void* library = nullptr;
    {
        const SignalDispositions hostsOwn;  // whatever its initialisers do
        library = dlopen(vendorLib.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    if (library == nullptr) {
        return nullptr;
    }
    auto api = std::make_shared<ClientApi>();
#define PLUSITEM_FB_RESOLVE(name)                                             \
    api->name = reinterpret_cast<decltype(api->name)>(dlsym(library, #name)); \
    if (api->name == nullptr) {                                               \
        return nullptr;                                                       \
    }
    PLUSITEM_FB_CLIENT_FUNCTIONS(PLUSITEM_FB_RESOLVE)
#undef PLUSITEM_FB_RESOLVE
    return api;
}

}  // namespace plusitem::firebird

// The library's face to the host: ShowDlg, GetNewID and GetNewID2. Nothing leaves these functions
// as an exception.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "Plus_item.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/ApplicationObject.h"
#include "plusitem/ui/ErrorGuard.h"

namespace {

// The library's only state. The last item ID is written by each dialog's close step and handed
// out by GetNewID; the application object is made when the first dialog needs it.
std::string lastItemId;
plusitem::ui::ApplicationObject application;

const char kEmpty[] = "";

// Runs when the library is unloaded: on dlclose before its C++ static destructors, at process exit
// after them (the order of an ELF object's finalizers against exit handlers).
__attribute__((destructor)) void unloadLibrary() {
    plusitem::ui::ApplicationObject::unloading(application);
}

}  // namespace

extern "C" int32_t ShowDlg(void) {
    try {
        std::optional<plusitem::ui::ApplicationObject::DialogTurn> turn;
        try {
            turn.emplace(application);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 0;
        }
        std::unique_ptr<plusitem::dialog::TFormPlusItem> form;
        // A failed creation has already destroyed the half-built dialog; the user sees why.
        if (!plusitem::ui::guarded([&] { form = plusitem::dialog::TFormPlusItem::create(); })) {
            return 0;
        }
        form->setLastItemIdSink([](const std::string& id) { lastItemId = id; });
        int result = 0;
        plusitem::ui::guarded([&] { result = form->showModal(); });
        plusitem::ui::guarded([&] { form.reset(); });
        application.dialogClosed();
        return result == 1 ? -1 : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" const char* GetNewID(void) {
    return lastItemId.empty() ? kEmpty : lastItemId.c_str();
}

extern "C" const char* GetNewID2(void) {
    return GetNewID();
}

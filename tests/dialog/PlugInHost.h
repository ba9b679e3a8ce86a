#pragma once

// The plug-in as a host reaches it: loaded with dlopen, its exports looked up by name, and the
// per-user settings pointing at a test's configuration files.

#include <dlfcn.h>

#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <string>

#include "Plus_item.h"
#include "TestSupport.h"

namespace plusitem::test {

struct PlugIn {
    void* handle = nullptr;
    PlusItemShowDlgFn showDlg = nullptr;
    PlusItemGetNewIDFn getNewId = nullptr;
    PlusItemGetNewIDFn getNewId2 = nullptr;

    PlugIn() = default;
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    bool load() {
        handle = dlopen(PLUSITEM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return false;
        }
        showDlg = reinterpret_cast<PlusItemShowDlgFn>(dlsym(handle, "ShowDlg"));
        getNewId = reinterpret_cast<PlusItemGetNewIDFn>(dlsym(handle, "GetNewID"));
        getNewId2 = reinterpret_cast<PlusItemGetNewIDFn>(dlsym(handle, "GetNewID2"));
        return showDlg != nullptr && getNewId != nullptr && getNewId2 != nullptr;
    }
    void unload() {
        dlclose(handle);
        handle = nullptr;
    }
    ~PlugIn() {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
};

// Points the per-user settings at a test's configuration files, as a user's settings would.
inline void useConfiguration(const TestConfig& config) {
    const std::string home = config.dir() + "/xdg";
    std::filesystem::create_directories(home + "/Borland");
    std::ofstream(home + "/Borland/DBExpress.conf")
        << "[DBExpress]\nConnection Registry File=" << config.dir() << "/dbxconnections.ini\n"
        << "Driver Registry File=" << config.dir() << "/dbxdrivers.ini\n";
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home));
}

}  // namespace plusitem::test

#include "plusitem/ui/ErrorGuard.h"

#include <QApplication>
#include <filesystem>
#include <system_error>

#include "plusitem/db/Error.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/ErrorBox.h"
#include "plusitem/ui/ErrorText.h"

namespace plusitem::ui {

QString applicationTitle() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ErrorText::applicationTitle(QString::fromStdString(exe.string()));
}

bool guarded(const std::function<void()>& fn) noexcept {
    try {
        fn();
        return true;
    } catch (const db::Abort&) {
        // The user has been told and chose to stop: nothing more to say.
    } catch (const std::exception& e) {
        // Messages of the data layers are code page 950 bytes (field labels, server texts).
        try {
            ErrorBox::show(applicationTitle(), Cp950Text::toUnicode(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            ErrorBox::show(applicationTitle(), QStringLiteral("Unknown error"));
        } catch (...) {
        }
    }
    return false;
}

}  // namespace plusitem::ui

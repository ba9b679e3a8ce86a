#include "plusitem/ui/ErrorBox.h"

#include "plusitem/ui/ConfirmBox.h"
#include "plusitem/ui/ErrorText.h"

namespace plusitem::ui {

std::unique_ptr<ConfirmBox> ErrorBox::create(const QString& title, const QString& message) {
    // No parent: the library's windows have no owner, and the box belongs to none of them.
    return std::make_unique<ConfirmBox>(title, ErrorText::withFullStop(message),
                                        ConfirmBox::Icon::Critical,
                                        QStringList{QStringLiteral("OK")});
}

void ErrorBox::show(const QString& title, const QString& message) {
    create(title, message)->exec();
}

}  // namespace plusitem::ui

#include "plusitem/dialog/UnsavedChanges.h"

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/ui/ConfirmBox.h"
#include "plusitem/ui/ErrorGuard.h"

namespace plusitem::dialog {

namespace {

bool editing(const db::ClientDataSet& items) {
    return items.state() == db::DataSetState::Edit || items.state() == db::DataSetState::Insert;
}

}  // namespace

UnsavedChanges::Answer UnsavedChanges::ask() {
    // Captioned as the error box is (the host program's title), as the system's message boxes are.
    ui::ConfirmBox box(ui::applicationTitle(), QStringLiteral("尚有未存檔的修改，要存檔嗎？"),
                       ui::ConfirmBox::Icon::Question,
                       {QStringLiteral("存檔"), QStringLiteral("不存檔"), QStringLiteral("取消")});
    // Nothing is lost by a key pressed in haste: Enter, like Esc, keeps the dialog open.
    box.setDefaultButton(2);
    box.exec();
    switch (box.choice()) {
        case 0:
            return Answer::Save;
        case 1:
            return Answer::Discard;
        default:
            return Answer::Cancel;
    }
}

bool UnsavedChanges::allowClose() {
    if (!items_.active()) {
        return true;
    }
    // Text still in a cell's editor belongs to the edit.
    items_.UpdateRecord();
    const bool changedEdit = editing(items_) && items_.modified();
    if (!changedEdit && items_.changeCount() == 0) {
        return true;
    }
    switch (ask()) {
        case Answer::Discard:
            return true;
        case Answer::Cancel:
            return false;
        case Answer::Save:
            break;
    }
    // The dialog's post writes the whole change log after it; what is left (or, without a
    // changed edit, the log alone) is written here; an untouched edit ends first. A refusal the
    // user went back on, or a failure, has raised by the end.
    if (changedEdit) {
        items_.Post();
    }
    if (items_.changeCount() > 0) {
        items_.ApplyUpdates(0);
    }
    return !editing(items_) && items_.changeCount() == 0;
}

}  // namespace plusitem::dialog

#include "plusitem/ui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "plusitem/ui/ErrorText.h"

namespace plusitem::ui {

std::unique_ptr<QMessageBox> ErrorBox::create(const QString& title, const QString& message) {
    // No parent: the library's windows have no owner, and the box belongs to none of them.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title,
                                             ErrorText::withFullStop(message), QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void ErrorBox::show(const QString& title, const QString& message) {
    QPointer<QWidget> active = QApplication::activeWindow();
    const std::unique_ptr<QMessageBox> box = create(title, message);
    box->exec();
    if (active)
        active->activateWindow();
}

}  // namespace plusitem::ui

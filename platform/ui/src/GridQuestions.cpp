/*
 * Asks the user yes-or-no questions about grid records through one application-modal question box.
 * confirmDelete and confirmDiscard each pass their own text and button labels to ask, which
 * returns true only when the accept button was the one clicked.
 */
#include "plusitem/ui/GridQuestions.h"

#include <QMessageBox>
#include <QPushButton>

namespace plusitem::ui {

namespace {

bool ask(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* reject = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    // Escape clicks the reject button, so Escape, Cancel or No all make ask return false.
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

}  // namespace

bool GridQuestions::confirmDelete(QWidget* parent) {
    return ask(parent, QStringLiteral("Delete record?"), QStringLiteral("OK"),
               QStringLiteral("Cancel"));
}

bool GridQuestions::confirmDiscard(QWidget* parent) {
    return ask(parent, QStringLiteral("Discard changes to this record?"), QStringLiteral("&Yes"),
               QStringLiteral("&No"));
}

}  // namespace plusitem::ui

/*
 * Asks the grid's two yes-or-no questions, deleting a record and discarding its changes. Each goes
 * through ConfirmBox::ask with a fixed title, question and pair of captions, and its answer is
 * returned as is.
 */
#include "plusitem/ui/GridQuestions.h"

#include "plusitem/ui/ConfirmBox.h"

namespace plusitem::ui {

bool GridQuestions::confirmDelete(QWidget*) {
    return ConfirmBox::ask(QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                           {QStringLiteral("OK"), QStringLiteral("Cancel")});
}

bool GridQuestions::confirmDiscard(QWidget*) {
    return ConfirmBox::ask(QStringLiteral("Confirm"),
                           QStringLiteral("Discard changes to this record?"),
                           {QStringLiteral("&Yes"), QStringLiteral("&No")});
}

}  // namespace plusitem::ui

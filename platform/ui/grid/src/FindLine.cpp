/*
 * A find bar that starts hidden: a labelled line edit in a raised panel. Each edit the user makes
 * calls onSearch_ with Ask::Here. Return, Enter or F3 call it with Ask::Next, or Ask::Previous
 * with Shift held. Escape hides the bar and calls onClose_. open() shows the bar with its text
 * selected and focused, and setNotFound tints the edit's background. An event filter on the edit
 * claims these keys before any window shortcut can take them.
 */
#include "plusitem/ui/FindLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "plusitem/ui/LimitedLineEdit.h"

namespace plusitem::ui {

FindLine::FindLine(QWidget* parent)
    : QFrame(parent),
      label_(new QLabel(QStringLiteral("尋找："), this)),
      edit_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("findLine"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(label_);
    layout->addWidget(edit_, 1);
    edit_->setObjectName(QStringLiteral("findText"));
    edit_->installEventFilter(this);
    // textEdited is emitted only for the user's own edits, not for setText, so setting the text
    // from code starts no search.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onSearch_) {
            onSearch_(text, Ask::Here);
        }
    });
    hide();
}

QString FindLine::text() const {
    return edit_->text();
}

void FindLine::open() {
    show();
    raise();
    edit_->selectAll();
    edit_->setFocus(Qt::ShortcutFocusReason);
}

void FindLine::close() {
    hide();
    if (onClose_) {
        onClose_();
    }
}

void FindLine::setNotFound(bool notFound) {
    notFound_ = notFound;
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base,
                 notFound ? QColor(255, 200, 200) : palette().color(QPalette::Base));
    edit_->setPalette(pal);
}

bool FindLine::eventFilter(QObject* watched, QEvent* event) {
    // Accepting ShortcutOverride makes Qt deliver these keys to the edit as KeyPress instead of
    // firing a shortcut, which is how the branch below receives them.
    if (watched == edit_ && event->type() == QEvent::ShortcutOverride) {
        // These keys are the line's, whatever shortcut the window has for them.
        const int k = static_cast<QKeyEvent*>(event)->key();
        // So are copy and undo: the line's text is the user's typing.
        if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_F3 ||
            LimitedLineEdit::isTextFieldKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_F3:
                if (onSearch_) {
                    onSearch_(edit_->text(), shift ? Ask::Previous : Ask::Next);
                }
                // The key is consumed even when no search callback is set, so the edit never sees
                // Return or F3 itself.
                return true;
            case Qt::Key_Escape:
                close();
                return true;
            default:
                break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace plusitem::ui

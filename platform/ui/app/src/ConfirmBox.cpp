#include "plusitem/ui/ConfirmBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "plusitem/ui/ConfirmLayout.h"
#include "plusitem/ui/Fonts.h"
#include "plusitem/ui/FrameMetrics.h"
#include "plusitem/ui/LookInheritance.h"

namespace plusitem::ui {

ConfirmBox::ConfirmBox(const QString& text, QWidget* parent)
    : ConfirmBox(QStringLiteral("Confirm"), text, Icon::Question,
                 {QStringLiteral("OK"), QStringLiteral("Cancel")}, parent) {}

ConfirmBox::ConfirmBox(const QString& title, const QString& text, Icon icon,
                       const QStringList& buttonTexts, QWidget* parent)
    : SkinFrame(parent), iconKind_(icon) {
    setWindowTitle(title);
    setCaptionButtonsVisible(false);
    setResizable(false);
    setShowPlacement(ShowPlacement::ScreenCentre);
    setWindowModality(Qt::ApplicationModal);

    // Made inside the frame, so that it never takes the application's font or palette, not even
    // for a moment (a style sheet would keep what it had then).
    auto* client = new QWidget(this);
    client->setFont(Fonts::confirmation());
    icon_ = new QLabel(client);
    text_ = new QLabel(text, client);
    text_->setObjectName(QStringLiteral("text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (const QString& label : buttonTexts) {
        auto* button = new QPushButton(label, client);
        // Enter presses the button that has the focus; the first is drawn as the default.
        button->setAutoDefault(true);
        const int index = static_cast<int>(buttons_.size());
        connect(button, &QPushButton::clicked, this, [this, index] { finish(index); });
        buttons_.append(button);
    }
    if (!buttons_.isEmpty()) {
        buttons_.first()->setDefault(true);
    }
    setClientWidget(client);
    // The sizes follow the texts' fonts: ours, also where a host's style sheet polished a child
    // with another.
    LookInheritance::reapply(*this);
    layOut();
    if (!buttons_.isEmpty()) {
        buttons_.first()->setFocus();
    }
}

ConfirmBox::~ConfirmBox() = default;

void ConfirmBox::layOut() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QMargins frame = frameMargins();
    const int maxInner = workArea.width() - frame.left() - frame.right();
    const int minInner = FrameMetrics::minimumWidth(false) - frame.left() - frame.right();

    const int maxTextWidth = std::max(1, maxInner - ConfirmLayout::textTopLeft.x() - 40);
    const QSize textSize =
        text_->fontMetrics()
            .boundingRect(QRect(0, 0, maxTextWidth, 0),
                          Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, text_->text())
            .size();
    const int count = static_cast<int>(buttons_.size());
    const ConfirmLayout l = ConfirmLayout::compute(textSize, minInner, maxInner, count);

    const QStyle::StandardPixmap kind = iconKind_ == Icon::Critical ? QStyle::SP_MessageBoxCritical
                                        : iconKind_ == Icon::Information
                                            ? QStyle::SP_MessageBoxInformation
                                            : QStyle::SP_MessageBoxQuestion;
    const QIcon picture = style()->standardIcon(kind, nullptr, this);
    icon_->setPixmap(picture.pixmap(QSize(ConfirmLayout::iconSize, ConfirmLayout::iconSize),
                                    devicePixelRatioF()));
    icon_->setGeometry(l.icon);
    text_->setGeometry(l.text);
    for (int i = 0; i < count; ++i) {
        buttons_[i]->setGeometry(l.button(i));
    }
    setClientSize(l.inner);
}

void ConfirmBox::setDefaultButton(int index) {
    if (index < 0 || index >= buttons_.size()) {
        return;
    }
    default_ = index;
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setDefault(i == index);
    }
    buttons_[index]->setFocus();
}

bool ConfirmBox::exec() {
    choice_ = -1;
    // The window that was active gets the activation back afterwards, and with it its focus.
    // A window whose activation is still on its way counts too: the modal window below us.
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    if (!previouslyActive) {
        previouslyActive = QApplication::activeModalWidget();
    }
    QEventLoop loop;
    loop_ = &loop;
    show();
    raise();
    activateWindow();
    if (!buttons_.isEmpty()) {
        buttons_[default_]->setFocus();
    }
    loop.exec(QEventLoop::DialogExec);
    if (previouslyActive && previouslyActive != this) {
        previouslyActive->activateWindow();
    }
    return choice_ == 0;
}

QString ConfirmBox::text() const {
    return text_->text();
}

bool ConfirmBox::ask(const QString& text, QWidget* parent) {
    ConfirmBox box(text, parent);
    return box.exec();
}

bool ConfirmBox::ask(const QString& title, const QString& text, const QStringList& buttonTexts) {
    ConfirmBox box(title, text, Icon::Question, buttonTexts);
    return box.exec();
}

void ConfirmBox::finish(int choice) {
    choice_ = choice;
    hide();
    if (loop_)
        loop_->quit();
}

void ConfirmBox::hideEvent(QHideEvent* event) {
    SkinFrame::hideEvent(event);
    // However our own code hid the box (an answer, or close() from a program), its run ends; with
    // no answer given it ends as closing the box does.
    if (!event->spontaneous() && loop_) {
        loop_->quit();
    }
}

void ConfirmBox::closeOperation() {
    finish(-1);
}

void ConfirmBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        finish(-1);
        return;
    }
    // A button's underlined letter answers without Alt too, as in the system's message boxes.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        for (QPushButton* button : buttons_) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            if (!mnemonic.isEmpty() && mnemonic[0].key() == event->key()) {
                button->click();
                return;
            }
        }
    }
    SkinFrame::keyPressEvent(event);
}

}  // namespace plusitem::ui

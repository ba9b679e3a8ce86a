/*
 * Asks a modal OK or Cancel question in a SkinFrame. The constructor builds an icon, wrapped plain
 * text and the two buttons, and layOut sizes them through ConfirmLayout to fit the primary screen.
 * exec shows the box and runs a local event loop until finish records the answer, hides the frame
 * and quits the loop. OK, Cancel, a plain Escape and the frame's close operation all end in
 * finish, and ask wraps the whole thing in one call.
 */
#include "plusitem/ui/ConfirmBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "plusitem/ui/ConfirmLayout.h"
#include "plusitem/ui/Fonts.h"
#include "plusitem/ui/FrameMetrics.h"

namespace plusitem::ui {

ConfirmBox::ConfirmBox(const QString& text, QWidget* parent) : SkinFrame(parent) {
    setWindowTitle(QStringLiteral("Confirm"));
    setCaptionButtonsVisible(false);
    setResizable(false);
    setShowPlacement(ShowPlacement::ScreenCentre);
    setWindowModality(Qt::ApplicationModal);

    auto* client = new QWidget;
    client->setFont(Fonts::confirmation());
    icon_ = new QLabel(client);
    text_ = new QLabel(text, client);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ok_ = new QPushButton(QStringLiteral("OK"), client);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), client);
    // Enter presses the button that has the focus; OK is drawn as the default.
    ok_->setAutoDefault(true);
    cancel_->setAutoDefault(true);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { finish(true); });
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(false); });
    setClientWidget(client);
    layOut();
    ok_->setFocus();
}

ConfirmBox::~ConfirmBox() = default;

void ConfirmBox::layOut() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen an 800 x 600 work area is assumed.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QMargins frame = frameMargins();
    const int maxInner = workArea.width() - frame.left() - frame.right();
    // The narrowest inner width is the frame's minimum width less its side margins.
    const int minInner = FrameMetrics::minimumWidth(false) - frame.left() - frame.right();

    // The text may use the inner width less its left offset and a 40 pixel right margin, and never
    // less than 1 pixel, so wrapping always has a width.
    const int maxTextWidth = std::max(1, maxInner - ConfirmLayout::textTopLeft.x() - 40);
    // Measuring with zero height gives the full height the wrapped text needs at that width.
    const QSize textSize =
        text_->fontMetrics()
            .boundingRect(QRect(0, 0, maxTextWidth, 0),
                          Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, text_->text())
            .size();
    const ConfirmLayout l = ConfirmLayout::compute(textSize, minInner, maxInner);

    // The question icon comes from the current style, rendered at the box's device pixel ratio.
    const QIcon question = style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this);
    icon_->setPixmap(question.pixmap(QSize(ConfirmLayout::iconSize, ConfirmLayout::iconSize),
                                     devicePixelRatioF()));
    icon_->setGeometry(l.icon);
    text_->setGeometry(l.text);
    ok_->setGeometry(l.ok);
    cancel_->setGeometry(l.cancel);
    setClientSize(l.inner);
}

// answer_ is reset first, so a box that ends without OK answers false.
bool ConfirmBox::exec() {
    answer_ = false;
    // The window that was active gets the activation back afterwards, and with it its focus.
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QEventLoop loop;
    loop_ = &loop;
    show();
    raise();
    activateWindow();
    ok_->setFocus();
    // DialogExec runs the loop in dialog mode; it returns when finish quits it.
    loop.exec(QEventLoop::DialogExec);
    // QPointer becomes null if that window was destroyed while the box was open.
    if (previouslyActive) {
        previouslyActive->activateWindow();
    }
    return answer_;
}

bool ConfirmBox::ask(const QString& text, QWidget* parent) {
    // The box lives on the stack and goes away once the answer has been returned.
    ConfirmBox box(text, parent);
    return box.exec();
}

void ConfirmBox::finish(bool ok) {
    answer_ = ok;
    hide();
    // With no loop set, finish only records the answer and hides the box.
    if (loop_)
        loop_->quit();
}

void ConfirmBox::closeOperation() {
    finish(false);
}

void ConfirmBox::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape cancels; Escape with modifiers goes to the frame.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        finish(false);
        return;
    }
    SkinFrame::keyPressEvent(event);
}

}  // namespace plusitem::ui

/*
 * Draws and drives one button of a record navigator bar: a flat raised face with the glyph for its
 * action, shown sunk while pressed. A left press first activates the window and takes the focus,
 * and it becomes a real press only if the focus landed here. When repeating_ is set, a held press
 * starts repeatTimer_, and its ticks emit clicked again for as long as held_ stays set and the
 * button looks down. A release, disabling the button or stopRepeat ends the repeat. Enter clicks
 * the button, and the arrow keys are passed on as arrowPressed with a direction.
 */
#include "plusitem/ui/NavigatorBarButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "plusitem/ui/Look.h"
#include "plusitem/ui/NavigatorGlyphs.h"

namespace plusitem::ui {

NavigatorBarButton::NavigatorBarButton(NavigatorButton kind, QWidget* parent)
    : QAbstractButton(parent), kind_(kind) {
    // A tab stop; a mouse press takes the focus in mousePressEvent, and only the left button.
    setFocusPolicy(Qt::TabFocus);
    // Hover makes Qt repaint on enter and leave, so the lighter hot face in paintEvent follows the
    // mouse.
    setAttribute(Qt::WA_Hover);
    // The accessible name is the plain action word, e.g. "Prior" for NavigatorButton::Prior.
    setAccessibleName(actionName(kind));
    connect(&repeatTimer_, &QTimer::timeout, this, &NavigatorBarButton::repeatTick);
}

// A value outside the enumeration falls through the switch and gives an empty string.
QString NavigatorBarButton::actionName(NavigatorButton kind) {
    switch (kind) {
        case NavigatorButton::First:
            return QStringLiteral("First");
        case NavigatorButton::Prior:
            return QStringLiteral("Prior");
        case NavigatorButton::Next:
            return QStringLiteral("Next");
        case NavigatorButton::Last:
            return QStringLiteral("Last");
        case NavigatorButton::Insert:
            return QStringLiteral("Insert");
        case NavigatorButton::Delete:
            return QStringLiteral("Delete");
        case NavigatorButton::Edit:
            return QStringLiteral("Edit");
        case NavigatorButton::Post:
            return QStringLiteral("Post");
        case NavigatorButton::Cancel:
            return QStringLiteral("Cancel");
        case NavigatorButton::Refresh:
            return QStringLiteral("Refresh");
    }
    return {};
}

// Clearing held_ keeps repeatTick from rearming the timer; setDown only lifts the pressed look and
// emits no click.
void NavigatorBarButton::stopRepeat() {
    held_ = false;
    repeatTimer_.stop();
    if (isDown()) {
        setDown(false);
    }
}

// A tick clicks only while the button still looks down (sliding the mouse off lifts it), so a held
// press outside the button pauses the repeat without ending it.
void NavigatorBarButton::repeatTick() {
    // Stopped while the click runs: a failing click shows its error with no tick pending.
    repeatTimer_.stop();
    if (isDown()) {
        emit clicked(false);
    }
    // The click may have disabled the button or called stopRepeat, which clears held_; then no
    // further tick is scheduled.
    if (held_) {
        repeatTimer_.start(repeatInterval);
    }
}

// Other mouse buttons are ignored so the event goes on to the parent.
void NavigatorBarButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Without a window manager nobody else activates a window that is clicked.
    if (!window()->isActiveWindow()) {
        window()->activateWindow();
    }
    setFocus(Qt::MouseFocusReason);
    // The activation may arrive only later; the window's focus widget is what counts.
    if (window()->focusWidget() != this || !isEnabled()) {
        return;  // no press without the focus
    }
    // The base class sets the button down; only then does a repeating button arm its first wait,
    // repeatDelay, before the ticks that follow at repeatInterval.
    QAbstractButton::mousePressEvent(event);
    if (repeating_ && isDown()) {
        held_ = true;
        repeatTimer_.start(repeatDelay);
    }
}

// Stopping the timer before the base class handles the release means no tick can fire after the
// final click.
void NavigatorBarButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        held_ = false;
        repeatTimer_.stop();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// The arrows do not move the focus here; they emit arrowPressed with true for Right and Down and
// false for Left and Up, and the receiver picks the neighbour.
void NavigatorBarButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
            emit arrowPressed(false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            emit arrowPressed(true);
            return;
        default:
            QAbstractButton::keyPressEvent(event);
    }
}

void NavigatorBarButton::changeEvent(QEvent* event) {
    // A disabled button gets no release: whatever held it is over.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        stopRepeat();
    }
    QAbstractButton::changeEvent(event);
}

// Painted in order: the face, the bevel, the glyph and then the dotted focus frame on top.
void NavigatorBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    const bool down = isDown();
    // The hot face is only for an enabled button under the mouse that is not pressed.
    const bool hot = isEnabled() && underMouse() && !down;
    painter.fillRect(all, hot ? Look::buttonFace().lighter(104) : Look::buttonFace());
    if (down) {
        Look::drawBevel(painter, all, false);
    } else {
        // Raised: a light outer edge and a dark one below and right, a softer shadow inside.
        Look::drawBevel(painter, all, true);
        painter.fillRect(QRect(all.left(), all.bottom(), all.width(), 1), Look::darkShadow());
        painter.fillRect(QRect(all.right(), all.top(), 1, all.height()), Look::darkShadow());
        const QRect inner = all.adjusted(1, 1, -1, -1);
        // The inner shadow needs at least 3 pixels each way, so a very small button keeps only its
        // outer edges.
        if (inner.width() > 2 && inner.height() > 2) {
            painter.fillRect(QRect(inner.left(), inner.bottom(), inner.width(), 1), Look::shadow());
            painter.fillRect(QRect(inner.right(), inner.top(), 1, inner.height()), Look::shadow());
        }
    }

    const QSize glyph = NavigatorGlyphs::size();
    // Centred with integer division; e.g. a 24 x 22 button and a 16 x 16 glyph give (4, 3), and
    // (5, 4) while pressed.
    QPoint topLeft((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
    if (down) {
        topLeft += QPoint(1, 1);
    }
    NavigatorGlyphs::paint(painter, QRectF(topLeft, glyph), kind_, isEnabled());

    // The frame also shows when focusMarked_ is set and the parent, not this button, holds the
    // focus.
    if (hasFocus() || (focusMarked_ && parentWidget() != nullptr && parentWidget()->hasFocus())) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Look::windowText(), 0, Qt::DotLine));
        // The inset is 3 at the top and left and 4 at the bottom and right, because rect()
        // includes its last pixel row and column.
        painter.drawRect(all.adjusted(3, 3, -4, -4));
    }
}

}  // namespace plusitem::ui

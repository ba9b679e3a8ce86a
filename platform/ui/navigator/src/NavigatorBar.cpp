/*
 * Builds the ten navigator buttons and keeps their enabling in step with the linked record set.
 * The data-link notifications and the bar's own enabled change feed updateEnabling, which
 * recomputes one group of buttons from a snapshot taken by enabling(). Before a focused button is
 * disabled, updateEnabling parks the focus on the bar and records the button in held_. Later the
 * focus goes back once that button is enabled again, and held_ also steers the keys, Tab and
 * focus-out handling. Clicks become record-set calls in runAction under the error guard, and
 * resizeEvent with fitted keeps the geometry that layOutButtons divides evenly.
 */
#include "plusitem/ui/NavigatorBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <algorithm>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/ui/ConfirmBox.h"
#include "plusitem/ui/ErrorGuard.h"

namespace plusitem::ui {

namespace {

// The bar's size cut to its rules: at least minButtonWidth per button and minHeight high, the
// width a whole multiple of the number of buttons.
QSize fitted(QSize size) {
    // Example: 205 x 10 becomes 205 wide (above the minimum of 200), then is cut to 200; the
    // height rises to 18.
    int width = std::max(size.width(), navigatorButtonCount * NavigatorBar::minButtonWidth);
    width -= width % navigatorButtonCount;
    return {width, std::max(size.height(), NavigatorBar::minHeight)};
}

}  // namespace

NavigatorBar::NavigatorBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // The smallest bar is 200 x 18.
    setMinimumSize(fitted(QSize(0, 0)));
    for (int i = 0; i < navigatorButtonCount; ++i) {
        const auto kind = static_cast<NavigatorButton>(i);
        auto* button = new NavigatorBarButton(kind, this);
        button->setRepeating(kind == NavigatorButton::Prior || kind == NavigatorButton::Next);
        // Buttons start disabled; enabling is first computed when a data source is set.
        button->setEnabled(false);
        connect(button, &QAbstractButton::clicked, this, [this, button] { onClicked(button); });
        connect(button, &NavigatorBarButton::arrowPressed, this,
                [this, button](bool forward) { moveFocus(button, forward); });
        buttons_[static_cast<std::size_t>(i)] = button;
    }
    // A hidden widget gets its resize event only when it is shown, so the buttons are laid out
    // here directly.
    resize(sizeHint());
    layOutButtons();
}

NavigatorBar::~NavigatorBar() = default;

void NavigatorBar::setDataSource(db::DataSource* source) {
    db::DataLink::setDataSource(source);
    updateEnabling(Group::All);
}

QSize NavigatorBar::sizeHint() const {
    return {navigatorButtonCount * 30, 24};
}

QSize NavigatorBar::minimumSizeHint() const {
    return fitted(QSize(0, 0));
}

// ---- enabling -------------------------------------------------------------------------------

NavigatorEnabling NavigatorBar::enabling() const {
    NavigatorEnabling e;
    const db::ClientDataSet* ds = dataSet();
    // When the bar is not open, every other flag stays false.
    e.open = isEnabled() && active() && ds != nullptr;
    if (e.open) {
        e.canModify = ds->canModify();
        e.editing = editing();
        e.pending = ds->changeCount() > 0;
        e.atStart = ds->bof();
        e.atEnd = ds->eof();
    }
    return e;
}

void NavigatorBar::updateEnabling(Group group) {
    const NavigatorEnabling e = enabling();
    for (NavigatorBarButton* button : buttons_) {
        const NavigatorButton kind = button->kind();
        // Moving recomputes the buttons that follow the records (the moving group and Post).
        // Editing recomputes every button outside the moving group.
        const bool recompute =
            group == Group::All ||
            (group == Group::Moving && NavigatorEnabling::followsRecords(kind)) ||
            (group == Group::Editing && !NavigatorEnabling::movingGroup(kind));
        if (recompute) {
            const bool enable = e.enables(kind);
            // Before Qt moves the focus of a button being disabled on to the next tab stop.
            if (!enable && button->isEnabled() && window()->focusWidget() == button &&
                isEnabled()) {
                holdFocus(button);
            }
            button->setEnabled(enable);
        }
    }
    // This runs after the loop, once the held button may be enabled again and the bar still has
    // the focus. held_ is copied first, because releaseHeld clears it.
    if (held_ != nullptr && held_->isEnabled() && window()->focusWidget() == this) {
        NavigatorBarButton* back = held_;
        releaseHeld();
        back->setFocus(Qt::OtherFocusReason);
    }
}

void NavigatorBar::activeChanged() {
    updateEnabling(Group::All);
}

void NavigatorBar::editingChanged() {
    updateEnabling(Group::Editing);
}

void NavigatorBar::dataSetChanged() {
    updateEnabling(Group::Moving);
}

// The distance is not needed; any move recomputes the same group.
void NavigatorBar::dataSetScrolled(int) {
    updateEnabling(Group::Moving);
}

void NavigatorBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // enabling() reads isEnabled(), so every button is recomputed.
    if (event->type() == QEvent::EnabledChange) {
        updateEnabling(Group::All);
    }
}

// ---- actions --------------------------------------------------------------------------------

void NavigatorBar::runAction(NavigatorButton kind) {
    db::ClientDataSet* ds = dataSet();
    // Without a linked set or while it is closed, a call does nothing.
    if (ds == nullptr || !active()) {
        return;
    }
    switch (kind) {
        case NavigatorButton::First:
            ds->First();
            break;
        case NavigatorButton::Prior:
            ds->Prior();
            break;
        case NavigatorButton::Next:
            ds->Next();
            break;
        case NavigatorButton::Last:
            ds->Last();
            break;
        case NavigatorButton::Insert:
            ds->Insert();
            break;
        case NavigatorButton::Delete:
            // Every answer but OK, closing the box included, is Cancel.
            if (!confirmDelete_ || ConfirmBox::ask(deleteQuestion(), this)) {
                ds->Delete();
            }
            break;
        case NavigatorButton::Edit:
            ds->Edit();
            break;
        case NavigatorButton::Post:
            // In browse, the changes the database has not taken yet are written again.
            if (editing()) {
                ds->Post();
            } else if (ds->changeCount() > 0) {
                // The changes still in the change log are handed to ApplyUpdates with argument 0.
                ds->ApplyUpdates(0);
            }
            break;
        case NavigatorButton::Cancel:
            ds->Cancel();
            break;
        case NavigatorButton::Refresh:
            ds->Refresh();
            break;
    }
}

void NavigatorBar::onClicked(NavigatorBarButton* button) {
    // The error is rethrown so the guard still shows it, but the repeat is stopped first.
    guarded([this, button] {
        try {
            runAction(button->kind());
        } catch (...) {
            // A repeat must not tick on under the error box.
            button->stopRepeat();
            throw;
        }
    });
}

// ---- focus ----------------------------------------------------------------------------------

bool NavigatorBar::focusFirstEnabledButton() {
    for (NavigatorBarButton* button : buttons_) {
        if (button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void NavigatorBar::holdFocus(NavigatorBarButton* button) {
    // Any earlier hold loses its focus mark first. The bar takes the focus itself, which setFocus
    // allows despite its NoFocus policy.
    releaseHeld();
    held_ = button;
    held_->setFocusMarked(true);
    setFocus(Qt::OtherFocusReason);
}

void NavigatorBar::releaseHeld() {
    if (held_ != nullptr) {
        held_->setFocusMarked(false);
        held_ = nullptr;
    }
}

void NavigatorBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The window losing its activation keeps the bar as its focus widget, and the hold with it.
    if (window()->focusWidget() != this) {
        releaseHeld();
    }
}

void NavigatorBar::keyPressEvent(QKeyEvent* event) {
    // With no held button, the arrows start from First: Right goes to the next enabled button
    // after it, and Left wraps round to the last enabled one.
    NavigatorBarButton* from = held_ != nullptr ? held_ : buttons_.front();
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            moveFocus(from, false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            moveFocus(from, true);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            return;  // no button was chosen
        default:
            // Other keys take the base path, which passes them on to the parent.
            QWidget::keyPressEvent(event);
    }
}

namespace {

// A widget counts as a tab stop only if it is in the same window, accepts Tab focus, is enabled
// and visible, and has no focus proxy.
bool isTabStop(const QWidget* w, const QWidget* window) {
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
           w->isVisibleTo(window) && w->focusProxy() == nullptr;
}

}  // namespace

bool NavigatorBar::focusNextPrevChild(bool next) {
    // When a button holds the focus, Qt's own chain decides.
    if (window()->focusWidget() != this) {
        return QWidget::focusNextPrevChild(next);
    }
    // Tab from where the held button stands, not from the bar's own place before all buttons.
    const auto at = held_ != nullptr
                        ? std::find(buttons_.begin(), buttons_.end(), held_) - buttons_.begin()
                        : (next ? -1 : navigatorButtonCount);
    for (auto i = at + (next ? 1 : -1); i >= 0 && i < navigatorButtonCount; i += next ? 1 : -1) {
        NavigatorBarButton* candidate = buttons_[static_cast<std::size_t>(i)];
        if (candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // On leaving the bar, the walk forward starts after the last button and the walk backward from
    // the bar's predecessor. It stops on coming back round to the bar or the last button, and
    // returns false if no tab stop is found.
    QWidget* w = next ? buttons_.back()->nextInFocusChain() : previousInFocusChain();
    for (; w != this && w != buttons_.back();
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isTabStop(w, window())) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void NavigatorBar::moveFocus(NavigatorBarButton* from, bool forward) {
    const auto at = std::find(buttons_.begin(), buttons_.end(), from) - buttons_.begin();
    for (int step = 1; step < navigatorButtonCount; ++step) {
        // Example: from Refresh (index 9), forward step 1 gives (9 + 1) % 10 = 0, First; backward
        // gives (9 + 9) % 10 = 8, Cancel. The nine other buttons are tried, and if none is enabled
        // the focus stays where it is.
        const auto i = (at + (forward ? step : navigatorButtonCount - step)) % navigatorButtonCount;
        NavigatorBarButton* candidate = buttons_[static_cast<std::size_t>(i)];
        if (candidate->isEnabled()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// ---- geometry -------------------------------------------------------------------------------

void NavigatorBar::resizeEvent(QResizeEvent* event) {
    const QSize size = fitted(event->size());
    if (size != event->size()) {
        // The second event carries an already fitted size and lays the buttons out.
        resize(size);  // comes back here with the cut size
        return;
    }
    layOutButtons();
}

void NavigatorBar::layOutButtons() {
    // The width is a multiple of ten, so ten buttons fill it exactly: 300 gives 30 each, with no
    // gap.
    const int buttonWidth = width() / navigatorButtonCount;
    for (int i = 0; i < navigatorButtonCount; ++i) {
        buttons_[static_cast<std::size_t>(i)]->setGeometry(i * buttonWidth, 0, buttonWidth,
                                                           height());
    }
}

}  // namespace plusitem::ui

/*
 * Shows a row of navigator buttons that drive the linked data set. A click runs the matching data
 * set call inside guarded, so an error surfaces as a box rather than escaping the click. The data
 * link's callbacks recompute enabling from one NavigatorEnabling snapshot, and apply it to every
 * button or only to the moving or editing group. The bar's width is kept a whole multiple of the
 * button count so the buttons share it evenly. Arrow keys move focus around the enabled buttons,
 * wrapping at either end.
 */
#include "plusitem/ui/NavigatorBar.h"

#include <QEvent>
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
    // As an example with ten buttons, a 305-pixel width drops to 300, so each button is exactly 30
    // wide.
    int width = std::max(size.width(), navigatorButtonCount * NavigatorBar::minButtonWidth);
    width -= width % navigatorButtonCount;
    return {width, std::max(size.height(), NavigatorBar::minHeight)};
}

}  // namespace

NavigatorBar::NavigatorBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // fitted on a zero size gives the smallest allowed size: count times minButtonWidth wide and
    // minHeight high.
    setMinimumSize(fitted(QSize(0, 0)));
    for (int i = 0; i < navigatorButtonCount; ++i) {
        const auto kind = static_cast<NavigatorButton>(i);
        auto* button = new NavigatorBarButton(kind, this);
        // Only Prior and Next keep firing while held; every other button fires once per click.
        button->setRepeating(kind == NavigatorButton::Prior || kind == NavigatorButton::Next);
        // Buttons stay disabled until a data source is linked and updateEnabling runs.
        button->setEnabled(false);
        connect(button, &QAbstractButton::clicked, this, [this, button] { onClicked(button); });
        connect(button, &NavigatorBarButton::arrowPressed, this,
                [this, button](bool forward) { moveFocus(button, forward); });
        buttons_[static_cast<std::size_t>(i)] = button;
    }
    // Lays the buttons out now rather than waiting for a resize event, so they have geometry
    // before the first show.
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
    // When the bar is disabled, the link is inactive or there is no data set, every other flag
    // keeps its default.
    e.open = isEnabled() && active() && ds != nullptr;
    if (e.open) {
        e.canModify = ds->canModify();
        e.editing = editing();
        e.atStart = ds->bof();
        e.atEnd = ds->eof();
    }
    return e;
}

void NavigatorBar::updateEnabling(Group group) {
    const NavigatorEnabling e = enabling();
    for (NavigatorBarButton* button : buttons_) {
        const bool moving = NavigatorEnabling::movingGroup(button->kind());
        // Group::All touches every button, Moving only the moving group, and Editing only the
        // rest.
        if (group == Group::All || (group == Group::Moving) == moving) {
            button->setEnabled(e.enables(button->kind()));
        }
    }
}

void NavigatorBar::activeChanged() {
    updateEnabling(Group::All);
}

void NavigatorBar::editingChanged() {
    updateEnabling(Group::Editing);
}

// Data and scroll changes can only alter the position flags, so the editing group is left alone.
void NavigatorBar::dataSetChanged() {
    updateEnabling(Group::Moving);
}

void NavigatorBar::dataSetScrolled(int) {
    updateEnabling(Group::Moving);
}

void NavigatorBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Disabling the bar makes enabling() report the bar as closed, so every button is recomputed.
    if (event->type() == QEvent::EnabledChange) {
        updateEnabling(Group::All);
    }
}

// ---- actions --------------------------------------------------------------------------------

void NavigatorBar::runAction(NavigatorButton kind) {
    db::ClientDataSet* ds = dataSet();
    // A click that arrives after the link went inactive or the data set went away does nothing.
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
            ds->Post();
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
    guarded([this, button] {
        try {
            runAction(button->kind());
        } catch (...) {
            // A repeat must not tick on under the error box.
            button->stopRepeat();
            // The rethrow lets guarded report the error.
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

void NavigatorBar::moveFocus(NavigatorBarButton* from, bool forward) {
    const auto at = std::find(buttons_.begin(), buttons_.end(), from) - buttons_.begin();
    for (int step = 1; step < navigatorButtonCount; ++step) {
        // Moving backward adds count minus step, which keeps the index non-negative: from index 0,
        // step 1 lands on the last button.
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
        // The second resizeEvent sees a size that fitted leaves unchanged, so it lays out the
        // buttons and the recursion stops.
        resize(size);  // comes back here with the cut size
        return;
    }
    layOutButtons();
}

void NavigatorBar::layOutButtons() {
    // The division is exact because resizeEvent keeps the width a multiple of the count.
    const int buttonWidth = width() / navigatorButtonCount;
    for (int i = 0; i < navigatorButtonCount; ++i) {
        buttons_[static_cast<std::size_t>(i)]->setGeometry(i * buttonWidth, 0, buttonWidth,
                                                           height());
    }
}

}  // namespace plusitem::ui

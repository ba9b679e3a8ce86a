#pragma once

#include <QWidget>
#include <array>

#include "plusitem/db/DataLink.h"
#include "plusitem/ui/NavigatorBarButton.h"
#include "plusitem/ui/NavigatorButton.h"
#include "plusitem/ui/NavigatorEnabling.h"

namespace plusitem::db {
class DataSource;
}

namespace plusitem::ui {

// The record navigator: ten buttons side by side (First, Prior, Next, Last, Insert, Delete, Edit,
// Post, Cancel, Refresh) that call the operations of the record set behind a data source. The
// record set's own rules decide the rest (finishing a pending edit before a move, Edit on an empty
// set inserting, Delete during an insertion cancelling it).
//
// The bar follows its record set as a data link and recomputes the enabling of its buttons when
// the record set opens or closes and when the bar is enabled or disabled (all ten), when the
// current record or the records change (First, Prior, Next, Last, Delete), and when editing starts
// or ends (Insert, Edit, Post, Cancel, Refresh).
//
// The buttons cover the bar without gaps, each a tenth of its width and its full height; the bar
// is never narrower than minButtonWidth per button nor lower than minHeight, and its width is cut
// to a whole multiple of ten. The bar is no tab stop; its buttons are, in their order, and the
// arrow keys move among the enabled ones, wrapping at the ends. When the button with the focus
// becomes disabled, the bar itself keeps the focus for it (Qt would hand it to the next tab stop,
// and the next Enter would press a button the user never chose): Enter and Space then do nothing,
// the arrow keys and Tab move on from that button, and the focus goes back to it when it is
// enabled again.
//
// A click runs under the dialog's error guard: an error of the record set is shown in the error
// box and goes no further.
class NavigatorBar : public QWidget, private db::DataLink {
    Q_OBJECT
  public:
    static constexpr int minButtonWidth = 20;
    static constexpr int minHeight = 18;

    explicit NavigatorBar(QWidget* parent = nullptr);
    ~NavigatorBar() override;

    void setDataSource(db::DataSource* source);
    using db::DataLink::dataSource;

    // Delete asks first (on by default).
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    bool confirmDelete() const { return confirmDelete_; }
    static QString deleteQuestion() { return QStringLiteral("Delete record?"); }

    NavigatorBarButton* button(NavigatorButton kind) const {
        return buttons_[static_cast<std::size_t>(kind)];
    }

    // Runs a button's action on the record set, as a click does; does nothing while no open record
    // set is linked. Errors pass on to the caller.
    void runAction(NavigatorButton kind);

    // Gives the focus to the first enabled button; false when none is enabled.
    bool focusFirstEnabledButton();
    // The disabled button for which the bar holds the focus, or none.
    NavigatorBarButton* heldButton() const { return held_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    // Notifications of the record set.
    void activeChanged() override;
    void editingChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled(int distance) override;

    NavigatorEnabling enabling() const;
    enum class Group { All, Moving, Editing };
    void updateEnabling(Group group);
    void onClicked(NavigatorBarButton* button);
    void moveFocus(NavigatorBarButton* from, bool forward);
    void holdFocus(NavigatorBarButton* button);
    void releaseHeld();
    void layOutButtons();

    std::array<NavigatorBarButton*, navigatorButtonCount> buttons_{};
    bool confirmDelete_ = true;
    NavigatorBarButton* held_ = nullptr;
};

}  // namespace plusitem::ui

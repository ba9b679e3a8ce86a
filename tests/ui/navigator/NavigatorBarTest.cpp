// The record navigator bar over the real item record set: enabling, clicks, the delete
// confirmation, auto-repeat, focus and keys.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

#include "NavigatorButtonMetaType.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/ConfirmBox.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/NavigatorBar.h"

using namespace plusitem::ui;
using plusitem::db::DataSetState;
using plusitem::test::big5;

namespace {

// The order is the bar's left-to-right order: character i of enabledPattern and the i-th button
// geometry in buttonsCoverTheBar both index this array.
constexpr NavigatorButton allButtons[] = {
    NavigatorButton::First,  NavigatorButton::Prior,  NavigatorButton::Next, NavigatorButton::Last,
    NavigatorButton::Insert, NavigatorButton::Delete, NavigatorButton::Edit, NavigatorButton::Post,
    NavigatorButton::Cancel, NavigatorButton::Refresh};

// One database for the whole test class, kept attached by the other user's link so that each
// test's connection finds it open; every test fills the item table anew.
class ItemTable {
  public:
    // Members are built in declaration order, so the database exists before the config and the
    // link, which both use its path; the config is written to point at that same path.
    ItemTable() : db_("navigator"), config_("navigator"), link_(db_.path()) {
        config_.writeStandard(db_.path());
    }
    // Items "A", "B", ... named "item A", ...
    void fill(int items) {
        // Emptying the table first means each fixture starts with exactly the given number of
        // rows: fill(3) leaves A, B and C, named "item A", "item B" and "item C".
        link_.exec("delete from PLUS_ITEM");
        for (int i = 0; i < items; ++i) {
            const std::string id(1, char('A' + i));
            link_.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('" + id + "', 'item " +
                       id + "')");
        }
    }
    plusitem::test::DirectLink& other() { return link_; }
    // The count comes through the other user's link, so it shows what reached the database, not
    // the record set's own rows.
    int rows() { return int(link_.query("select ITEM_ID from PLUS_ITEM").size()); }
    plusitem::db::ConfigLocator locator() const { return config_.locator(); }

  private:
    plusitem::test::TestDatabase db_;
    plusitem::test::TestConfig config_;
    plusitem::test::DirectLink link_;
};

// The item data over the table filled with the given number of items, and a window with the bar
// linked to DataSource1 and, after it in the tab order, a line edit standing for the grid.
class Fixture {
  public:
    // The table is filled before PlusItemData is built, and loaded() runs only after the bar is
    // linked, so the bar's buttons follow the state the loaded record set is left in.
    Fixture(ItemTable& table, int items) : table_(table) {
        table.fill(items);
        data_ = std::make_unique<plusitem::data::PlusItemData>(table.locator());
        // The layout, bar and line edit become children of the window and are destroyed with it.
        auto* layout = new QVBoxLayout(&window);
        bar = new NavigatorBar;
        bar->setFixedSize(300, 24);
        layout->addWidget(bar);
        grid = new QLineEdit;
        layout->addWidget(grid);
        bar->setDataSource(&data_->DataSource1);
        data_->loaded();
    }

    plusitem::data::PlusItemData& data() { return *data_; }
    plusitem::db::ClientDataSet& cds() { return data_->CDS_PlusItem; }
    NavigatorBarButton* button(NavigatorButton kind) const { return bar->button(kind); }
    int rowsInDatabase() { return table_.rows(); }
    plusitem::test::DirectLink& other() { return table_.other(); }

    // Shown and active, so that presses and keys can move the focus.
    bool show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // The enabled buttons, left to right, as 1 and 0.
    QString enabledPattern() const {
        QString s;
        // Each character stands for the button in allButtons at the same index: '1' when enabled,
        // '0' when disabled.
        for (NavigatorButton kind : allButtons) s += button(kind)->isEnabled() ? '1' : '0';
        return s;
    }

  private:
    ItemTable& table_;
    std::unique_ptr<plusitem::data::PlusItemData> data_;

  public:
    QWidget window;  // after the data: the bar goes first
    NavigatorBar* bar = nullptr;
    QLineEdit* grid = nullptr;
    QLineEdit* before = nullptr;  // a tab stop before the bar, where a test wants one
};

// Runs fn, handing every modal window that comes up meanwhile to answer; returns how many came.
int whileAnswering(const std::function<void()>& fn, const std::function<void(QWidget*)>& answer) {
    QTimer poll;
    // A zero interval fires on every pass of the event loop, including the nested loop of a modal
    // box that fn opens, so the box is answered while fn is still blocked inside it.
    poll.setInterval(0);
    // Remembering the last box answered means a box that stays visible over several ticks is
    // answered only once; a QPointer becomes null if that box is deleted.
    QPointer<QWidget> last;
    int seen = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // Only a visible modal widget that differs from the last one counts, so seen ends up as
        // the number of distinct boxes.
        if (box != nullptr && box != last && box->isVisible()) {
            last = box;
            ++seen;
            answer(box);
        }
    });
    poll.start();
    fn();
    poll.stop();
    return seen;
}

// Runs fn, answering error boxes with OK; returns their texts.
QStringList errorsOf(const std::function<void()>& fn) {
    QStringList texts;
    whileAnswering(fn, [&texts](QWidget* w) {
        auto* box = qobject_cast<ConfirmBox*>(w);
        // Anything that is not a critical ConfirmBox is recorded under a placeholder text and
        // closed, so fn can return and the caller's comparison shows what came up instead.
        if (box == nullptr || box->icon() != ConfirmBox::Icon::Critical) {
            texts << QStringLiteral("(not an error box)");
            w->close();
            return;
        }
        texts << box->text();
        // OK closes the error box, and control goes back to the action that raised it.
        box->okButton()->click();
    });
    return texts;
}

// A tick of a running timer, as the event loop delivers it.
void fire(QTimer* timer) {
    QVERIFY(timer->isActive());
    // Sending the timer event straight to the QTimer makes it emit timeout at once, without
    // waiting out its interval; the timer goes on running.
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

QPoint centreOf(QWidget* w) {
    // The centre is in the widget's own coordinates, the same coordinates the QTest mouse
    // functions take.
    return w->rect().center();
}

}  // namespace

class NavigatorBarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ItemTable> table_;
    std::unique_ptr<Fixture> f_;

  private slots:
    // A single ItemTable serves every test in the class; each Fixture refills its table.
    void initTestCase() { table_ = std::make_unique<ItemTable>(); }
    void cleanupTestCase() { table_.reset(); }

    // Actions: f First, p Prior, n Next, l Last, i Insert, e Edit, c Cancel.
    // Pattern: First Prior Next Last Insert Delete Edit Post Cancel Refresh; "." where the
    // buttons follow the position flags as the record set keeps them during an insertion.
    void enabling_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("state");
        const int browse = int(DataSetState::Browse), edit = int(DataSetState::Edit),
                  insert = int(DataSetState::Insert);
        // Three items with the first one current: First and Prior are off, every move forward is
        // on, Insert, Delete and Edit are on, Post and Cancel are off, and Refresh is on.
        QTest::newRow("several items at the start") << 3 << ""
                                                    << "0011111001" << browse;
        QTest::newRow("Next onto the last item") << 3 << "nn"
                                                 << "1111111001" << browse;
        // The third Next, made from the last item, cannot move and sets the end, so Next and Last
        // turn off even though "nn" already stood on the last item.
        QTest::newRow("one more Next") << 3 << "nnn"
                                       << "1100111001" << browse;
        QTest::newRow("Prior onto the first item") << 3 << "np"
                                                   << "1111111001" << browse;
        QTest::newRow("one more Prior") << 3 << "npp"
                                        << "0011111001" << browse;
        QTest::newRow("Last") << 3 << "l"
                              << "1100111001" << browse;
        QTest::newRow("First after Last") << 3 << "lf"
                                          << "0011111001" << browse;
        QTest::newRow("a single item") << 1 << ""
                                       << "0011111001" << browse;
        // Next over a single item cannot move, and the buttons end up as for an empty table: only
        // Insert, Edit and Refresh are on.
        QTest::newRow("a single item, Next") << 1 << "n"
                                             << "0000101001" << browse;
        QTest::newRow("empty table") << 0 << ""
                                     << "0000101001" << browse;
        // Edit on an empty table leaves the record set in Insert; the move buttons and Delete are
        // not checked here.
        QTest::newRow("empty table, Edit inserts") << 0 << "e"
                                                   << "....1.0111" << insert;
        QTest::newRow("edit") << 3 << "ne"
                              << "1111110111" << edit;
        QTest::newRow("edit cancelled") << 3 << "nec"
                                        << "1111111001" << browse;
        QTest::newRow("insert") << 3 << "ni"
                                << "....110111" << insert;
        QTest::newRow("insert cancelled") << 3 << "nic"
                                          << "....111001" << browse;
        // Next during an insertion that nothing was typed into leaves Insert state, and the record
        // count is back to three.
        QTest::newRow("insert, untouched, Next drops it") << 3 << "nin"
                                                          << "1111111001" << browse;
    }

    void enabling() {
        QFETCH(int, items);
        QFETCH(QString, actions);
        QFETCH(QString, pattern);
        QFETCH(int, state);
        Fixture f(*table_, items);
        const int count = f.cds().recordCount();
        for (QChar a : actions) {
            // Any letter other than f, p, n, l, i or e stands for Cancel.
            const NavigatorButton kind = a == 'f'   ? NavigatorButton::First
                                         : a == 'p' ? NavigatorButton::Prior
                                         : a == 'n' ? NavigatorButton::Next
                                         : a == 'l' ? NavigatorButton::Last
                                         : a == 'i' ? NavigatorButton::Insert
                                         : a == 'e' ? NavigatorButton::Edit
                                                    : NavigatorButton::Cancel;
            // Each action's button must be enabled before it is clicked, and the click runs
            // through errorsOf, so an error box fails the test instead of blocking it.
            QVERIFY2(f.button(kind)->isEnabled(), qPrintable(QString(a)));
            QVERIFY(errorsOf([&] { f.button(kind)->click(); }).isEmpty());
        }
        const QString got = f.enabledPattern();
        // A '.' in the pattern leaves that button unchecked; every other position must match
        // exactly.
        for (int i = 0; i < pattern.size(); ++i) {
            if (pattern[i] != '.')
                QVERIFY2(got[i] == pattern[i], qPrintable(got + " expected " + pattern));
        }
        QCOMPARE(int(f.cds().state()), state);
        // In browse the record count must still equal the count at the start, so a cancelled or
        // dropped insertion leaves no row behind.
        if (state == int(DataSetState::Browse))
            QCOMPARE(f.cds().recordCount(), count);
    }

    void closedOrDisabled() {
        Fixture f(*table_, 3);
        // Disabling the bar turns off all ten buttons; enabling it again restores the pattern read
        // from the record set.
        f.bar->setEnabled(false);
        QCOMPARE(f.enabledPattern(), QStringLiteral("0000000000"));
        f.bar->setEnabled(true);
        QCOMPARE(f.enabledPattern(), QStringLiteral("0011111001"));

        f.cds().close();
        QCOMPARE(f.enabledPattern(), QStringLiteral("0000000000"));
        // Nothing happens while the record set is inactive.
        for (NavigatorButton kind : allButtons) f.bar->runAction(kind);
        QCOMPARE(f.cds().state(), DataSetState::Inactive);
        f.cds().open();
        QCOMPARE(f.enabledPattern(), QStringLiteral("0011111001"));

        // Linking to an open record set reads its state at once.
        NavigatorBar late;
        // Before it is linked, a bar has Next disabled.
        QCOMPARE(late.button(NavigatorButton::Next)->isEnabled(), false);
        late.setDataSource(&f.data().DataSource1);
        QCOMPARE(late.button(NavigatorButton::Next)->isEnabled(), true);
    }

    void buttonsCoverTheBar_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("got");
        QTest::newRow("the dialog's place") << QSize(300, 24) << QSize(300, 24);
        // A width of 307 is cut to 300 so that each of the ten buttons is 30 wide.
        QTest::newRow("cut to a multiple of ten") << QSize(307, 24) << QSize(300, 24);
        // A width of 150 would give 15 per button, so the bar widens to 200.
        QTest::newRow("never narrower than 20 per button") << QSize(150, 24) << QSize(200, 24);
        // A height of 10 is raised to 18.
        QTest::newRow("never lower than 18") << QSize(300, 10) << QSize(300, 18);
    }

    void buttonsCoverTheBar() {
        QFETCH(QSize, asked);
        QFETCH(QSize, got);
        QWidget window;
        window.resize(400, 60);
        auto* bar = new NavigatorBar(&window);
        window.show();
        bar->setGeometry(QRect(QPoint(12, 8), asked));
        QCOMPARE(bar->size(), got);
        // Each button gets a tenth of the width: at 300 each is 30 wide, button i starts at x = 30
        // * i, and all have the bar's full height.
        const int w = got.width() / 10;
        for (int i = 0; i < 10; ++i) {
            NavigatorBarButton* b = bar->button(allButtons[i]);
            QCOMPARE(b->geometry(), QRect(i * w, 0, w, got.height()));
            QCOMPARE(b->accessibleName(), NavigatorBarButton::actionName(allButtons[i]));
        }
        // The bar itself takes no focus from a click or Tab.
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    }

    void accessibleNames() {
        const QStringList names{"First",  "Prior", "Next", "Last",   "Insert",
                                "Delete", "Edit",  "Post", "Cancel", "Refresh"};
        NavigatorBar bar;
        for (int i = 0; i < 10; ++i) {
            // Every button must have an accessible interface whose name is its English action name
            // and whose role is a button.
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(bar.button(allButtons[i]));
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), names[i]);
            QCOMPARE(a->role(), QAccessible::Button);
        }
    }

    // ---- clicks ----------------------------------------------------------------------------

    void clicksRunTheRecordSetsOperations() {
        Fixture f(*table_, 3);
        auto click = [&f](NavigatorButton kind) {
            return errorsOf([&] { f.button(kind)->click(); });
        };
        QVERIFY(click(NavigatorButton::Last).isEmpty());
        QCOMPARE(f.cds().recordIndex(), 2);
        QVERIFY(click(NavigatorButton::First).isEmpty());
        QCOMPARE(f.cds().recordIndex(), 0);
        // Moving finishes a pending edit: posted when something changed.
        QVERIFY(click(NavigatorButton::Edit).isEmpty());
        // Changing a field while in Edit leaves a change pending, which the Next click below must
        // post before it moves.
        f.data().CDS_PlusItemITEM_REMARK.setAsString("r");
        QVERIFY(click(NavigatorButton::Next).isEmpty());
        QCOMPARE(f.cds().state(), DataSetState::Browse);
        QCOMPARE(f.cds().recordIndex(), 1);
        // The other link sees the new remark on item A, so the post reached the database before
        // the record set moved on to B.
        QCOMPARE(
            f.other().query("select ITEM_REMARK from PLUS_ITEM where ITEM_ID = 'A'")[0][0].bytes(),
            std::string("r"));
        // Insert, Post without input: the record set's required check, shown in the error box.
        QVERIFY(click(NavigatorButton::Insert).isEmpty());
        QCOMPARE(f.cds().state(), DataSetState::Insert);
        const QStringList errors = click(NavigatorButton::Post);
        // Post with no item code shows the record set's own required-field message in the error
        // box.
        QCOMPARE(errors, QStringList{QString::fromUtf8("Field '項目代號' must have a value.")});
        // A failed post leaves the record in Insert; only Cancel below drops it, and the count
        // stays at three.
        QCOMPARE(f.cds().state(), DataSetState::Insert);
        QVERIFY(click(NavigatorButton::Cancel).isEmpty());
        QCOMPARE(f.cds().state(), DataSetState::Browse);
        QCOMPARE(f.cds().recordCount(), 3);
    }

    void refreshWithARefusedChange() {
        Fixture f(*table_, 2);
        // Another user changes the first item after it was loaded: writing ours finds no row.
        f.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'A'");
        f.button(NavigatorButton::Edit)->click();
        f.data().CDS_PlusItemITEM_NAME.setAsString(big5("我們的"));
        // The error box from the refused write is answered with OK; its text is not checked here.
        errorsOf([&] { f.button(NavigatorButton::Post)->click(); });
        // The refused write stays as one pending change.
        QCOMPARE(f.cds().changeCount(), 1);
        const QStringList errors = errorsOf([&] { f.button(NavigatorButton::Refresh)->click(); });
        // Refresh refuses while a change is pending, and our value stays in the field.
        QCOMPARE(errors, QStringList{QStringLiteral(
                             "CDS_PlusItem: Must apply updates before refreshing data.")});
        QCOMPARE(f.cds().state(), DataSetState::Browse);
        QCOMPARE(f.data().CDS_PlusItemITEM_NAME.asString(), big5("我們的"));
        // Post stays enabled in browse: the change waits to be written again.
        QCOMPARE(f.enabledPattern(), QStringLiteral("0011111101"));
    }

    // Post in browse writes the changes left pending, once the database takes them, and is
    // disabled again when none is left.
    void postWritesAPendingChangeAgain() {
        Fixture f(*table_, 2);
        // The name as loaded is kept so it can be written back, making the row match the record
        // set's copy again.
        const std::string loaded =
            f.other().query("select ITEM_NAME from PLUS_ITEM where ITEM_ID = 'A'")[0][0].bytes();
        f.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'A'");
        f.button(NavigatorButton::Edit)->click();
        f.data().CDS_PlusItemITEM_NAME.setAsString(big5("我們的"));
        errorsOf([&] { f.button(NavigatorButton::Post)->click(); });
        QCOMPARE(f.cds().changeCount(), 1);
        QVERIFY(f.button(NavigatorButton::Post)->isEnabled());
        // The other user's change is taken back: the row is as we loaded it again.
        f.other().exec("update PLUS_ITEM set ITEM_NAME = ? where ITEM_ID = 'A'",
                       {plusitem::db::Value::text(loaded)});
        // This time no error box comes up, the pending change is written, and none is left.
        QCOMPARE(errorsOf([&] { f.button(NavigatorButton::Post)->click(); }), QStringList());
        QCOMPARE(f.cds().changeCount(), 0);
        QCOMPARE(
            f.other().query("select ITEM_NAME from PLUS_ITEM where ITEM_ID = 'A'")[0][0].bytes(),
            big5("我們的"));
        // With no change left, Post is off again.
        QCOMPARE(f.enabledPattern(), QStringLiteral("0011111001"));
    }

    // ---- delete ----------------------------------------------------------------------------

    void deleteAsks_data() {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("OK") << false << "ok" << true;
        QTest::newRow("Enter") << false << "enter" << true;
        QTest::newRow("OK pressed by a screen reader") << false << "accessible" << true;
        QTest::newRow("Cancel") << false << "cancel" << false;
        QTest::newRow("Esc") << false << "esc" << false;
        QTest::newRow("closed by the window system") << false << "close" << false;
        QTest::newRow("inserting, OK") << true << "ok" << true;
        QTest::newRow("inserting, Cancel") << true << "cancel" << false;
    }

    void deleteAsks() {
        QFETCH(bool, inserting);
        QFETCH(QString, way);
        QFETCH(bool, deleted);
        Fixture f(*table_, 3);
        // The window is shown and active so the confirmation box can take the focus and keys reach
        // it.
        QVERIFY(f.show());
        // Deleting starts from B, the middle item, so after a delete the current item is C.
        f.button(NavigatorButton::Next)->click();
        if (inserting) {
            f.button(NavigatorButton::Insert)->click();
            // When inserting, Delete on the new record cancels it instead of removing a stored
            // row.
            f.data().CDS_PlusItemITEM_ID.setAsString("N");
        }
        QVERIFY(f.button(NavigatorButton::Delete)->isEnabled());
        QString caption, text;
        bool okHadFocus = false;
        const int boxes = whileAnswering(
            [&] { QTest::mouseClick(f.button(NavigatorButton::Delete), Qt::LeftButton); },
            [&](QWidget* w) {
                auto* box = qobject_cast<ConfirmBox*>(w);
                if (box == nullptr) {
                    w->close();
                    return;
                }
                // Its transient parent counts as active for QWindow: wait for the box itself.
                if (!QTest::qWaitFor([box] { return QApplication::activeWindow() == box; })) {
                    // If the box never becomes active it is cancelled, so the delete returns and
                    // the checks below fail.
                    box->cancelButton()->click();
                    return;
                }
                caption = box->windowTitle();
                text = box->textLabel()->text();
                // OK must hold the focus when the box opens; the Enter row presses it through that
                // focus.
                okHadFocus = QApplication::focusWidget() == box->okButton();
                if (way == "ok") {
                    box->okButton()->click();
                } else if (way == "enter") {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                } else if (way == "accessible") {
                    QAccessibleInterface* label =
                        QAccessible::queryAccessibleInterface(box->textLabel());
                    QCOMPARE(label->text(QAccessible::Name), QStringLiteral("Delete record?"));
                    QAccessibleInterface* ok =
                        QAccessible::queryAccessibleInterface(box->okButton());
                    QCOMPARE(ok->text(QAccessible::Name), QStringLiteral("OK"));
                    // The screen reader path reads the label and OK by their accessible names and
                    // presses OK through the accessibility action.
                    ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                } else if (way == "cancel") {
                    box->cancelButton()->click();
                } else if (way == "esc") {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                } else {
                    // Closing by the window system is expected to count as a refusal: the "close"
                    // row expects nothing deleted.
                    test::sendWindowSystemClose(box);
                }
            });
        // Every way of answering must show exactly one box with the Confirm caption and the
        // question.
        QCOMPARE(boxes, 1);
        QCOMPARE(caption, QStringLiteral("Confirm"));
        QCOMPARE(text, QStringLiteral("Delete record?"));
        QVERIFY(okHadFocus);
        if (inserting) {
            // OK cancels the new record; nothing is deleted or written.
            QCOMPARE(f.cds().state(), deleted ? DataSetState::Browse : DataSetState::Insert);
            // A kept insertion is counted too, making four records; the database holds three rows
            // either way.
            QCOMPARE(f.cds().recordCount(), deleted ? 3 : 4);
            QCOMPARE(f.rowsInDatabase(), 3);
        } else {
            QCOMPARE(f.cds().state(), DataSetState::Browse);
            QCOMPARE(f.cds().recordCount(), deleted ? 2 : 3);
            QCOMPARE(f.rowsInDatabase(), deleted ? 2 : 3);
            // After B is deleted, the current item is C.
            QCOMPARE(f.data().CDS_PlusItemITEM_ID.asString(), deleted ? std::string("C") : "B");
        }
        // The focus is back on the bar's button.
        QTRY_COMPARE(QApplication::focusWidget(), f.button(NavigatorButton::Delete));
    }

    void deleteWithoutConfirmation() {
        Fixture f(*table_, 2);
        // Without confirmation, Delete opens no box and the row goes at once: two rows become one.
        f.bar->setConfirmDelete(false);
        QCOMPARE(whileAnswering([&] { f.button(NavigatorButton::Delete)->click(); },
                                [](QWidget* w) { w->close(); }),
                 0);
        QCOMPARE(f.rowsInDatabase(), 1);
    }

    // ---- auto-repeat -----------------------------------------------------------------------

    void holdingNextRepeats() {
        // Six items give the repeat room to move four times without reaching the end.
        Fixture f(*table_, 6);
        QVERIFY(f.show());
        NavigatorBarButton* next = f.button(NavigatorButton::Next);
        QTimer* timer = next->repeatTimer();
        // The press takes the focus and starts the timer, but it moves nothing yet.
        QTest::mousePress(next, Qt::LeftButton, {}, centreOf(next));
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(f.cds().recordIndex(), 0);  // nothing until the delay has passed
        QVERIFY(timer->isActive());
        // The first tick waits 400 ms; after it the interval drops to 100 ms.
        QCOMPARE(timer->interval(), 400);
        fire(timer);
        QCOMPARE(f.cds().recordIndex(), 1);
        QCOMPARE(timer->interval(), 100);
        fire(timer);
        QCOMPARE(f.cds().recordIndex(), 2);
        // Held with the pointer off the button: the timer runs on but clicks nothing.
        QTest::mouseMove(next, QPoint(-20, 5));
        // Moving the pointer off the button releases its down state, so the tick below leaves the
        // record index unchanged.
        QVERIFY(!next->isDown());
        fire(timer);
        QCOMPARE(f.cds().recordIndex(), 2);
        QTest::mouseMove(next, centreOf(next));
        fire(timer);
        QCOMPARE(f.cds().recordIndex(), 3);
        QCOMPARE(timer->interval(), 100);
        // Released over the button: the usual click, and the repeat ends.
        QTest::mouseRelease(next, Qt::LeftButton, {}, centreOf(next));
        // Releasing over the button clicks once more, from 3 to 4, and stops the timer.
        QCOMPARE(f.cds().recordIndex(), 4);
        QVERIFY(!timer->isActive());
        QCOMPARE(QApplication::focusWidget(), next);
    }

    void holdingNextToTheEnd() {
        // With two items, the first tick moves from 0 to 1 and the second one cannot move.
        Fixture f(*table_, 2);
        QVERIFY(f.show());
        NavigatorBarButton* next = f.button(NavigatorButton::Next);
        QTest::mousePress(next, Qt::LeftButton, {}, centreOf(next));
        fire(next->repeatTimer());
        QCOMPARE(f.cds().recordIndex(), 1);
        QVERIFY(next->isEnabled());
        // The Next that cannot move sets the end: Next is disabled and its repeat stops.
        fire(next->repeatTimer());
        QVERIFY(!next->isEnabled());
        QVERIFY(!next->repeatTimer()->isActive());
        QTest::mouseRelease(next, Qt::LeftButton, {}, centreOf(next));
        // The release over the now disabled button clicks nothing, so the record index stays at 1.
        QCOMPARE(f.cds().recordIndex(), 1);
    }

    void onlyLeftPressOnPriorAndNextRepeats_data() {
        QTest::addColumn<NavigatorButton>("kind");
        QTest::addColumn<int>("mouseButton");
        QTest::addColumn<bool>("repeats");
        // Only Prior and Next repeat, and only on a left press.
        QTest::newRow("Prior, left") << NavigatorButton::Prior << int(Qt::LeftButton) << true;
        QTest::newRow("Next, left") << NavigatorButton::Next << int(Qt::LeftButton) << true;
        QTest::newRow("Next, right") << NavigatorButton::Next << int(Qt::RightButton) << false;
        QTest::newRow("Last, left") << NavigatorButton::Last << int(Qt::LeftButton) << false;
        QTest::newRow("First, left") << NavigatorButton::First << int(Qt::LeftButton) << false;
    }

    void onlyLeftPressOnPriorAndNextRepeats() {
        QFETCH(NavigatorButton, kind);
        QFETCH(int, mouseButton);
        QFETCH(bool, repeats);
        Fixture f(*table_, 3);
        QVERIFY(f.show());
        // Moving to B first enables First and Prior, so each row presses an enabled button.
        f.button(NavigatorButton::Next)->click();  // First and Prior enabled too
        f.grid->setFocus();
        NavigatorBarButton* b = f.button(kind);
        QTest::mousePress(b, Qt::MouseButton(mouseButton), {}, centreOf(b));
        QCOMPARE(b->repeatTimer()->isActive(), repeats);
        // Only a left press takes the focus.
        QCOMPARE(QApplication::focusWidget() == b, mouseButton == Qt::LeftButton);
        QTest::mouseRelease(b, Qt::MouseButton(mouseButton), {}, centreOf(b));
        QVERIFY(!b->repeatTimer()->isActive());
    }

    void failingRepeatStopsBeforeTheErrorBox() {
        Fixture f(*table_, 3);
        QVERIFY(f.show());
        f.button(NavigatorButton::Insert)->click();
        // The new record has a code but no name, so the post that Next must make before moving
        // fails.
        f.data().CDS_PlusItemITEM_ID.setAsString("N");  // ITEM_NAME missing: the post fails
        NavigatorBarButton* next = f.button(NavigatorButton::Next);
        QTest::mousePress(next, Qt::LeftButton, {}, centreOf(next));
        bool tickingUnderTheBox = true;
        QString message;
        whileAnswering([&] { fire(next->repeatTimer()); },
                       [&](QWidget* w) {
                           // The timer's state is taken when the box is up, so this checks that
                           // the repeat stopped before the box's own event loop ran.
                           tickingUnderTheBox = next->repeatTimer()->isActive();
                           auto* box = qobject_cast<ConfirmBox*>(w);
                           QVERIFY(box);
                           message = box->text();
                           box->okButton()->click();
                       });
        QCOMPARE(message, QString::fromUtf8("Field '項目名稱' must have a value."));
        QVERIFY(!tickingUnderTheBox);
        QVERIFY(!next->repeatTimer()->isActive());
        QVERIFY(!next->isDown());
        // The failed post leaves the new record in Insert.
        QCOMPARE(f.cds().state(), DataSetState::Insert);
    }

    // ---- focus and keys --------------------------------------------------------------------

    void pressTakesTheFocusAndKeepsIt() {
        Fixture f(*table_, 3);
        QVERIFY(f.show());
        f.grid->setFocus();
        QCOMPARE(QApplication::focusWidget(), f.grid);
        NavigatorBarButton* last = f.button(NavigatorButton::Last);
        QTest::mousePress(last, Qt::LeftButton, {}, centreOf(last));
        QCOMPARE(QApplication::focusWidget(), last);  // before the click
        QCOMPARE(f.cds().recordIndex(), 0);
        QTest::mouseRelease(last, Qt::LeftButton, {}, centreOf(last));
        QCOMPARE(f.cds().recordIndex(), 2);
        // Last is now disabled: the bar keeps the focus for it, no other button has it.
        QCOMPARE(QApplication::focusWidget(), f.bar);
        QCOMPARE(f.bar->heldButton(), last);
        // A click on Insert keeps the focus there.
        NavigatorBarButton* insert = f.button(NavigatorButton::Insert);
        QTest::mouseClick(insert, Qt::LeftButton, {}, centreOf(insert));
        QCOMPARE(f.cds().state(), DataSetState::Insert);
        QCOMPARE(QApplication::focusWidget(), insert);
        // A double click is a press too.
        f.grid->setFocus();
        NavigatorBarButton* cancel = f.button(NavigatorButton::Cancel);
        // The double click starts from the grid, so the check sees the focus move to Cancel.
        QTest::mouseDClick(cancel, Qt::LeftButton, {}, centreOf(cancel));
        QCOMPARE(QApplication::focusWidget(), cancel);
    }

    void initialFocus_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<NavigatorButton>("focus");
        QTest::newRow("with items") << 3 << NavigatorButton::Next;
        QTest::newRow("without") << 0 << NavigatorButton::Insert;
    }

    void initialFocus() {
        QFETCH(int, items);
        QFETCH(NavigatorButton, focus);
        Fixture f(*table_, items);
        // The call comes before the window is shown: with items, Next is the first enabled button,
        // since First and Prior are off; without items, Insert is.
        QVERIFY(f.bar->focusFirstEnabledButton());
        QVERIFY(f.show());
        QCOMPARE(QApplication::focusWidget(), f.button(focus));
    }

    // The dialog opens with the keyboard in the grid's current cell; the bar's buttons are the
    // dialog's first tab stops, and work on its item record set.
    void dialogOpensWithTheFocusInTheGrid_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("tabStops");  // the dialog's first ones
        QTest::newRow("with items")
            << 3 << "grid" << QStringList{"Next", "Last", "Insert", "Delete", "Edit", "Refresh"};
        QTest::newRow("without") << 0 << "grid" << QStringList{"Insert", "Edit", "Refresh"};
    }

    void dialogOpensWithTheFocusInTheGrid() {
        QFETCH(int, items);
        QFETCH(QString, focus);
        QFETCH(QStringList, tabStops);
        // The table is filled before the dialog is made, so the dialog loads these rows.
        table_->fill(items);
        auto form = plusitem::dialog::TFormPlusItem::create(table_->locator());
        QString focused;
        QStringList stops;
        int movedTo = -1;
        // A zero delay runs this inside the modal loop that showModal starts below.
        QTimer::singleShot(0, form.get(), [&] {
            if (QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); })) {
                QWidget* w = QApplication::focusWidget();
                // The focus is reported as "grid", as the accessible name of a button inside the
                // bar, or as "(elsewhere)".
                focused = w == form->wwDBGrid1->view() ? QStringLiteral("grid")
                          : w != nullptr && form->bsSkinDBNavigator1->isAncestorOf(w)
                              ? w->accessibleName()
                              : QStringLiteral("(elsewhere)");
                // The walk follows the focus chain from the dialog round to itself and collects
                // enabled, visible tab stops until as many as expected are found.
                for (QWidget* w = form->nextInFocusChain(); w != form.get();
                     w = w->nextInFocusChain()) {
                    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
                        w->isVisibleTo(form.get()) && stops.size() < tabStops.size())
                        stops << w->accessibleName();
                }
                // The bar works on the dialog's item record set.
                NavigatorBarButton* next = form->bsSkinDBNavigator1->button(NavigatorButton::Next);
                if (next->isEnabled()) {
                    QTest::mouseClick(next, Qt::LeftButton, {}, centreOf(next));
                    // One Next click moves from item 0 to 1 in the dialog's item record set; with
                    // no items Next is off and movedTo stays -1.
                    movedTo = form->data().CDS_PlusItem.recordIndex();
                }
            }
            // Close ends the modal loop even when the dialog never became active, so showModal
            // returns.
            form->Close();
        });
        form->showModal();
        QCOMPARE(focused, focus);
        QCOMPARE(stops, tabStops);
        QCOMPARE(movedTo, items > 0 ? 1 : -1);
    }

    void arrowsAndTabs_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("path");
        // Several items at the start: Next, Last, Insert, Delete, Edit and Refresh are enabled.
        QTest::newRow("Right") << int(Qt::Key_Right)
                               << QStringList{"Last",    "Insert", "Delete", "Edit",
                                              "Refresh", "Next",   "Last"};
        // Down moves the same way as Right, and Up the same way as Left.
        QTest::newRow("Down") << int(Qt::Key_Down) << QStringList{"Last", "Insert"};
        QTest::newRow("Left wraps")
            << int(Qt::Key_Left)
            << QStringList{"Refresh", "Edit", "Delete", "Insert", "Last", "Next", "Refresh"};
        QTest::newRow("Up wraps") << int(Qt::Key_Up) << QStringList{"Refresh", "Edit"};
        // Tab leaves the bar after its last enabled button.
        QTest::newRow("Tab") << int(Qt::Key_Tab)
                             << QStringList{"Last", "Insert", "Delete", "Edit", "Refresh", "grid"};
        // The Shift+Tab path is empty; its check runs below, starting from the grid.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << QStringList{};
    }

    void arrowsAndTabs() {
        QFETCH(int, key);
        QFETCH(QStringList, path);
        Fixture f(*table_, 3);
        QVERIFY(f.show());
        f.bar->focusFirstEnabledButton();
        QCOMPARE(QApplication::focusWidget(), f.button(NavigatorButton::Next));
        for (const QString& expected : path) {
            // Each key goes to whatever holds the focus at that moment.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QWidget* now = QApplication::focusWidget();
            const QString name = now == f.grid ? QStringLiteral("grid") : now->accessibleName();
            QCOMPARE(name, expected);
        }
        // After all these keys the record set is still on the first item.
        QCOMPARE(f.cds().recordIndex(), 0);  // arrows move the focus only
        if (key == Qt::Key_Backtab) {
            // Shift+Tab from the grid comes back to the bar's last enabled button.
            f.grid->setFocus();
            QTest::keyClick(f.grid, Qt::Key_Backtab, Qt::ShiftModifier);
            // Shift+Tab from the grid lands on Refresh, the last enabled button.
            QCOMPARE(QApplication::focusWidget(), f.button(NavigatorButton::Refresh));
        }
    }

    // The focused button becomes disabled: the bar keeps the focus for it, so the next Enter
    // presses nothing; arrows and Tab go on from that button.
    void disabledFocusStaysOnTheBar_data() {
        QTest::addColumn<QString>("start");  // l: at the last item first
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("enters");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("right");  // where Right goes from there
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("backtab");
        const int browse = int(DataSetState::Browse), edit = int(DataSetState::Edit);
        QTest::newRow("Enter held on Next")
            << "" << int(NavigatorButton::Next) << 6 << 2 << browse << "Insert"
            << "Insert"
            << "Prior";
        QTest::newRow("Enter after Edit does not post")
            << "" << int(NavigatorButton::Edit) << 3 << 0 << edit << "Post"
            << "Post"
            << "Delete";
        QTest::newRow("First at the end")
            << "l" << int(NavigatorButton::First) << 3 << 0 << browse << "Next"
            << "Next"
            << "(before the bar)";
    }

    void disabledFocusStaysOnTheBar() {
        QFETCH(QString, start);
        QFETCH(int, button);
        QFETCH(int, enters);
        QFETCH(int, record);
        QFETCH(int, state);
        QFETCH(QString, right);
        QFETCH(QString, tab);
        QFETCH(QString, backtab);
        // The name lambda reads f_, the member, because the fixture is made again on each pass of
        // the loop below.
        auto name = [&](QWidget* w) {
            if (w == f_->bar)
                return QStringLiteral("bar");
            if (w == f_->grid)
                return QStringLiteral("grid");
            if (w == f_->before)
                return QStringLiteral("(before the bar)");
            return w != nullptr ? w->accessibleName() : QStringLiteral("(none)");
        };
        // Each key gets a fresh fixture, because each key moves the focus away from the held
        // button.
        for (const int key : {int(Qt::Key_Right), int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            f_ = std::make_unique<Fixture>(*table_, 3);
            Fixture& f = *f_;
            // Being created last, the extra line edit sits after the grid in the focus chain,
            // which wraps round to just before the bar.
            f.before = new QLineEdit;
            f.window.layout()->addWidget(f.before);
            QVERIFY(f.show());
            if (start == QLatin1String("l"))
                f.cds().Last();
            NavigatorBarButton* chosen = f.button(NavigatorButton(button));
            chosen->setFocus();
            for (int i = 0; i < enters; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(f.cds().recordIndex(), record);
            QCOMPARE(int(f.cds().state()), state);
            QCOMPARE(f.rowsInDatabase(), 3);
            QVERIFY(!chosen->isEnabled());
            QCOMPARE(name(QApplication::focusWidget()), QStringLiteral("bar"));
            QCOMPARE(f.bar->heldButton(), chosen);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(name(QApplication::focusWidget()), key == Qt::Key_Right ? right
                                                        : key == Qt::Key_Tab ? tab
                                                                             : backtab);
            // Once a key moves the focus on, the bar holds no button any more.
            QCOMPARE(f.bar->heldButton(), nullptr);
        }
        // The fixture is destroyed here, before the next test starts.
        f_.reset();
    }

    void heldFocusReturnsToItsButton() {
        Fixture f(*table_, 3);
        QVERIFY(f.show());
        NavigatorBarButton* next = f.button(NavigatorButton::Next);
        next->setFocus();
        // Three Enters on Next with three items disable Next, so the bar takes the focus.
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.bar);
        // When Next is enabled again, the held focus goes straight back to it.
        f.cds().Prior();  // Next is enabled again
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(f.bar->heldButton(), nullptr);
    }

    void enterClicksOnPress() {
        Fixture f(*table_, 3);
        QVERIFY(f.show());
        NavigatorBarButton* next = f.button(NavigatorButton::Next);
        next->setFocus();
        // Enter clicks on the press: the release below clicks nothing more.
        QTest::keyPress(next, Qt::Key_Return);
        QCOMPARE(f.cds().recordIndex(), 1);
        QTest::keyRelease(next, Qt::Key_Return);
        QCOMPARE(f.cds().recordIndex(), 1);
        // Enter on the keypad clicks in the same way.
        QTest::keyPress(next, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.cds().recordIndex(), 2);
    }

    void spaceClicksOnceOnRelease() {
        Fixture f(*table_, 5);
        QVERIFY(f.show());
        NavigatorBarButton* next = f.button(NavigatorButton::Next);
        next->setFocus();
        QTest::keyPress(next, Qt::Key_Space);
        QVERIFY(next->isDown());
        // Held: the keyboard repeats press and release; nothing clicks and nothing ticks.
        for (int i = 0; i < 5; ++i) {
            // The last argument marks each event as a key auto-repeat, as sent while Space is held
            // down.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
            QCoreApplication::sendEvent(next, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
            QCoreApplication::sendEvent(next, &press);
        }
        QVERIFY(next->isDown());
        QVERIFY(!next->repeatTimer()->isActive());
        QCOMPARE(f.cds().recordIndex(), 0);
        // Only the final, real release clicks, and only once: from 0 to 1.
        QTest::keyRelease(next, Qt::Key_Space);
        QCOMPARE(f.cds().recordIndex(), 1);
        QVERIFY(!next->isDown());
    }
};

int runNavigatorBarTest(int argc, char** argv) {
    NavigatorBarTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NavigatorBarTest.moc"

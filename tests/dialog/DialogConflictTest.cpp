// Refused writes in the running dialog: the conflict box comes instead of the error box, its
// answer settles the row, the grid's focus goes to ITEM_ID when the user goes back on a duplicate,
// and the last item ID follows the record set as it ends up.

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/ConflictBox.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/NavigatorBar.h"
#include "plusitem/ui/NavigatorBarButton.h"

using plusitem::dialog::TFormPlusItem;
using plusitem::ui::ConflictBox;
using plusitem::ui::NavigatorButton;
using namespace plusitem::test;

namespace {

const char* const RowB =
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_GROUP) "
    "values ('B', 'bee', 'G1')";
const char* const RowD = "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('D', 'dee')";

// A server database with B and D, the dialog's configuration for it and the other user's link.
struct Shop {
    // Points the dialog's configuration at the server database and seeds B and D through the other
    // user's link, all before any dialog is created, so each dialog's record set loads both rows.
    explicit Shop(const char* name) : db(name), config(name) {
        const ServerSettings s = serverSettings();
        config.writeStandard(db.connectString(), "", s.user, s.password);
        other = std::make_unique<DirectLink>(db.connectString(), s.user, s.password);
        other->exec(RowB);
        other->exec(RowD);
    }
    // Lists every row by ID as "ID NAME REMARK", joined by "; ", with a null remark shown as "-".
    // For example, the two seeded rows give "B bee -; D dee -".
    std::string rows() {
        std::string out;
        for (const auto& r :
             other->query("select ITEM_ID, ITEM_NAME, ITEM_REMARK from PLUS_ITEM order by 1")) {
            out += (out.empty() ? "" : "; ") + r[0].bytes() + " " + r[1].bytes() + " " +
                   (r[2].isNull() ? "-" : r[2].bytes());
        }
        return out;
    }
    // Members are built in this order and destroyed in reverse, so the other user's link is closed
    // before the database and its configuration go away.
    ServerDatabase db;
    TestConfig config;
    std::unique_ptr<DirectLink> other;
};

// Answers the next conflict box that opens, after looking at it.
void whenConflictBoxShows(std::function<void(ConflictBox&)> answer) {
    // Polls every 10 ms because the box is modal and opens inside the Post click's own loop. Other
    // modal widgets are passed over and the timer keeps polling. It stops and schedules its own
    // deletion before answering, so each box is answered once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* box = qobject_cast<ConflictBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*box);
        }
    });
    timer->start();
}

// Runs the dialog over the shop, does step inside the run, closes it; the last item ID.
std::string runDialog(Shop& shop, const std::function<void(TFormPlusItem&)>& step) {
    // The ID starts as "(not closed)", so a run whose close step never reports an ID shows up in
    // the comparison. The sink may capture id by reference because showModal returns before id
    // goes out of scope.
    auto form = TFormPlusItem::create(shop.config.locator());
    std::string id = "(not closed)";
    form->setLastItemIdSink([&](const std::string& closedOn) { id = closedOn; });
    TFormPlusItem* f = form.get();
    // Step and Close are put off until the dialog's database wait is over, so they run inside
    // showModal's loop.
    plusitem::test::whenNotWaiting(f, f->databaseWait(), [f, step] {
        step(*f);
        f->Close();
    });
    const DropUnsavedOnClose dropUnsaved;  // what is left pending
    form->showModal();
    return id;
}

// Goes through the navigator's Post button, as the user does, so the dialog's own post path, with
// its conflict handling, runs.
void clickPost(TFormPlusItem& f) {
    f.bsSkinDBNavigator1->button(NavigatorButton::Post)->click();
}

}  // namespace

class DialogConflictTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test and skips it when no server host is configured.
    void init() {
        if (serverSettings().host.empty())
            QSKIP("no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1");
    }

    // Their edit to ITEM_NAME and my edit to ITEM_REMARK clash on row B. Keep mine writes my
    // remark and leaves their name, so the database ends as "B theirs mine".
    void changedRowKeepMine() {
        Shop shop("dlgchanged");
        bool boxSeen = false;
        const std::string id = runDialog(shop, [&](TFormPlusItem& f) {
            // Runs after the dialog has loaded B, so the record set still holds 'bee' as loaded.
            shop.other->exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
            f.data().CDS_PlusItem.Edit();
            f.data().CDS_PlusItemITEM_REMARK.setAsString("mine");
            whenConflictBoxShows([&](ConflictBox& box) {
                boxSeen = true;
                QCOMPARE(box.messageLabel()->text(),
                         QStringLiteral("Record not found or changed by another user"));
                QCOMPARE(box.reasonLabel()->text(),
                         QString::fromUtf8("這筆資料在您載入之後已被其他使用者修改。"));
                // One line per column of the grid, under its title.
                QCOMPARE(box.model()->rowCount(), 8);
                QCOMPARE(box.model()->verticalHeaderItem(1)->text(), QString::fromUtf8("項目名稱"));
                QCOMPARE(box.model()->item(1, 0)->text(), QStringLiteral("bee"));
                QCOMPARE(box.model()->item(1, 2)->text(), QStringLiteral("theirs"));
                QCOMPARE(box.model()->verticalHeaderItem(7)->text(), QString::fromUtf8("備註"));
                QCOMPARE(box.model()->item(7, 1)->text(), QStringLiteral("mine"));
                QVERIFY(box.standsOut(1, 2) && box.standsOut(7, 1));
                box.keepMineButton()->click();
            });
            // Blocks while the conflict box is modal. The timer answers it, then the checks below
            // see the settled row.
            clickPost(f);
            QCOMPARE(f.data().CDS_PlusItem.changeCount(), 0);
            QCOMPARE(f.data().CDS_PlusItemITEM_NAME.asString(), std::string("theirs"));
        });
        QVERIFY(boxSeen);
        QCOMPARE(QString::fromStdString(shop.rows()), QStringLiteral("B theirs mine; D dee -"));
        QCOMPARE(QString::fromStdString(id), QStringLiteral("B"));
    }

    // After the other user deletes B, Take database drops the local row. One row, D, is left, and
    // it is the current row when the dialog closes.
    void deletedRowTakeDatabase() {
        Shop shop("dlgdeleted");
        const std::string id = runDialog(shop, [&](TFormPlusItem& f) {
            shop.other->exec("delete from PLUS_ITEM where ITEM_ID = 'B'");
            f.data().CDS_PlusItem.Edit();
            f.data().CDS_PlusItemITEM_REMARK.setAsString("mine");
            whenConflictBoxShows([&](ConflictBox& box) {
                QCOMPARE(box.model()->item(0, 2)->text(), QString::fromUtf8("（已刪除）"));
                box.takeDatabaseButton()->click();
            });
            clickPost(f);
            QCOMPARE(f.data().CDS_PlusItem.recordCount(), 1);
        });
        QCOMPARE(QString::fromStdString(shop.rows()), QStringLiteral("D dee -"));
        QCOMPARE(QString::fromStdString(id), QStringLiteral("D"));
    }

    // An appended row reuses the key B, which the server refuses. Focus is first put on ITEM_NAME
    // so that the move to ITEM_ID can be seen.
    void duplicateGoBackPutsTheFocusOnItemId() {
        Shop shop("dlgduplicate");
        const std::string id = runDialog(shop, [&](TFormPlusItem& f) {
            QVERIFY(QTest::qWaitForWindowActive(&f));
            auto& grid = *f.wwDBGrid1;
            f.data().CDS_PlusItem.Append();
            f.data().CDS_PlusItemITEM_ID.setAsString("B");
            f.data().CDS_PlusItemITEM_NAME.setAsString("again");
            grid.setCurrentColumn(grid.columnIndex(QStringLiteral("ITEM_NAME")));
            bool errorBox = false;
            // A QPointer is used because the watch may delete itself once it fires. Deleting its
            // null data() then does nothing.
            const QPointer<QTimer> errorWatch = whenMessageBoxShows([&](QWidget& box) {
                errorBox = true;
                plusitem::ui::test::clickBoxButton(&box, QStringLiteral("OK"));
            });
            whenConflictBoxShows([&](ConflictBox& box) {
                QCOMPARE(box.reasonLabel()->text(), QString::fromUtf8("項目代號已經存在。"));
                QVERIFY(!box.keepMineButton()->isEnabled());
                // The row shown from the database is the one that holds the key.
                QCOMPARE(box.model()->item(1, 2)->text(), QStringLiteral("bee"));
                QTest::keyClick(box.goBackButton(), Qt::Key_Return);
            });
            clickPost(f);
            // Gives an error box time to appear if one were coming.
            QTest::qWait(50);  // no error box follows the conflict box
            delete errorWatch.data();
            QVERIFY(!errorBox);
            // Going back leaves the appended row pending, and it never reaches the database.
            QCOMPARE(f.data().CDS_PlusItem.changeCount(), 1);
            QCOMPARE(grid.currentFieldName(), QStringLiteral("ITEM_ID"));
            QVERIFY(QTest::qWaitForWindowActive(&f));
            QVERIFY(grid.hasFocusInside());
        });
        QCOMPARE(QString::fromStdString(shop.rows()), QStringLiteral("B bee -; D dee -"));
        QCOMPARE(QString::fromStdString(id), QStringLiteral("B"));  // the new row, as typed
    }
};

// QTest::qExec runs the private slots in declaration order, calling init before each one.
int runDialogConflictTest(int argc, char** argv) {
    DialogConflictTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogConflictTest.moc"

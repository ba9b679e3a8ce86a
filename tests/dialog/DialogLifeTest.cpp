// The dialog's life over a real database: creation, the modal run, the close step that records
// the current item's ID in every state, teardown that writes nothing, and a second dialog.

#include <QPushButton>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/Error.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/StatusPanel.h"

using plusitem::dialog::TFormPlusItem;
using namespace plusitem::test;

namespace {

// Five rows, A01 to A05, so the first row in ID order is A01.
const char* kFiveItems =
    "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A01', 'one');"
    "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A02', 'two');"
    "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A03', 'three');"
    "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A04', 'four');"
    "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A05', 'five');";

// The result stays -1 until showModal returns. closeStepRan is set only by the last item ID sink,
// so it stays false when the close step never runs.
struct RunOutcome {
    int result = -1;
    bool closeStepRan = false;
    std::string id;
};

// Creates the dialog over config, runs it, does step inside the run and then closes it the way
// close says (by default the close operation).
RunOutcome runDialog(const TestConfig& config, const std::function<void(TFormPlusItem&)>& step,
                     const std::function<void(TFormPlusItem&)>& close = {}) {
    // Capturing step and close by reference is sound because runDialog stays on the stack for the
    // whole modal run.
    auto form = TFormPlusItem::create(config.locator());
    RunOutcome outcome;
    form->setLastItemIdSink([&](const std::string& id) {
        outcome.closeStepRan = true;
        outcome.id = id;
    });
    TFormPlusItem* f = form.get();
    plusitem::test::whenNotWaiting(f, f->databaseWait(), [&, f] {
        step(*f);
        if (close) {
            close(*f);
        } else {
            f->Close();
        }
    });
    // Held across showModal, so whatever is still unposted when the dialog closes is dropped
    // rather than written.
    const plusitem::test::DropUnsavedOnClose dropUnsaved;
    outcome.result = form->showModal();
    return outcome;
}

// Reads the IDs through a link of its own, so it sees what the database holds after the dialog has
// gone.
std::vector<std::string> idsInDatabase(const std::string& path) {
    DirectLink link(path);
    std::vector<std::string> ids;
    for (const auto& row : link.query("select ITEM_ID from PLUS_ITEM order by ITEM_ID")) {
        ids.push_back(row[0].bytes());
    }
    return ids;
}

}  // namespace

class DialogLifeTest : public QObject {
    Q_OBJECT

  private slots:
    // The action codes are: 0 moves twice from A01 (A03), 1 deletes every row, 2 inserts N1
    // unposted, 3 edits A01's ID to Z9 unposted, and 4 does nothing on an empty table. Unposted
    // IDs are still reported, but the database keeps its five rows.
    void recordsTheCurrentItemInEachState_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("expectedInDatabase");
        QTest::newRow("third of five") << kFiveItems << 0 << "A03"
                                       << "A01,A02,A03,A04,A05";
        QTest::newRow("every item deleted") << kFiveItems << 1 << ""
                                            << "";
        QTest::newRow("insert with a typed ID") << kFiveItems << 2 << "N1"
                                                << "A01,A02,A03,A04,A05";
        QTest::newRow("edit with a changed ID") << kFiveItems << 3 << "Z9"
                                                << "A01,A02,A03,A04,A05";
        QTest::newRow("empty table") << "" << 4 << ""
                                     << "";
    }

    void recordsTheCurrentItemInEachState() {
        QFETCH(QString, rows);
        QFETCH(int, action);
        QFETCH(QString, expectedId);
        QFETCH(QString, expectedInDatabase);
        TestDatabase db("life", rows.toStdString());
        TestConfig config("life");
        config.writeStandard(db.path());

        const RunOutcome outcome = runDialog(config, [action](TFormPlusItem& f) {
            auto& cds = f.data().CDS_PlusItem;
            switch (action) {
                case 0:
                    cds.Next();
                    cds.Next();
                    break;
                case 1:
                    // Each Delete removes the current row, so the loop ends once the record set is
                    // empty.
                    while (!cds.isEmpty()) {
                        cds.Delete();
                    }
                    break;
                case 2:
                    cds.Insert();
                    f.data().CDS_PlusItemITEM_ID.setAsString("N1");
                    break;
                case 3:
                    cds.Edit();
                    f.data().CDS_PlusItemITEM_ID.setAsString("Z9");
                    break;
                default:
                    break;
            }
        });
        // A dialog ended by Close returns 2 from showModal.
        QCOMPARE(outcome.result, 2);
        QVERIFY(outcome.closeStepRan);
        QCOMPARE(QString::fromStdString(outcome.id), expectedId);
        // Teardown wrote nothing: unposted edits and insertions never reach the database.
        std::string joined;
        // Joins the IDs with commas, with none before the first. An empty table gives "", matching
        // the rows that expect nothing.
        for (const auto& id : idsInDatabase(db.path())) {
            joined += (joined.empty() ? "" : ",") + id;
        }
        QCOMPARE(QString::fromStdString(joined), expectedInDatabase);
    }

    // Checks the state right after creation: the status panel already shows its browse text, and
    // CDS_ACCKIND is not yet active.
    void statusLineShowsBrowseBeforeTheWindowIsShown() {
        TestDatabase db("status");
        TestConfig config("status");
        config.writeStandard(db.path());
        auto form = TFormPlusItem::create(config.locator());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->bsSkinStatusPanel1->text(), QStringLiteral("資料檢視模式"));
        QVERIFY(!form->data().CDS_ACCKIND.active());
    }

    void connectionIsDetachedWhenTheDialogIsDestroyed() {
        TestDatabase db("detach", kFiveItems);
        TestConfig config("detach");
        config.writeStandard(db.path());
        // Leaves an edit pending when the dialog closes.
        runDialog(config, [](TFormPlusItem& f) { f.data().CDS_PlusItem.Edit(); });
        // Another process can open the file at once: isql-fb opens it exclusively (embedded).
        runIsql("CONNECT '" + db.path() + "'; SELECT COUNT(*) FROM PLUS_ITEM; COMMIT;");
    }

    // The configuration is rewritten between the two runs. The second dialog showing B01 proves
    // that creation reads the files again and that the reported ID is replaced.
    void secondDialogReadsTheFilesAgainAndReplacesTheId() {
        TestDatabase first("first", kFiveItems);
        TestDatabase second("second",
                            "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('B01', 'b');");
        TestConfig config("twice");
        config.writeStandard(first.path());
        RunOutcome one = runDialog(config, [](TFormPlusItem& f) { f.data().CDS_PlusItem.Next(); });
        QCOMPARE(QString::fromStdString(one.id), QStringLiteral("A02"));

        config.writeStandard(second.path());
        RunOutcome two = runDialog(config, [](TFormPlusItem&) {});
        QCOMPARE(QString::fromStdString(two.id), QStringLiteral("B01"));
    }

    void unreachableDatabaseFailsTheCreationAndShowsNothing() {
        TestConfig config("unreachable");
        // Points the configuration at port 3999 on the local host, where the connection fails.
        config.writeStandard("127.0.0.1/3999:/nowhere.fdb", "", "SYSDBA", "x");
        try {
            TFormPlusItem::create(config.locator());
            QFAIL("created");
        } catch (const plusitem::db::Error& e) {
            // rfind at position 0 checks that the message starts with this text.
            QVERIFY(std::string(e.what()).rfind("dbExpress Error: [0x0015]: Connection failed",
                                                0) == 0);
        }
        // A failed creation leaves no dialog shown.
        QCOMPARE(visibleDialog(), nullptr);
    }

    // A click sent to the host while the dialog runs must not count, although the host still
    // paints. Once the dialog has closed, the same click counts once.
    void hostWindowTakesNoInputWhileTheDialogRuns() {
        TestDatabase db("modal", kFiveItems);
        TestConfig config("modal");
        config.writeStandard(db.path());
        QPushButton host("host");
        int clicks = 0;
        connect(&host, &QPushButton::clicked, [&] { ++clicks; });
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));

        bool repainted = false;
        runDialog(config, [&](TFormPlusItem&) {
            // Through the window system's input path, where modality applies.
            QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, host.rect().center());
            repainted = host.grab().size() == host.size();  // it still paints
        });
        QCOMPARE(clicks, 0);
        QVERIFY(repainted);
        // Waits for the host to become active again before clicking it after the run.
        QTRY_COMPARE(QApplication::activeWindow(), &host);
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, host.rect().center());
        QCOMPARE(clicks, 1);
    }

    void escapeDoesNotCloseTheDialog() {
        TestDatabase db("esc", kFiveItems);
        TestConfig config("esc");
        config.writeStandard(db.path());
        bool stillRunning = false;
        runDialog(config, [&](TFormPlusItem& f) {
            QTest::keyClick(&f, Qt::Key_Escape);
            // Lets the key be handled before visibility is checked.
            QCoreApplication::processEvents();
            stillRunning = f.isVisible();
        });
        QVERIFY(stillRunning);
    }

    // The inner dialog runs entirely inside the outer dialog's step. Each reports its own current
    // item: the inner moves once from A01 to A02, the outer moves to Last (A05).
    void secondDialogOnTopOfTheFirst() {
        TestDatabase db("nested", kFiveItems);
        TestConfig config("nested");
        config.writeStandard(db.path());
        RunOutcome inner;
        RunOutcome outer = runDialog(config, [&](TFormPlusItem& first) {
            first.data().CDS_PlusItem.Last();
            inner = runDialog(config, [](TFormPlusItem& f) { f.data().CDS_PlusItem.Next(); });
            QVERIFY(first.isVisible());
        });
        QCOMPARE(QString::fromStdString(inner.id), QStringLiteral("A02"));
        QCOMPARE(QString::fromStdString(outer.id), QStringLiteral("A05"));
        QCOMPARE(outer.result, 2);
    }

    // Last: the quit leaves the application marked as quitting for this process.
    void quitEndsTheRunWithoutTheCloseStepAndLaterDialogsStillWork() {
        TestDatabase db("quit", kFiveItems);
        TestConfig config("quit");
        config.writeStandard(db.path());
        // Ends the run with a Quit event sent to the application instead of Close. showModal still
        // returns 2, but the close step never runs.
        RunOutcome quitted = runDialog(
            config, [](TFormPlusItem&) {},
            [](TFormPlusItem&) {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            });
        QCOMPARE(quitted.result, 2);
        QVERIFY(!quitted.closeStepRan);

        // A dialog run after the quit still runs its close step and reports its ID.
        RunOutcome later =
            runDialog(config, [](TFormPlusItem& f) { f.data().CDS_PlusItem.Last(); });
        QVERIFY(later.closeStepRan);
        QCOMPARE(QString::fromStdString(later.id), QStringLiteral("A05"));

        // One pass of the application's own loop clears the quit for the tests that follow.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        // The exit is queued before the loop starts, so the loop returns on its first pass.
        QCoreApplication::exec();
    }
};

// Same entry shape as the other dialog tests: the slots run in declaration order, so the quit test
// comes last.
int runDialogLifeTest(int argc, char** argv) {
    DialogLifeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogLifeTest.moc"

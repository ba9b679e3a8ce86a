// Every database call of every dialog operation fails once, in turn: the dialog runs over the
// fault driver, which passes each call to the real Firebird driver except the chosen one. After
// each failure the user has seen the driver's message in the error box (or, for a write refused
// for a lock, in the conflict box, answered by going back), the dialog still works,
// no change is lost or written twice, no transaction stays open on the server, and the close
// step records the item the cursor stands on.

#include <QtTest>
#include <chrono>
#include <optional>
#include <thread>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/ErrorGuard.h"

using plusitem::db::DataSetState;
using plusitem::db::Value;
using plusitem::dialog::TFormPlusItem;
using namespace plusitem::test;

namespace {

const char* const kKinds[] = {"connect", "prepare", "execute",  "fetch",
                              "begin",   "commit",  "rollback", "disconnect"};

enum class Operation {
    Open,
    WindowReread,
    PostEdit,
    PostInsert,
    Delete,
    Refresh,
    AccountList,
    Close,
    Undo,  // of an edit posted just before
    Redo   // of an edit posted and taken back just before
};

constexpr int kItems = 20;

// The items and accounts every run starts from.
void seed(DirectLink& link) {
    link.exec("delete from PLUS_ITEM");
    link.exec("delete from ACC_KIND");
    for (int i = 1; i <= 3; ++i) {
        link.exec("insert into ACC_KIND (ACC_NO, ACC_NAME) values (?, ?)",
                  {Value::text("41" + std::to_string(i)), Value::text("acc" + std::to_string(i))});
    }
    // More items than the grid shows; the last ones name accounts the first window does not,
    // so that the window read anew at the end looks their names up.
    for (int i = 1; i <= kItems; ++i) {
        const std::string id = (i < 10 ? "I0" : "I") + std::to_string(i);
        const int account = i > kItems - 3 ? 1 + (i - kItems + 3) % 3 : 1;
        link.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values (?, ?, ?)",
                  {Value::text(id), Value::text("item " + id),
                   Value::text("41" + std::to_string(account))});
    }
}

std::string databaseRows(DirectLink& link) {
    std::string rows;
    for (const auto& r : link.query("select ITEM_ID, ITEM_NAME from PLUS_ITEM order by ITEM_ID")) {
        rows += r[0].bytes() + "=" + (r[1].isNull() ? "" : r[1].bytes()) + ";";
    }
    return rows;
}

// What the user sees in the record set, in ITEM_ID order.
std::string recordSetRows(const TFormPlusItem& f) {
    const auto& d = f.data();
    std::vector<std::string> rows;
    for (int i = 0; i < d.CDS_PlusItem.recordCount(); ++i) {
        rows.push_back(d.CDS_PlusItemITEM_ID.textAt(i) + "=" + d.CDS_PlusItemITEM_NAME.textAt(i) +
                       ";");
    }
    std::sort(rows.begin(), rows.end());
    std::string joined;
    for (const auto& r : rows) {
        joined += r;
    }
    return joined;
}

// Transactions of the dialog's attachments on the server: writing ones, and the most reading
// ones that any one attachment holds (a connection may keep one open for its reads).
struct OpenTransactions {
    int writing = 0;
    int mostReading = 0;
    int attachments = 0;
    std::string text() const {
        return " (attachments " + std::to_string(attachments) + ", writing " +
               std::to_string(writing) + ", reading " + std::to_string(mostReading) + ")";
    }
};

// The server's own attachments (garbage collector, cache writer) keep transactions too.
const char* const kUserTransactions =
    "select count(*) from MON$TRANSACTIONS t join MON$ATTACHMENTS a on a.MON$ATTACHMENT_ID = "
    "t.MON$ATTACHMENT_ID where a.MON$SYSTEM_FLAG = 0 and t.MON$ATTACHMENT_ID <> CURRENT_CONNECTION";

OpenTransactions openTransactions(DirectLink& monitor) {
    OpenTransactions open;
    open.writing = static_cast<int>(
        monitor.query(std::string(kUserTransactions) + " and t.MON$READ_ONLY = 0")[0][0]
            .integerValue()
            .raw);
    const auto reading = monitor.query(std::string(kUserTransactions) +
                                       " and t.MON$READ_ONLY = 1 group by t.MON$ATTACHMENT_ID");
    for (const auto& r : reading) {
        open.mostReading = std::max(open.mostReading, static_cast<int>(r[0].integerValue().raw));
    }
    open.attachments = static_cast<int>(
        monitor
            .query("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                   "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0")[0][0]
            .integerValue()
            .raw);
    return open;
}

// Runs the operation's work on the running dialog (everything the user does before it, such as
// moving to a row, has been done by prepare).
void prepare(Operation op, TFormPlusItem& f) {
    auto& cds = f.data().CDS_PlusItem;
    if (op == Operation::Delete || op == Operation::PostEdit) {
        cds.Next();
        cds.Next();
    }
}

void perform(Operation op, TFormPlusItem& f) {
    auto& d = f.data();
    switch (op) {
        case Operation::WindowReread:
            d.CDS_PlusItem.Last();
            break;
        case Operation::PostEdit:
            d.CDS_PlusItem.Edit();
            d.CDS_PlusItemITEM_NAME.setAsString("changed");
            d.CDS_PlusItem.Post();
            break;
        case Operation::PostInsert:
            d.CDS_PlusItem.Insert();
            d.CDS_PlusItemITEM_ID.setAsString("N01");
            d.CDS_PlusItemITEM_NAME.setAsString("new");
            d.CDS_PlusItem.Post();
            break;
        case Operation::Delete:
            d.CDS_PlusItem.Delete();
            break;
        case Operation::Refresh:
            d.CDS_PlusItem.Refresh();
            break;
        case Operation::AccountList:
            d.wwDBLookupCombo1BeforeDropDown();
            break;
        case Operation::Undo:
        case Operation::Redo:
            f.wwDBGrid1Undo(op == Operation::Redo);
            break;
        default:
            break;
    }
}

// Whether the record set shows the operation's change as done.
bool changeShown(Operation op, const TFormPlusItem& f) {
    const auto& d = f.data();
    std::optional<int> target;
    for (int i = 0; i < d.CDS_PlusItem.recordCount(); ++i) {
        if (d.CDS_PlusItemITEM_ID.textAt(i) == (op == Operation::PostInsert ? "N01" : "I03")) {
            target = i;
        }
    }
    switch (op) {
        case Operation::PostEdit:
            return target && d.CDS_PlusItemITEM_NAME.textAt(*target) == "changed";
        case Operation::PostInsert:
            return target.has_value();
        case Operation::Delete:
            return !target;
        default:
            return true;
    }
}

// What the user does after the error box: finishes the input the failure interrupted, or does
// the change again when it did not happen, and has every pending change written.
void retry(Operation op, TFormPlusItem& f) {
    auto& d = f.data();
    auto& cds = d.CDS_PlusItem;
    if (cds.state() == DataSetState::Edit || cds.state() == DataSetState::Insert) {
        if (op == Operation::PostEdit) {
            d.CDS_PlusItemITEM_NAME.setAsString("changed");
        } else if (op == Operation::PostInsert) {
            d.CDS_PlusItemITEM_ID.setAsString("N01");
            d.CDS_PlusItemITEM_NAME.setAsString("new");
        }
        cds.Post();
    }
    if (!changeShown(op, f)) {
        if (op != Operation::PostInsert) {
            cds.First();
            while (!cds.eof() && d.CDS_PlusItemITEM_ID.asString() != "I03") {
                cds.Next();
            }
        }
        perform(op, f);
    }
    cds.ApplyUpdates(0);
}

// The items in the database once the operation has been done exactly once.
std::string expectedRows(Operation op, std::string before) {
    const std::string row = "I03=item I03;";
    switch (op) {
        case Operation::PostEdit:
            return before.replace(before.find(row), row.size(), "I03=changed;");
        case Operation::PostInsert:
            return before + "N01=new;";
        case Operation::Delete:
            return before.erase(before.find(row), row.size());
        case Operation::Refresh:
            return "I00=other;" + before;
        case Operation::Redo:
            return expectedRows(Operation::PostEdit, before);
        default:
            return before;
    }
}

}  // namespace

class FaultInjectionTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (serverSettings().host.empty()) {
            QSKIP("PLUSITEM_FB_SERVER is not set: no Firebird server for this run");
        }
        db_ = std::make_unique<ServerDatabase>("faults");
        config_ = std::make_unique<TestConfig>("faults");
        const ServerSettings s = serverSettings();
        config_->writeStandard(db_->connectString(), "", s.user, s.password);
        FaultInjection::useIn(*config_);
        monitor_ = std::make_unique<DirectLink>(db_->connectString(), s.user, s.password);
    }

    void cleanupTestCase() {
        monitor_.reset();
        config_.reset();
        db_.reset();
    }

    void everyCallOfTheOperationFailsInTurn_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("open with its first window") << int(Operation::Open);
        QTest::newRow("window re-read with its look-ups") << int(Operation::WindowReread);
        QTest::newRow("post of an edit") << int(Operation::PostEdit);
        QTest::newRow("post of a new item") << int(Operation::PostInsert);
        QTest::newRow("delete") << int(Operation::Delete);
        QTest::newRow("refresh") << int(Operation::Refresh);
        QTest::newRow("opening the account list") << int(Operation::AccountList);
        QTest::newRow("close") << int(Operation::Close);
    }

    void everyCallOfTheOperationFailsInTurn() {
        QFETCH(int, operation);
        const auto op = static_cast<Operation>(operation);
        int runs = 0;
        for (const char* kind : kKinds) {
            const int calls = run(op, kind, 0);  // counts the calls the operation makes
            for (int nth = 1; nth <= calls; ++nth) {
                run(op, kind, nth);
                ++runs;
                if (QTest::currentTestFailed()) {
                    qWarning("operation failed at call %d of kind %s", nth, kind);
                    return;
                }
            }
        }
        QVERIFY2(runs > 0, "the operation made no database call");
        qInfo("%d runs, each with one call failing", runs);
    }

    // An operation that must first wait for work in the background (a check for other tills'
    // changes held at its first row, or the check's connect again after the link was lost, held
    // once made) waits like any of its own calls: the busy period starts, and the waiting box
    // counts once it has waited a second. The work then ends and the operation does its own: the
    // record set and the database as the operation leaves them, no message. Closing meanwhile
    // ends the work first and closes as usual.
    void anOperationWaitingForABackgroundReadingShowsTheWait_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("reconnect");
        const std::pair<const char*, Operation> ops[] = {
            {"window re-read with its look-ups", Operation::WindowReread},
            {"post of an edit", Operation::PostEdit},
            {"post of a new item", Operation::PostInsert},
            {"delete", Operation::Delete},
            {"refresh", Operation::Refresh},
            {"opening the account list", Operation::AccountList},
            {"undo", Operation::Undo},
            {"redo", Operation::Redo},
            {"close", Operation::Close}};
        for (const bool reconnect : {false, true}) {
            for (const auto& [name, op] : ops) {
                QTest::addRow("%s, %s", name, reconnect ? "connecting again" : "reading")
                    << int(op) << reconnect;
            }
        }
    }
    void anOperationWaitingForABackgroundReadingShowsTheWait() {
        QFETCH(int, operation);
        QFETCH(bool, reconnect);
        const auto op = static_cast<Operation>(operation);
        seed(*monitor_);
        const std::string before = databaseRows(*monitor_);
        faults_.reset();
        BoxCatcher boxes;
        std::unique_ptr<TFormPlusItem> form = TFormPlusItem::create(config_->locator());
        TFormPlusItem* f = form.get();
        bool done = false;
        std::string shown;
        std::optional<std::thread> releaser;
        plusitem::test::whenNotWaiting(f, f->databaseWait(), [&, f] {
            auto& live = f->data().liveView();
            while (live.reading()) {
                QTest::qWait(5);
            }
            if (op == Operation::Undo || op == Operation::Redo) {
                prepare(Operation::PostEdit, *f);
                perform(Operation::PostEdit, *f);
                if (op == Operation::Redo) {
                    f->wwDBGrid1Undo(false);
                }
            } else {
                prepare(op, *f);
            }
            if (op == Operation::Refresh) {
                monitor_->exec(
                    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('I00', 'other')");
            }
            if (reconnect) {
                // A check of the live view's meets a lost link (no message: the user did nothing);
                // the next one connects again in the background.
                faults_.arm("fetch", 1);
                live.markDue();
                live.checkIfDue();
                while (live.reading()) {
                    QTest::qWait(5);
                    live.checkIfDue();
                }
                faults_.disarm();
                QVERIFY(f->data().SQLConnection1.lost());
                faults_.hold("connect", 1);
            } else {
                faults_.hold("fetch", 1);
                live.markDue();
            }
            live.checkIfDue();
            faults_.awaitHeld();
            // Let go once the user has looked at the wait for a while: 1.5 s from now.
            releaser.emplace([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                faults_.release();
            });
            if (op != Operation::Close) {
                done = plusitem::ui::guarded([&] { perform(op, *f); });
                shown = recordSetRows(*f);
            }
            f->Close();
        });
        {
            const DropUnsavedOnClose dropUnsaved;
            form->showModal();
        }
        form.reset();  // a reading still held ends first
        if (releaser) {
            releaser->join();
        }
        QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join(" | ")));
        if (op == Operation::Close) {
            return;
        }
        QVERIFY2(boxes.waitedSeconds >= 1, "the waiting box never came");
        QVERIFY(done);
        QCOMPARE(QString::fromStdString(databaseRows(*monitor_)),
                 QString::fromStdString(expectedRows(op, before)));
        if (op != Operation::AccountList && op != Operation::WindowReread) {
            QCOMPARE(QString::fromStdString(shown),
                     QString::fromStdString(databaseRows(*monitor_)));
        }
    }

  private:
    // One run of the operation on a fresh dialog with the nth call of kind failing (0: none).
    // Returns how many calls of kind the operation made.
    int run(Operation op, const std::string& kind, int nth) {
        const std::string where = kind + " #" + std::to_string(nth) + ": ";
        seed(*monitor_);
        const std::string before = databaseRows(*monitor_);
        faults_.reset();
        BoxCatcher boxes;

        if (op == Operation::Open) {
            faults_.arm(kind, nth);
            std::unique_ptr<TFormPlusItem> form;
            const bool created =
                plusitem::ui::guarded([&] { form = TFormPlusItem::create(config_->locator()); });
            const int calls = faults_.calls(kind);
            form.reset();
            if (nth > 0) {
                check(!created, where + "the dialog was created all the same");
                checkOneBox(boxes, where);
                const OpenTransactions open = openTransactions(*monitor_);
                check(
                    open.attachments == 0 && open.writing == 0 && open.mostReading == 0,
                    where + "the failed creation left something open on the server" + open.text());
                check(databaseRows(*monitor_) == before, where + "the failed creation wrote");
                // The next dialog opens as usual.
                faults_.disarm();
                plusitem::ui::guarded([&] { form = TFormPlusItem::create(config_->locator()); });
                check(form != nullptr && form->data().CDS_PlusItem.recordCount() == kItems,
                      where + "no dialog could be opened after the failure");
            }
            return calls;
        }

        std::unique_ptr<TFormPlusItem> form = TFormPlusItem::create(config_->locator());
        std::string recorded = "(none)";
        std::string current;
        form->setLastItemIdSink([&](const std::string& id) { recorded = id; });
        int calls = 0;
        int base = 0;
        TFormPlusItem* f = form.get();
        plusitem::test::whenNotWaiting(f, f->databaseWait(), [&, f] {
            auto& cds = f->data().CDS_PlusItem;
            prepare(op, *f);
            if (op == Operation::Refresh) {
                monitor_->exec(
                    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('I00', 'other')");
            }
            // The window's activation starts a check for other tills' changes, which reads in
            // the background: its calls are not the operation's, and none starts while the
            // operation runs.
            while (f->data().liveView().reading()) {
                QTest::qWait(5);
            }
            base = faults_.calls(kind);
            if (op != Operation::Close) {
                faults_.arm(kind, nth);
                plusitem::ui::guarded([&] { perform(op, *f); });
                calls = faults_.calls(kind) - base;
                faults_.disarm();
                if (nth > 0) {
                    checkOneBox(boxes, where);
                    const OpenTransactions open = openTransactions(*monitor_);
                    check(open.writing == 0 && open.mostReading <= 1,
                          where + "a transaction stayed open after the failure" + open.text());
                }
                // Still usable: the user finishes or repeats the change and it is written; the
                // record set then shows exactly what the database holds, before and after a
                // refresh, and the database holds the change exactly once.
                const bool recovered = plusitem::ui::guarded([&] { retry(op, *f); });
                check(recovered, where + "the dialog could not write its change afterwards: " +
                                     boxes.all().join(" | ").toStdString());
                if (op != Operation::Refresh) {
                    check(recordSetRows(*f) == databaseRows(*monitor_),
                          where + "the record set and the database differ: " + recordSetRows(*f) +
                              " against " + databaseRows(*monitor_));
                }
                check(plusitem::ui::guarded([&] { cds.Refresh(); }) &&
                          recordSetRows(*f) == databaseRows(*monitor_),
                      where + "refreshing after the failure did not work");
                check(databaseRows(*monitor_) == expectedRows(op, before),
                      where + "the database holds " + databaseRows(*monitor_) + ", not " +
                          expectedRows(op, before));
                if (op == Operation::AccountList) {
                    check(plusitem::ui::guarded(
                              [&] { f->data().wwDBLookupCombo1BeforeDropDown(); }) &&
                              f->data().CDS_ACCKIND.recordCount() == 3,
                          where + "the account list did not open after the failure");
                }
            } else {
                faults_.arm(kind, nth);
            }
            current = f->data().CDS_PlusItemITEM_ID.asString();
            f->Close();
        });
        {
            const DropUnsavedOnClose dropUnsaved;
            form->showModal();
        }
        form.reset();
        if (op == Operation::Close) {
            calls = faults_.calls(kind) - base;
            if (nth > 0) {
                check(faults_.fired() == 1, where + "the failure was not injected");
            }
        }
        check(recorded == current,
              where + "the close step recorded '" + recorded + "', not '" + current + "'");
        const OpenTransactions open = openTransactions(*monitor_);
        check(open.attachments == 0 && open.writing == 0 && open.mostReading == 0,
              where + "the closed dialog left something open on the server" + open.text());
        return calls;
    }

    void checkOneBox(const BoxCatcher& boxes, const std::string& where) {
        check(faults_.fired() == 1, where + "the failure was not injected");
        const QString message = QString::fromStdString(faults_.message()).split("\r\n").first();
        check(boxes.all().size() == 1 && boxes.all().first().contains(message),
              where + "expected one error box with \"" + message.toStdString() +
                  "\", got: " + boxes.all().join(" | ").toStdString());
    }

    // Records a failure without leaving the walk's lambdas; the walk stops after the run.
    void check(bool ok, const std::string& what) {
        if (!ok && !QTest::currentTestFailed()) {
            QTest::qFail(what.c_str(), __FILE__, __LINE__);
        }
    }

    std::unique_ptr<ServerDatabase> db_;
    std::unique_ptr<TestConfig> config_;
    std::unique_ptr<DirectLink> monitor_;
    FaultInjection faults_;
};

int runFaultInjectionTest(int argc, char** argv) {
    FaultInjectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FaultInjectionTest.moc"

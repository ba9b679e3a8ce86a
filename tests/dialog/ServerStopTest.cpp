// The Firebird server dies while the dialog's post waits on a row that another user holds: the
// user sees the driver's message in the error box, nothing hangs or crashes, the dialog closes as
// always and records its item, nothing of the write is in the database once the server is back,
// and the next dialog works. The test ends the server recorded by the test command (by its process
// id) and starts it again with the same script, so ctest runs it alone.

#include <signal.h>

#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "DialogTestSupport.h"
#include "PlugInHost.h"
#include "TestSupport.h"
#include "X11Client.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/NavigatorBar.h"
#include "plusitem/ui/NavigatorBarButton.h"

using plusitem::dialog::TFormPlusItem;
using plusitem::ui::NavigatorButton;
using namespace plusitem::test;
using Clock = std::chrono::steady_clock;

namespace {

std::string pidFile() {
    const char* file = std::getenv("PLUSITEM_FB_SERVER_PIDFILE");
    return file != nullptr ? file : "";
}

// Alive and not merely waiting to be reaped: the server is started in the background of a script
// that has ended, and nobody may reap it once it dies.
bool alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    std::string state;
    if (!(stat >> field) || !(stat >> field)) {
        return false;
    }
    // The program's name is in parentheses and may hold blanks: the state follows the last ')'.
    while (field.back() != ')' && stat >> field) {
    }
    stat >> state;
    return !state.empty() && state != "Z" && state != "X";
}

// Starts the test server again (the script does nothing when it runs), whatever the test did.
struct ServerRestart {
    ~ServerRestart() { start(); }
    static bool start() {
        const std::string command =
            std::string("bash '") + PLUSITEM_FB_SERVER_SCRIPT + "' start '" + pidFile() + "'";
        return std::system(command.c_str()) == 0;
    }
};

// Ends the server once the dialog's write waits on the lock: when the server's monitoring shows
// an active statement of an attachment other than the watcher's and the holder's.
class ServerKiller {
  public:
    ServerKiller(const std::string& database, int holder)
        : thread_([this, database, holder] { run(database, holder); }) {}
    ~ServerKiller() { join(); }
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    std::atomic<bool> killed{false};
    std::atomic<bool> sawWait{false};
    std::string failure;

  private:
    void run(const std::string& database, int holder) {
        try {
            const ServerSettings s = serverSettings();
            const std::string waiting =
                "select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                "MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$ATTACHMENT_ID <> " +
                std::to_string(holder);
            const auto until = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < until) {
                // A connection of its own each time: the server keeps one picture of its
                // monitoring tables for a whole transaction, and a read's transaction lasts.
                DirectLink monitor(database, s.user, s.password);
                if (monitor.query(waiting).at(0).at(0).integerValue().raw > 0) {
                    sawWait = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Well inside the wait, not at its first instant.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int pid = serverPid();
            if (pid <= 0 || ::kill(pid, SIGKILL) != 0) {
                failure = "the server's process id cannot be ended";
                return;
            }
            for (int i = 0; i < 100 && alive(pid); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            killed = !alive(pid);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    std::thread thread_;
};

// Keeps the dialog's windows needing paint and counts the paint events they get.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(int& paints) : paints_(paints) {
        qApp->installEventFilter(this);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible()) {
                    w->update();
                }
            }
        });
        timer_.start(100);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++paints_;
        }
        return false;
    }

  private:
    int& paints_;
    QTimer timer_;
};

std::string rows(const std::string& database) {
    const ServerSettings s = serverSettings();
    DirectLink link(database, s.user, s.password);
    std::string out;
    for (const auto& r :
         link.query("select ITEM_ID, ITEM_NAME, ITEM_REMARK from PLUS_ITEM order by 1")) {
        out += (out.empty() ? "" : "; ") + r[0].bytes() + " " + r[1].bytes() + " " +
               (r[2].isNull() ? "-" : r[2].bytes());
    }
    return out;
}

// What ShowDlg does, over the test's configuration: create, run with step inside, close, destroy.
struct DialogRun {
    bool created = false;
    int result = -1;
    std::string lastItemId = "(no close step)";
};

DialogRun runLikeShowDlg(const TestConfig& config,
                         const std::function<void(TFormPlusItem&)>& step) {
    DialogRun run;
    std::unique_ptr<TFormPlusItem> form;
    if (!plusitem::ui::guarded([&] { form = TFormPlusItem::create(config.locator()); })) {
        return run;
    }
    run.created = true;
    form->setLastItemIdSink([&](const std::string& id) { run.lastItemId = id; });
    TFormPlusItem* f = form.get();
    plusitem::test::whenNotWaiting(f, f->databaseWait(), [f, step] {
        step(*f);
        f->Close();
    });
    const plusitem::test::DropUnsavedOnClose dropUnsaved;  // the change left pending
    plusitem::ui::guarded([&] { run.result = form->showModal(); });
    plusitem::ui::guarded([&] { form.reset(); });
    return run;
}

}  // namespace

class ServerStopTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (serverSettings().host.empty() || pidFile().empty()) {
            QSKIP(
                "needs the test command's Firebird server: set PLUSITEM_FB_SERVER and "
                "PLUSITEM_FB_SERVER_PIDFILE");
        }
        if (!alive(serverPid())) {
            QSKIP("the Firebird server on 127.0.0.1 was not started by the test command");
        }
    }

    // The server freezes (its process stopped, the connection left open) while a post runs:
    // with Request Timeout=3 the post is broken off after the bound instead of waiting for
    // ever, the user is told so, and the change stays pending as typed.
    void serverFreezesWhileThePostRuns() {
        ServerDatabase db("srvfreeze");
        const ServerSettings s = serverSettings();
        TestConfig config("srvfreeze");
        config.writeStandard(db.connectString(), "Request Timeout=3\n", s.user, s.password);
        {
            DirectLink setup(db.connectString(), s.user, s.password);
            setup.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')");
        }
        BoxCatcher boxes;
        double postSeconds = -1;
        int pendingAfterPost = -1;
        std::string remarkAfterPost;
        const DialogRun run = runLikeShowDlg(config, [&](TFormPlusItem& f) {
            auto& d = f.data();
            d.CDS_PlusItem.First();
            d.CDS_PlusItem.Edit();
            d.CDS_PlusItemITEM_REMARK.setAsString("mine");
            {
                const FrozenServer frozen(serverPid());
                const auto start = Clock::now();
                f.bsSkinDBNavigator1->button(NavigatorButton::Post)->click();
                postSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            }
            remarkAfterPost = d.CDS_PlusItemITEM_REMARK.asString();
            pendingAfterPost = d.CDS_PlusItem.changeCount();
        });
        qInfo("post returned after %.3f s; boxes: %s", postSeconds,
              qPrintable(boxes.errors.join(" | ")));
        QVERIFY(run.created);
        QVERIFY2(postSeconds >= 3 && postSeconds < 3 + 3 + 1,
                 qPrintable(QString::number(postSeconds)));
        QVERIFY(!boxes.errors.isEmpty());
        // The error box ends every message with its full stop, as for any other.
        QCOMPARE(boxes.errors.first(),
                 QStringLiteral("資料庫在 3 秒內沒有回應，已中斷連線。尚未存檔的修改仍保留。"));
        QCOMPARE(QString::fromStdString(remarkAfterPost), QStringLiteral("mine"));
        QCOMPARE(pendingAfterPost, 1);
        QCOMPARE(visibleDialog(), nullptr);
        QCOMPARE(QString::fromStdString(rows(db.connectString())), QStringLiteral("B bee -"));
    }

    void everyOperationEndsAtTheBound_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("bound");          // Request Timeout
        QTest::addColumn<int>("breakOffAfter");  // the waiting box's count at which to break off
        QTest::newRow("open") << "open" << 3 << -1;
        QTest::newRow("window re-read") << "last" << 3 << -1;
        QTest::newRow("post") << "post" << 3 << -1;
        QTest::newRow("delete") << "delete" << 3 << -1;
        QTest::newRow("refresh") << "refresh" << 3 << -1;
        QTest::newRow("account list") << "account list" << 3 << -1;
        QTest::newRow("post broken off") << "post" << 30 << 1;
    }

    // The server freezes while the dialog works: every operation ends at the bound (or at once
    // when the user breaks it off) with the error box, the dialog goes on painting, the waiting
    // box counts from the first second, and once the server goes on the next post connects again
    // and writes once: the change still pending and a new item, each exactly once.
    void everyOperationEndsAtTheBound() {
        QFETCH(QString, operation);
        QFETCH(int, bound);
        QFETCH(int, breakOffAfter);
        ServerDatabase db("srvbound");
        const ServerSettings s = serverSettings();
        TestConfig config("srvbound");
        config.writeStandard(db.connectString(), "Request Timeout=" + std::to_string(bound) + "\n",
                             s.user, s.password);
        {
            // More items than the grid shows, each with an account of its own: the window read
            // at the end looks up names it has not seen.
            DirectLink setup(db.connectString(), s.user, s.password);
            for (int i = 10; i < 40; ++i) {
                const std::string n = std::to_string(i);
                setup.exec("insert into ACC_KIND (ACC_NO, ACC_NAME) values ('" + n + "', 'a')");
                setup.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('" + n +
                           "', 'n', '" + n + "')");
            }
        }
        BoxCatcher boxes;
        boxes.breakOffAfter = breakOffAfter;
        // Something to repaint all the time, and the paint events the dialog's windows get.
        int paints = 0;
        PaintCounter counter(paints);
        double seconds = -1;
        int paintsDuring = 0;
        auto frozenRun = [&](const std::function<void()>& work) {
            const FrozenServer frozen(serverPid());
            const int before = paints;
            const auto start = Clock::now();
            plusitem::ui::guarded(work);
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            paintsDuring = paints - before;
        };
        DialogRun run;
        if (operation == "open") {
            frozenRun([&] { run = runLikeShowDlg(config, [](TFormPlusItem&) {}); });
            QVERIFY(!run.created);
            run = runLikeShowDlg(config, [](TFormPlusItem&) {});  // the server goes on
            QVERIFY(run.created);
        } else {
            run = runLikeShowDlg(config, [&](TFormPlusItem& f) {
                auto& d = f.data();
                if (operation == "post") {
                    d.CDS_PlusItem.First();
                    d.CDS_PlusItem.Edit();
                    d.CDS_PlusItemITEM_REMARK.setAsString("mine");
                }
                frozenRun([&] {
                    if (operation == "post") {
                        d.CDS_PlusItem.Post();
                    } else if (operation == "delete") {
                        d.CDS_PlusItem.Delete();
                    } else if (operation == "refresh") {
                        d.CDS_PlusItem.Refresh();
                    } else if (operation == "account list") {
                        d.wwDBLookupCombo1BeforeDropDown();
                    } else {
                        d.CDS_PlusItem.Last();
                    }
                });
                // The server goes on; the next post connects again.
                d.CDS_PlusItem.Append();
                d.CDS_PlusItemITEM_ID.setAsString("Z");
                d.CDS_PlusItemITEM_NAME.setAsString("zed");
                plusitem::ui::guarded([&] { d.CDS_PlusItem.Post(); });
            });
            QVERIFY(run.created);
        }
        qInfo("%s ended after %.3f s, %d paints meanwhile, box counted to %d; boxes: %s",
              qPrintable(operation), seconds, paintsDuring, boxes.waitedSeconds,
              qPrintable(boxes.errors.join(" | ")));
        QVERIFY(!boxes.errors.isEmpty());
        if (breakOffAfter >= 0) {
            QCOMPARE(boxes.errors.first(),
                     QStringLiteral("已中斷與資料庫的連線。尚未存檔的修改仍保留。"));
            QVERIFY2(seconds < breakOffAfter + 1 + 3, qPrintable(QString::number(seconds)));
        } else {
            QCOMPARE(boxes.errors.first(),
                     QStringLiteral("資料庫在 %1 秒內沒有回應，已中斷連線。尚未存檔的修改仍保留。")
                         .arg(bound));
            QVERIFY2(seconds >= bound && seconds < bound + 3 + 1,
                     qPrintable(QString::number(seconds)));
        }
        QCOMPARE(boxes.errors.size(), 1);
        QVERIFY(boxes.waitedSeconds >= 1);
        QVERIFY2(paintsDuring > 5, qPrintable(QString::number(paintsDuring)));
        if (operation == "open") {
            return;
        }
        const ServerSettings settings = serverSettings();
        DirectLink other(db.connectString(), settings.user, settings.password);
        QCOMPARE(other.query("select count(*) from PLUS_ITEM where ITEM_ID = 'Z'")
                     .at(0)
                     .at(0)
                     .integerValue()
                     .raw,
                 std::int64_t(1));
        if (operation == "post") {
            const auto remark =
                other.query("select ITEM_REMARK from PLUS_ITEM where ITEM_ID = '10'");
            QCOMPARE(QString::fromStdString(remark.at(0).at(0).bytes()), QStringLiteral("mine"));
        }
        QCOMPARE(other.query("select count(*) from PLUS_ITEM").at(0).at(0).integerValue().raw,
                 std::int64_t(operation == "delete" ? 30 : 31));
    }

    void closingNeverWaitsForTheDatabase_data() {
        QTest::addColumn<bool>("afterAFailure");
        QTest::newRow("idle") << false;
        QTest::newRow("after a broken-off post") << true;
    }

    // The server freezes: closing the dialog asks it nothing after a lost link, and waits at most
    // the detach's own short bound (2 s, and 2 s more to let the link go) when the link was idle.
    void closingNeverWaitsForTheDatabase() {
        QFETCH(bool, afterAFailure);
        ServerDatabase db("srvclose");
        const ServerSettings s = serverSettings();
        TestConfig config("srvclose");
        config.writeStandard(db.connectString(), "Request Timeout=3\n", s.user, s.password);
        {
            DirectLink setup(db.connectString(), s.user, s.password);
            setup.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')");
        }
        BoxCatcher boxes;
        std::optional<FrozenServer> frozen;
        Clock::time_point closing;
        const DialogRun run = runLikeShowDlg(config, [&](TFormPlusItem& f) {
            frozen.emplace(serverPid());
            if (afterAFailure) {
                auto& d = f.data();
                d.CDS_PlusItem.First();
                d.CDS_PlusItem.Edit();
                d.CDS_PlusItemITEM_REMARK.setAsString("mine");
                plusitem::ui::guarded([&] { d.CDS_PlusItem.Post(); });
            }
            closing = Clock::now();
        });
        const double seconds = std::chrono::duration<double>(Clock::now() - closing).count();
        frozen.reset();
        qInfo("closed and destroyed in %.3f s", seconds);
        QVERIFY(run.created);
        QCOMPARE(run.lastItemId, std::string("B"));
        QVERIFY2(seconds < (afterAFailure ? 1.0 : 2 + 2 + 0.5),
                 qPrintable(QString::number(seconds)));
    }

    void closeRequestDuringAWaitBreaksItOff_data() {
        QTest::addColumn<bool>("whileTheBoxShows");
        QTest::newRow("in the first second") << false;
        QTest::newRow("while the waiting box shows") << true;
    }
    // The window system's close request (WM_DELETE_WINDOW, as a caption bar, a taskbar or Alt+F4
    // sends it) while a post waits on a frozen server: the wait ends at once with the break-off's
    // message, and the dialog stays open and usable with the change still pending.
    void closeRequestDuringAWaitBreaksItOff() {
        QFETCH(bool, whileTheBoxShows);
        ServerDatabase db("srvclosewait");
        const ServerSettings s = serverSettings();
        TestConfig config("srvclosewait");
        config.writeStandard(db.connectString(), "Request Timeout=30\n", s.user, s.password);
        DirectLink(db.connectString(), s.user, s.password)
            .exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')");
        BoxCatcher boxes;
        double seconds = -1;
        bool shownAfter = false;
        bool sent = false;
        int pendingAfter = -1;
        const DialogRun run = runLikeShowDlg(config, [&](TFormPlusItem& f) {
            auto& d = f.data();
            d.CDS_PlusItem.First();
            d.CDS_PlusItem.Edit();
            d.CDS_PlusItemITEM_REMARK.setAsString("mine");
            X11Client x11;
            const auto window = static_cast<xcb_window_t>(f.winId());
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                const bool due = whileTheBoxShows ? f.databaseWait().shownBox() != nullptr
                                                  : f.databaseWait().waiting();
                if (due && !sent) {
                    x11.sendDeleteWindow(window);
                    sent = true;
                }
            });
            closer.start(20);
            {
                const FrozenServer frozen(serverPid());
                const auto start = Clock::now();
                f.bsSkinDBNavigator1->button(NavigatorButton::Post)->click();
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            }
            closer.stop();
            QTest::qWait(200);
            shownAfter = f.isVisible();
            pendingAfter = d.CDS_PlusItem.changeCount();
        });
        qInfo("post returned after %.3f s; boxes: %s", seconds,
              qPrintable(boxes.errors.join(" | ")));
        QVERIFY(run.created);
        QVERIFY(sent);
        QVERIFY2(seconds < (whileTheBoxShows ? 1 : 0) + 3, qPrintable(QString::number(seconds)));
        QCOMPARE(boxes.errors.value(0),
                 QStringLiteral("已中斷與資料庫的連線。尚未存檔的修改仍保留。"));
        QVERIFY(shownAfter);
        QCOMPARE(pendingAfter, 1);
    }

    // The server ends and starts again while the dialog stands open and nobody touches it: the
    // alert's link ends with the server, the dialog finds its link gone and connects again by
    // itself once the server is back, and what another till commits then shows with no key
    // pressed (before, nothing listened any more until the user's next operation).
    void othersCommitsShowAfterAServerRestart() {
        ServerDatabase db("srvrestartlive");
        const ServerSettings s = serverSettings();
        TestConfig config("srvrestartlive");
        ServerRestart restart;  // before the database goes, which needs the server
        config.writeStandard(db.connectString(), "Request Timeout=5\n", s.user, s.password);
        DirectLink(db.connectString(), s.user, s.password)
            .exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')");
        BoxCatcher boxes;
        bool restarted = false;
        std::string shown;
        const DialogRun run = runLikeShowDlg(config, [&](TFormPlusItem& f) {
            auto& live = f.data().liveView();
            QTRY_VERIFY(!live.reading() && !live.due());
            const int pid = serverPid();
            if (pid <= 0 || ::kill(pid, SIGKILL) != 0) {
                return;
            }
            for (int i = 0; i < 100 && alive(pid); ++i) {
                QTest::qWait(50);
            }
            QTest::qWait(500);  // the dialog meets the server away
            restarted = ServerRestart::start();
            if (!restarted) {
                return;
            }
            DirectLink(db.connectString(), s.user, s.password)
                .exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
            const auto& d = f.data();
            QTRY_VERIFY_WITH_TIMEOUT(d.CDS_PlusItemITEM_NAME.textAt(0) == "theirs", 10000);
            shown = d.CDS_PlusItemITEM_NAME.textAt(0);
        });
        QVERIFY(run.created);
        QVERIFY2(restarted, "the server did not start again");
        QCOMPARE(QString::fromStdString(shown), QStringLiteral("theirs"));
        QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join(" | ")));
    }

    // "中斷" on the waiting box while the dialog opens over a frozen server ends the opening at
    // once, with no bound on the connect (Request Timeout=0): the client cannot cancel an attach,
    // so the attempt is let go. The dialog is not made (ShowDlg returns 0) after the break-off's
    // message, and nothing waits for the server any more.
    void breakingOffTheOpeningEndsItAtOnce() {
        ServerDatabase db("srvopenbreak");
        const ServerSettings s = serverSettings();
        TestConfig config("srvopenbreak");
        // Without the let-go only the connect's own bound would end it.
        config.writeStandard(db.connectString(), "Request Timeout=0\nConnection Timeout=10\n",
                             s.user, s.password);
        BoxCatcher boxes;
        boxes.breakOffAfter = 1;
        DialogRun run;
        double seconds = -1;
        {
            const FrozenServer frozen(serverPid());
            const auto start = Clock::now();
            run = runLikeShowDlg(config, [](TFormPlusItem&) {});
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        qInfo("the opening ended after %.3f s; boxes: %s", seconds,
              qPrintable(boxes.errors.join(" | ")));
        QVERIFY(!run.created);
        QVERIFY2(boxes.waitedSeconds >= 1, "the waiting box never came");
        QVERIFY2(seconds < 1 + 3, qPrintable(QString::number(seconds)));
        QCOMPARE(boxes.errors.size(), 1);
        QVERIFY2(boxes.errors.value(0).startsWith(QStringLiteral("已中斷與資料庫的連線。")),
                 qPrintable(boxes.errors.value(0)));
    }

    void serverDiesWhileThePostWaitsOnALock() {
        ServerDatabase db("srvstop");
        const ServerSettings s = serverSettings();
        TestConfig config("srvstop");
        ServerRestart restart;  // before the database goes, which needs the server
        config.writeStandard(db.connectString(), "", s.user, s.password);
        // A wait far longer than the test needs: the server dies inside it.
        config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=" + db.connectString() +
                                "\nUser_Name=" + s.user + "\nPassword=" + s.password +
                                "\nServerCharSet=BIG_5\nSQLDialect=3\nWaitOnLocks=True\n"
                                "Lock Timeout=60\n");
        {
            DirectLink setup(db.connectString(), s.user, s.password);
            setup.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')");
            setup.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('D', 'dee')");
        }
        auto other = std::make_unique<DirectLink>(db.connectString(), s.user, s.password);
        const int holder = static_cast<int>(
            other->query("select CURRENT_CONNECTION from RDB$DATABASE")[0][0].integerValue().raw);
        other->hold("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");

        BoxCatcher boxes;
        std::unique_ptr<ServerKiller> killer;
        double postSeconds = -1;
        int pendingAfterPost = -1;
        std::optional<plusitem::db::DataSetState> stateAfterPost;
        std::string remarkAfterPost;
        const DialogRun run = runLikeShowDlg(config, [&](TFormPlusItem& f) {
            auto& d = f.data();
            d.CDS_PlusItem.First();
            d.CDS_PlusItem.Edit();
            d.CDS_PlusItemITEM_REMARK.setAsString("mine");
            killer = std::make_unique<ServerKiller>(db.connectString(), holder);
            const auto start = Clock::now();
            f.bsSkinDBNavigator1->button(NavigatorButton::Post)->click();
            postSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            killer->join();
            stateAfterPost = d.CDS_PlusItem.state();
            remarkAfterPost = d.CDS_PlusItemITEM_REMARK.asString();
            pendingAfterPost = d.CDS_PlusItem.changeCount();
        });
        QVERIFY(killer != nullptr);
        killer->join();
        qInfo("post returned after %.3f s; state %d, pending %d; boxes: %s", postSeconds,
              stateAfterPost ? static_cast<int>(*stateAfterPost) : -1, pendingAfterPost,
              qPrintable(boxes.errors.join(" | ")));
        QVERIFY2(killer->failure.empty(), killer->failure.c_str());
        QVERIFY2(killer->sawWait, "the post never waited on the lock");
        QVERIFY2(killer->killed, "the server did not end");
        // Ended by the server's death, long before the lock timeout.
        QVERIFY2(postSeconds >= 0 && postSeconds < 30, qPrintable(QString::number(postSeconds)));

        // The user was told, with the driver's message, in the error box, not in the box for a
        // row another user holds.
        QVERIFY2(boxes.conflicts.isEmpty(), qPrintable(boxes.conflicts.join(" | ")));
        QVERIFY(!boxes.errors.isEmpty());
        const QString& told = boxes.errors.first();
        QVERIFY2(told.startsWith(QStringLiteral("SQL Server Error: ")) ||
                     told.startsWith(QStringLiteral("dbExpress Error: ")),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("connection"), Qt::CaseInsensitive) ||
                     told.contains(QStringLiteral("network"), Qt::CaseInsensitive),
                 qPrintable(told));
        // The change was not written: it stays pending, as the user typed it, as after any
        // refused write.
        QVERIFY(stateAfterPost == plusitem::db::DataSetState::Browse);
        QCOMPARE(QString::fromStdString(remarkAfterPost), QStringLiteral("mine"));
        QCOMPARE(pendingAfterPost, 1);

        // The dialog closed as always: ShowDlg's result is false, and the close step recorded
        // the item the cursor stood on.
        QVERIFY(run.created);
        QCOMPARE(run.result, 2);
        QCOMPARE(QString::fromStdString(run.lastItemId), QStringLiteral("B"));
        QCOMPARE(visibleDialog(), nullptr);

        other.reset();  // its attachment died with the server
        QVERIFY2(ServerRestart::start(), "the server did not start again");
        QVERIFY(alive(serverPid()));

        // Neither the held change nor the waiting write reached the database.
        QCOMPARE(QString::fromStdString(rows(db.connectString())),
                 QStringLiteral("B bee -; D dee -"));

        // A dialog opened now works: its write goes through, and the one after it, through the
        // plug-in's exports, loads and closes on the first item.
        BoxCatcher later;
        const DialogRun again = runLikeShowDlg(config, [](TFormPlusItem& f) {
            auto& d = f.data();
            d.CDS_PlusItem.Edit();
            d.CDS_PlusItemITEM_REMARK.setAsString("mine again");
            f.bsSkinDBNavigator1->button(NavigatorButton::Post)->click();
            d.CDS_PlusItem.Next();
        });
        QVERIFY2(later.errors.isEmpty() && later.conflicts.isEmpty(),
                 qPrintable((later.errors + later.conflicts).join(" | ")));
        QCOMPARE(again.result, 2);
        QCOMPARE(QString::fromStdString(again.lastItemId), QStringLiteral("D"));
        QCOMPARE(QString::fromStdString(rows(db.connectString())),
                 QStringLiteral("B bee mine again; D dee -"));

        useConfiguration(config);
        PlugIn plugIn;
        QVERIFY(plugIn.load());
        whenDialogShows([](QWidget& dialog) { dialog.close(); });
        const int32_t shown = plugIn.showDlg();
        const std::string id = plugIn.getNewId();
        plugIn.unload();
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(shown, 0);
        QCOMPARE(QString::fromStdString(id), QStringLiteral("B"));
        QVERIFY2(later.errors.isEmpty(), qPrintable(later.errors.join(" | ")));
    }
};

int runServerStopTest(int argc, char** argv) {
    ServerStopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ServerStopTest.moc"

// The window on a real X server without a window manager, with keys and clicks sent through the
// server: what depends on activation and on which window the server gives the input to.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "../dialog/DialogTestSupport.h"
#include "ItemGridFixture.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "X11Client.h"
#include "XInput.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/ConflictBox.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/NavigatorBar.h"
#include "plusitem/ui/StatusPanel.h"
#include "plusitem/ui/WaitingBox.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::db::DataSetState;
using plusitem::dialog::TFormPlusItem;
using plusitem::test::XInput;

namespace {

bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The dialog over its own database with three items, run modally; each step runs inside the
// run once the dialog is active, and then the dialog closes.
class RunningDialog {
  public:
    // extraLines: more settings of the connection's section.
    explicit RunningDialog(const std::string& name, const std::string& extraLines = "")
        : db_(name) {
        db_.setItems({{"A1", "甲項", "-", "1101"},
                      {"B2", "乙項", "+", "2101"},
                      {"C3", "丙項", "-", "4101"}});
        if (!extraLines.empty()) {
            db_.config().writeStandard(db_.path(), extraLines);
        }
        form = TFormPlusItem::create(db_.config().locator());
    }
    // Runs the dialog with step inside; false when the dialog never became active.
    bool run(const std::function<void(TFormPlusItem&)>& step) {
        return plusitem::test::runWhenActive(*form, step);
    }
    GridDatabase& db() { return db_; }

  private:
    GridDatabase db_;

  public:
    std::unique_ptr<TFormPlusItem> form;
};

// Answers the next box, once the server has given it the input, with a key sent through the
// server; the box runs its own loop, so this waits in a timer of its own.
class BoxKey {
  public:
    BoxKey(XInput& x, XInput::Sym key) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, &x, key] {
            // Whatever window the question comes in, so that a wrong kind fails, not hangs.
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr || box->inherits("plusitem::dialog::TFormPlusItem") ||
                !box->isVisible() || !box->isActiveWindow()) {
                return;
            }
            timer_.stop();
            seen = true;
            ours = isBox(box);
            caption = box->windowTitle();
            x.key(key);
        });
        timer_.start();
    }
    bool seen = false;
    bool ours = false;  // drawn in our own frame, its caption seen without a window manager
    QString caption;

  private:
    QTimer timer_;
};

// Breaks the waiting box off through the X server once it is up and active (a click on "中斷",
// or Esc), and closes each message box that follows, keeping its text. Runs from start() to
// stop().
class WaitingBoxBreaker {
  public:
    WaitingBoxBreaker(XInput& x, bool byClick) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, &x, byClick] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* waiting = qobject_cast<WaitingBox*>(modal);
                waiting != nullptr && waiting->isActiveWindow() && !brokenOff) {
                brokenOff = true;
                if (byClick) {
                    x.click(waiting->okButton());
                } else {
                    x.key(XK_Escape);
                }
            } else if (isBox(modal) && qobject_cast<WaitingBox*>(modal) == nullptr &&
                       modal->isVisible()) {
                messages << boxText(modal);
                modal->close();
            }
        });
    }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }

    bool brokenOff = false;
    QStringList messages;

  private:
    QTimer timer_;
};

}  // namespace

class WindowInputTest : public QObject {
    Q_OBJECT
    std::unique_ptr<XInput> x_;

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x_ = std::make_unique<XInput>();
        QVERIFY2(x_->usable(), "the X server has no XTEST extension");
    }

    // Alt+Down, Down, F4 takes an account into the record; Esc puts back the one the editor
    // was entered with, and the move that follows stores nothing new.
    void escAfterTakingAnAccount() {
        GridDatabase db("xcbaccount");
        db.setItems({{"A1", "甲項", "-", "4101"}, {"B2", "乙項", "+", "2101"}});
        ItemGridWindow w(db.config());
        QVERIFY(showActive(w.window.get()));
        w.goTo(0, "ACC_NO");
        w.grid->setFocus();
        x_->key(XK_Down, {XK_Alt_L});
        QTRY_VERIFY(w.lookup->listVisible());
        x_->key(XK_Down);
        x_->key(XK_F4);
        QTRY_COMPARE(w.value("ACC_NO"), QString("A100"));
        x_->key(XK_Escape);
        QTRY_VERIFY(w.grid->view()->hasFocus());
        QCOMPARE(w.lookup->text(), QString("4101"));
        QCOMPARE(w.value("ACC_NO"), QString("4101"));
        QCOMPARE(w.value("ACC_NAME"), QString("銷貨收入"));
        x_->key(XK_Down);
        QTRY_COMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
        QCOMPARE(db.stored("A1", "ACC_NO"), std::string("4101"));
    }

    // Keys and clicks made while the dialog waits for the database (here a post waits on a row
    // another user holds) are dropped, not kept for later: the cursor stays on the record, no
    // typed text arrives, and nothing comes after the answer either. The waiting box counts
    // meanwhile, and the refusal is asked about as usual.
    void inputDuringAWaitIsDropped() {
        RunningDialog d("xcbwaitinput", "Lock Timeout=3\n");
        plusitem::test::DirectLink holder(d.db().path());
        holder.hold("update PLUS_ITEM set ITEM_NAME = 'h' where ITEM_ID = 'A1'");
        bool waitingWhenSent = false;
        int boxCount = -1;
        QString remarkAfter;
        int recordAfter = -1;
        QTimer answer;  // the conflict box: back to the change
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<ConflictBox*>(QApplication::activeModalWidget());
                box != nullptr && box->isVisible()) {
                box->goBackButton()->click();
            } else if (auto* waiting =
                           qobject_cast<WaitingBox*>(QApplication::activeModalWidget())) {
                boxCount = std::max(boxCount, waiting->secondsShown());
            }
        });
        const bool ran = d.run([&](TFormPlusItem& f) {
            auto& cds = f.data().CDS_PlusItem;
            cds.First();
            f.wwDBGrid1->setFocus();
            cds.Edit();
            f.data().CDS_PlusItemITEM_REMARK.setAsString("mine");
            QTimer::singleShot(500, [&] {
                // Half a second into the wait, before the box: the dialog has the input.
                waitingWhenSent = f.databaseWait().waiting();
                x_->key(XK_Down);
                x_->key(XK_q);
                x_->click(f.wwDBGrid1->view()->viewport(), f.wwDBGrid1->cellRect(2, 1).center());
            });
            answer.start();
            guarded([&] { cds.Post(); });
            answer.stop();
            x_->settle();
            QTest::qWait(200);
            recordAfter = cds.recordIndex();
            remarkAfter = QString::fromStdString(f.data().CDS_PlusItemITEM_REMARK.asString());
        });
        QVERIFY(ran);
        QVERIFY(waitingWhenSent);
        QVERIFY2(boxCount >= 1, qPrintable(QString::number(boxCount)));
        QCOMPARE(recordAfter, 0);
        QCOMPARE(remarkAfter, QStringLiteral("mine"));
    }

    // Esc on the waiting box, or a click on its button, sent through the X server, breaks the
    // wait off at once (a wait on a row another user holds, which the server ends as soon as
    // the client cancels it): the post fails with the break-off's text, long before Lock Timeout,
    // and the change stays pending.
    void theWaitingBoxBreaksOff_data() {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Esc") << false;
        QTest::newRow("click on 中斷") << true;
    }

    void theWaitingBoxBreaksOff() {
        QFETCH(bool, byClick);
        RunningDialog d("xcbwaitesc", "Lock Timeout=20\n");
        plusitem::test::DirectLink holder(d.db().path());
        holder.hold("update PLUS_ITEM set ITEM_NAME = 'h' where ITEM_ID = 'A1'");
        WaitingBoxBreaker answer(*x_, byClick);
        double seconds = -1;
        int pending = -1;
        const bool ran = d.run([&](TFormPlusItem& f) {
            auto& cds = f.data().CDS_PlusItem;
            cds.First();
            cds.Edit();
            f.data().CDS_PlusItemITEM_REMARK.setAsString("mine");
            answer.start();
            const auto start = std::chrono::steady_clock::now();
            guarded([&] { cds.Post(); });
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            answer.stop();
            pending = cds.changeCount();
        });
        QVERIFY(ran);
        QVERIFY(answer.brokenOff);
        QVERIFY2(seconds < 5, qPrintable(QString::number(seconds)));
        QCOMPARE(answer.messages,
                 QStringList{QStringLiteral("已中斷與資料庫的連線。尚未存檔的修改仍保留。")});
        QCOMPARE(pending, 1);
    }

    // A post broken off with "中斷" stays pending. Ctrl+Z, pressed through the server, then
    // writes nothing and says why, and Ctrl+Y has nothing to do again: written in one pass with
    // the waiting change, the take-back of the earlier write was once taken for it, and Ctrl+Y
    // wrote the waiting item's new name onto the earlier item.
    void undoWaitsForAPostBrokenOff() {
        RunningDialog d("xcbundowait", "Lock Timeout=20\n");
        plusitem::test::DirectLink holder(d.db().path());
        WaitingBoxBreaker answer(*x_, true);
        QStringList statuses;
        int pending = -1;
        const bool ran = d.run([&](TFormPlusItem& f) {
            auto& cds = f.data().CDS_PlusItem;
            cds.First();
            cds.Edit();
            f.data().CDS_PlusItemITEM_REMARK.setAsString("first");
            cds.Post();  // A1, written through
            holder.hold("update PLUS_ITEM set ITEM_NAME = 'h' where ITEM_ID = 'B2'");
            cds.Next();
            cds.Edit();
            f.data().CDS_PlusItemITEM_NAME.setAsString("mine");
            answer.start();
            guarded([&] { cds.Post(); });
            answer.stop();
            holder.release();
            pending = cds.changeCount();

            f.wwDBGrid1->setFocus();
            QTRY_VERIFY(f.wwDBGrid1->hasFocusInside());
            for (const XInput::Sym key : {XK_z, XK_y}) {
                f.bsSkinStatusPanel1->setText(QString());
                x_->key(key, {XK_Control_L});
                QTRY_VERIFY(!f.bsSkinStatusPanel1->text().isEmpty());
                statuses << f.bsSkinStatusPanel1->text();
            }
            QCOMPARE(cds.changeCount(), 1);
        });
        QVERIFY(ran);
        QVERIFY(answer.brokenOff);
        QCOMPARE(answer.messages,
                 QStringList{QStringLiteral("已中斷與資料庫的連線。尚未存檔的修改仍保留。")});
        QCOMPARE(pending, 1);
        // Nothing taken back: nothing to do again either.
        QCOMPARE(statuses, (QStringList{QStringLiteral("請先存檔或取消尚未存檔的修改"),
                                        QStringLiteral("沒有可重做的動作")}));
        QCOMPARE(d.db().stored("A1", "ITEM_REMARK"), std::string("first"));
        QCOMPARE(d.db().stored("A1", "ITEM_NAME"), std::string("甲項"));
        QCOMPARE(d.db().stored("B2", "ITEM_NAME"), std::string("乙項"));
    }

    // After a post broken off with "中斷" the link is gone; the dialog connects again by itself,
    // and what another till commits then shows with no key pressed (before, nothing listened
    // any more until the user's next operation).
    void othersCommitsShowAgainAfterABreakOff() {
        RunningDialog d("xcbwaitlive", "Lock Timeout=20\n");
        plusitem::test::DirectLink holder(d.db().path());
        holder.hold("update PLUS_ITEM set ITEM_NAME = 'h' where ITEM_ID = 'A1'");
        WaitingBoxBreaker answer(*x_, true);
        bool shown = false;
        int pending = -1;
        const bool ran = d.run([&](TFormPlusItem& f) {
            auto& cds = f.data().CDS_PlusItem;
            cds.First();
            cds.Edit();
            f.data().CDS_PlusItemITEM_REMARK.setAsString("mine");
            answer.start();
            guarded([&] { cds.Post(); });
            answer.stop();
            holder.release();
            holder.exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B2'");
            const auto nameOfB2 = [&] {
                for (int i = 0; i < cds.recordCount(); ++i) {
                    if (f.data().CDS_PlusItemITEM_ID.textAt(i) == "B2") {
                        return f.data().CDS_PlusItemITEM_NAME.textAt(i);
                    }
                }
                return std::string();
            };
            QTRY_VERIFY_WITH_TIMEOUT(nameOfB2() == "theirs", 5000);
            shown = true;
            pending = cds.changeCount();
        });
        QVERIFY(ran);
        QVERIFY(answer.brokenOff);
        QVERIFY(shown);
        QCOMPARE(pending, 1);  // the change broken off is still kept
    }

    // Enter held on Next walks to the last item and stops there: no other button gets the
    // keyboard when Next is disabled.
    void enterHeldOnNext() {
        RunningDialog d("xcbnext");
        int record = -1;
        DataSetState state = DataSetState::Inactive;
        QString focus;
        QVERIFY(d.run([&](TFormPlusItem& form) {
            NavigatorBar* bar = form.bsSkinDBNavigator1;
            // The dialog opens with the keyboard in the grid; the user tabs to Next.
            bar->button(NavigatorButton::Next)->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), bar->button(NavigatorButton::Next));
            for (int i = 0; i < 6; ++i) {
                x_->key(XK_Return);
            }
            record = form.data().CDS_PlusItem.recordIndex();
            state = form.data().CDS_PlusItem.state();
            QWidget* w = QApplication::focusWidget();
            focus = w == bar ? QStringLiteral("bar") : w ? w->accessibleName() : QString();
        }));
        QCOMPARE(record, 2);
        QCOMPARE(state, DataSetState::Browse);
        QCOMPARE(focus, QStringLiteral("bar"));
        QCOMPARE(d.db().itemCount(), 3);
    }

    // After the grid's Ctrl+Delete question the dialog is active again: the current cell keeps
    // its mark and the next click on a navigator button acts.
    void gridQuestionGivesTheActivationBack_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }

    void gridQuestionGivesTheActivationBack() {
        QFETCH(bool, ok);
        RunningDialog d("xcbquestion");
        QString caption;
        bool ours = false;
        bool activeAgain = false;
        bool gridFocused = false;
        bool deleteAsked = false;
        QVERIFY(d.run([&](TFormPlusItem& form) {
            DataGrid* grid = form.wwDBGrid1;
            x_->click(grid->view()->viewport(),
                      grid->cellRect(0, grid->columnIndex("ITEM_NAME")).center());
            QTRY_VERIFY(grid->hasFocusInside());
            {
                BoxKey answer(*x_, ok ? XK_Return : XK_Escape);
                x_->key(XK_Delete, {XK_Control_L});
                QTRY_VERIFY(answer.seen);
                caption = answer.caption;
                ours = answer.ours;
            }
            activeAgain = QTest::qWaitFor([&] { return form.isActiveWindow(); }, 2000);
            gridFocused = grid->hasFocusInside();
            BoxKey cancel(*x_, XK_Escape);
            x_->click(form.bsSkinDBNavigator1->button(NavigatorButton::Delete));
            deleteAsked = QTest::qWaitFor([&] { return cancel.seen; }, 2000);
        }));
        QCOMPARE(caption, QStringLiteral("Confirm"));
        QVERIFY(activeAgain);
        QVERIFY(gridFocused);
        QVERIFY(deleteAsked);
        QCOMPARE(d.db().itemCount(), ok ? 2 : 3);
        QVERIFY(ours);
    }

    // Closed through the X server while an edit holds a change, the dialog asks first; the
    // question has the keyboard with "取消" as its default. Esc keeps the dialog open with the
    // edit; closed again, "存檔" clicked through the server writes the change and the dialog
    // closes.
    void closingThroughTheServerAsksFirst_data() {
        QTest::addColumn<bool>("wmDelete");
        QTest::newRow("Alt+F4") << false;
        QTest::newRow("WM_DELETE_WINDOW") << true;
    }

    void closingThroughTheServerAsksFirst() {
        QFETCH(bool, wmDelete);
        GridDatabase db("xcbunsaved");
        db.setItems({{"A1", "甲項", "-", "1101"}, {"B2", "乙項", "+", "2101"}});
        std::unique_ptr<TFormPlusItem> form = TFormPlusItem::create(db.config().locator());
        TFormPlusItem* f = form.get();
        plusitem::test::X11Client client;
        const auto closeThroughTheServer = [&] {
            if (wmDelete) {
                client.sendDeleteWindow(static_cast<xcb_window_t>(f->winId()));
            } else {
                x_->key(XK_F4, {XK_Alt_L});
            }
        };
        int questions = 0;
        QString focused;
        bool openAfterEsc = false;
        bool editKept = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!plusitem::test::isUnsavedQuestion(box) || !box->isActiveWindow()) {
                return;
            }
            if (++questions > 1) {
                answer.stop();
                for (QPushButton* b : box->findChildren<QPushButton*>()) {
                    if (b->text() == QStringLiteral("存檔")) {
                        x_->click(b);
                    }
                }
                return;
            }
            auto* button = qobject_cast<QPushButton*>(box->focusWidget());
            focused = button != nullptr ? button->text() : QString();
            x_->key(XK_Escape);
            // Runs once the question's own loop has ended, in the dialog's.
            QTimer::singleShot(0, f, [&] {
                openAfterEsc = f->isVisible();
                editKept = f->data().CDS_PlusItem.state() == DataSetState::Edit &&
                           f->data().CDS_PlusItem.modified();
                if (QTest::qWaitForWindowActive(f)) {
                    closeThroughTheServer();
                } else {
                    f->Close();  // asked again all the same
                }
            });
        });
        plusitem::test::whenNotWaiting(f, f->databaseWait(), [&] {
            if (!QTest::qWaitForWindowActive(f)) {
                f->Close();
                return;
            }
            auto& cds = f->data().CDS_PlusItem;
            cds.First();
            cds.Edit();
            f->data().CDS_PlusItemITEM_NAME.setAsString("mine");
            answer.start();
            closeThroughTheServer();
        });
        const int result = form->showModal();
        answer.stop();
        QCOMPARE(questions, 2);
        QCOMPARE(focused, QStringLiteral("取消"));
        QVERIFY(openAfterEsc);
        QVERIFY(editKept);
        QCOMPARE(result, 2);
        form.reset();
        plusitem::test::DirectLink link(db.path());
        QCOMPARE(
            link.query("SELECT ITEM_NAME FROM PLUS_ITEM WHERE ITEM_ID = 'A1'").at(0).at(0).bytes(),
            std::string("mine"));
    }

    // A click on a button of a window that is not active yet activates it and acts at once.
    void pressOnAWindowNotYetActive() {
        GridDatabase db("xcbinactive");
        db.setItems({{"A1"}, {"B2"}, {"C3"}});
        ItemGridWindow w(db.config());
        auto* bar = new NavigatorBar(w.window.get());
        bar->setGeometry(400, 220, 300, 24);
        bar->setDataSource(&w.data->DataSource1);
        QVERIFY(showActive(w.window.get()));
        QWidget other;
        other.setGeometry(900, 600, 200, 100);
        QVERIFY(showActive(&other));
        QVERIFY(!w.window->isActiveWindow());
        x_->click(bar->button(NavigatorButton::Next));
        QTRY_VERIFY(w.window->isActiveWindow());
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), bar->button(NavigatorButton::Next));
    }
};

int runWindowInputTest(int argc, char** argv) {
    WindowInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowInputTest.moc"

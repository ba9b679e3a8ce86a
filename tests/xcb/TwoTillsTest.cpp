// Two tills on one server database, the dialog worked with keys sent through the X server: a code
// retyped after the conflict box's going back, a wait on a held row that ends in the holder's
// commit, the last writes taken back and done again, and the other till's commits shown live.
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../dialog/DialogTestSupport.h"
#include "ItemGridFixture.h"
#include "TestSupport.h"
#include "X11Client.h"
#include "XInput.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/ConfirmBox.h"
#include "plusitem/ui/ConflictBox.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridView.h"

using plusitem::dialog::TFormPlusItem;
using plusitem::test::XInput;
using plusitem::ui::ConflictBox;
namespace data = plusitem::data;
using namespace plusitem::test;

namespace {

// A server database with two items, the dialog's configuration and the other till's link.
struct Shop {
    Shop(const char* name, const std::string& extraLines) : db(name), config(name) {
        const ServerSettings s = serverSettings();
        config.writeStandard(db.connectString(), extraLines, s.user, s.password);
        other = std::make_unique<DirectLink>(db.connectString(), s.user, s.password);
        other->exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A01', 'first')");
        other->exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B01', 'second')");
    }
    QString rows() {
        std::string out;
        for (const auto& r : other->query("select ITEM_ID, ITEM_NAME from PLUS_ITEM order by 1")) {
            out += (out.empty() ? "" : "; ") + r[0].bytes() + " " +
                   (r[1].isNull() ? "-" : r[1].bytes());
        }
        return plusitem::ui::Cp950Text::toUnicode(out);
    }
    ServerDatabase db;
    TestConfig config;
    std::unique_ptr<DirectLink> other;
};

// Runs the dialog over the shop with step inside once it is active; false when it never was.
bool runDialog(Shop& shop, const std::function<void(TFormPlusItem&)>& step) {
    auto form = TFormPlusItem::create(shop.config.locator());
    bool active = false;
    TFormPlusItem* f = form.get();
    plusitem::test::whenNotWaiting(f, f->databaseWait(), [&, f] {
        active = QTest::qWaitForWindowActive(f);
        if (active) {
            step(*f);
        }
        f->Close();
    });
    const plusitem::test::DropUnsavedOnClose dropUnsaved;
    form->showModal();
    return active;
}

bool holdsItem(const TFormPlusItem& f, const std::string& id) {
    const auto& d = f.data();
    for (int i = 0; i < d.CDS_PlusItem.recordCount(); ++i) {
        if (d.CDS_PlusItemITEM_ID.textAt(i) == id) {
            return true;
        }
    }
    return false;
}

// Each conflict box that comes up: its reason, answered with a key through the X server.
class ConflictBoxes {
  public:
    ConflictBoxes(XInput& x, XInput::Sym key) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, &x, key] {
            auto* box = qobject_cast<ConflictBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || !box->isActiveWindow() || box == last_) {
                return;
            }
            last_ = box;
            reasons << box->reasonLabel()->text();
            x.key(key);
        });
        timer_.start();
    }
    QStringList reasons;

  private:
    QTimer timer_;
    QPointer<ConflictBox> last_;
};

void typeText(XInput& x, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            x.key(static_cast<XInput::Sym>(*c - 'A' + 'a'), {XK_Shift_L});
        } else {
            x.key(static_cast<XInput::Sym>(*c));
        }
    }
}

// Text committed by an input method into the focus widget, as a Chinese input method sends it.
void commitText(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
    QCoreApplication::processEvents();
}

}  // namespace

class TwoTillsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<XInput> x_;

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x_ = std::make_unique<XInput>();
        QVERIFY2(x_->usable(), "the X server has no XTEST extension");
    }
    void init() {
        if (serverSettings().host.empty())
            QSKIP("no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1");
    }

    // The other till stores E01 while this one adds a row (the grid shows it within a second);
    // E01 typed all the same is refused as a duplicate, and after going back the code typed next
    // replaces the refused one.
    void codeRetypedAfterADuplicateReplacesIt_data() {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("newRowKey");
        QTest::newRow("Down past the last") << 1 << int(XK_Down);
        QTest::newRow("Insert") << 0 << int(XK_Insert);
    }
    void codeRetypedAfterADuplicateReplacesIt() {
        QFETCH(int, startRow);
        QFETCH(int, newRowKey);
        Shop shop("xcbretype", "");
        QStringList reasons;
        QString focusField;
        QVERIFY(runDialog(shop, [&](TFormPlusItem& f) {
            plusitem::ui::DataGrid* grid = f.wwDBGrid1;
            x_->click(grid->view()->viewport(),
                      grid->cellRect(startRow, grid->columnIndex("ITEM_ID")).center());
            QTRY_VERIFY(grid->hasFocusInside());
            // Stored once this till's new row is there: stored before, the live view would
            // show E01 below B01 first, and Down would move onto it.
            x_->key(static_cast<XInput::Sym>(newRowKey));
            QTRY_COMPARE(f.data().CDS_PlusItem.state(), plusitem::db::DataSetState::Insert);
            shop.other->exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('E01', 'theirs')");
            QTRY_VERIFY(holdsItem(f, "E01"));
            QCOMPARE(f.data().CDS_PlusItem.state(), plusitem::db::DataSetState::Insert);
            typeText(*x_, "E01");
            x_->key(XK_Tab);
            commitText(QString::fromUtf8("甲新"));
            {
                ConflictBoxes boxes(*x_, XK_Return);  // going back is the default
                x_->key(XK_Down);
                QTRY_COMPARE(boxes.reasons.size(), 1);
                reasons = boxes.reasons;
            }
            QTRY_COMPARE(grid->currentFieldName(), QStringLiteral("ITEM_ID"));
            focusField = grid->currentFieldName();
            typeText(*x_, "E09");
            x_->key(XK_Down);
            QTRY_COMPARE(f.data().CDS_PlusItem.changeCount(), 0);
        }));
        QCOMPARE(reasons, QStringList{QString::fromUtf8("項目代號已經存在。")});
        QCOMPARE(focusField, QStringLiteral("ITEM_ID"));
        QCOMPARE(shop.rows(), QString::fromUtf8("A01 first; B01 second; E01 theirs; E09 甲新"));
    }

    // Our post waits on a row the other till holds; the other commits a second later: the box
    // gives the reason the row has now, once.
    void waitEndedByTheHoldersCommitGivesTheReasonOnce() {
        Shop shop("xcbholder", "Lock Timeout=3\n");
        QStringList reasons;
        QVERIFY(runDialog(shop, [&](TFormPlusItem& f) {
            plusitem::ui::DataGrid* grid = f.wwDBGrid1;
            x_->click(grid->view()->viewport(),
                      grid->cellRect(0, grid->columnIndex("ITEM_NAME")).center());
            QTRY_VERIFY(grid->hasFocusInside());
            shop.other->hold("update PLUS_ITEM set ITEM_NAME = 'held' where ITEM_ID = 'A01'");
            typeText(*x_, "mine");
            std::thread committer([&] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                shop.other->commit();
            });
            ConflictBoxes boxes(*x_, XK_Escape);
            x_->key(XK_Down);  // posts, and waits for the row
            committer.join();
            QTRY_COMPARE(boxes.reasons.size(), 1);
            QTest::qWait(300);  // no second box
            reasons = boxes.reasons;
        }));
        QCOMPARE(reasons,
                 QStringList{QString::fromUtf8("這筆資料在您載入之後已被其他使用者修改。")});
        QCOMPARE(shop.rows(), QStringLiteral("A01 held; B01 second"));
    }

    // Ctrl+Z takes back the last write and Ctrl+Y (or Ctrl+Shift+Z) does it again, saying so on
    // the status line; a deleted row comes back with its unseen column, the cursor on it. A row
    // being edited is ended first, with the usual question. A row the other till changed since
    // comes to the conflict box.
    void writesTakenBackAndDoneAgainAtTheKeyboard() {
        Shop shop("xcbundo", "");
        shop.other->exec("update PLUS_ITEM set ITEM_GROUP = 'G1' where ITEM_ID = 'B01'");
        QStringList statuses;
        QStringList rows;
        QStringList reasons;
        QString currentAfterUndo;
        QString discardAsked;
        QVERIFY(runDialog(shop, [&](TFormPlusItem& f) {
            plusitem::ui::DataGrid* grid = f.wwDBGrid1;
            auto& items = f.data().CDS_PlusItem;
            const auto status = [&] { return f.bsSkinStatusPanel1->text(); };
            const auto press = [&](XInput::Sym key, std::initializer_list<XInput::Sym> mods) {
                const QString before = status();
                x_->key(key, mods);
                QTRY_VERIFY(status() != before || items.changeCount() > 0);
                statuses << status();
                rows << shop.rows();
            };
            x_->click(grid->view()->viewport(),
                      grid->cellRect(1, grid->columnIndex("ITEM_NAME")).center());
            QTRY_VERIFY(grid->hasFocusInside());
            QTRY_COMPARE(f.data().CDS_PlusItemITEM_ID.asString(), std::string("B01"));
            items.Delete();  // written through at once

            press(XK_z, {XK_Control_L});
            currentAfterUndo = QString::fromStdString(f.data().CDS_PlusItemITEM_ID.asString());
            press(XK_y, {XK_Control_L});
            press(XK_z, {XK_Control_L});
            press(XK_z, {XK_Control_L});
            press(XK_z, {XK_Control_L, XK_Shift_L});

            // An edit not yet posted: the question first, then the take-back.
            x_->key(XK_Home, {XK_Control_L});
            typeText(*x_, "mine");
            x_->key(XK_Tab);
            QTRY_VERIFY(items.modified());
            {
                plusitem::ui::test::BoxAnswer yes(QStringLiteral("&Yes"));
                press(XK_z, {XK_Control_L});
                discardAsked = yes.seen().text;
            }

            // Another till changes the row our take-back writes: the box, answered by going back.
            shop.other->exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B01'");
            ConflictBoxes boxes(*x_, XK_Return);
            x_->key(XK_y, {XK_Control_L});
            QTRY_COMPARE(boxes.reasons.size(), 1);
            reasons = boxes.reasons;
            QTRY_COMPARE(items.changeCount(), 1);  // pending, as a post's change would be
            rows << shop.rows();
        }));
        QCOMPARE(statuses, (QStringList{
                               QString::fromUtf8("已復原：刪除 B01"),
                               QString::fromUtf8("已重做：刪除 B01"),
                               QString::fromUtf8("已復原：刪除 B01"),
                               QString::fromUtf8("沒有可復原的動作"),
                               QString::fromUtf8("已重做：刪除 B01"),
                               QString::fromUtf8("已復原：刪除 B01"),
                           }));
        QCOMPARE(rows, (QStringList{
                           QStringLiteral("A01 first; B01 second"),
                           QStringLiteral("A01 first"),
                           QStringLiteral("A01 first; B01 second"),
                           QStringLiteral("A01 first; B01 second"),
                           QStringLiteral("A01 first"),
                           QStringLiteral("A01 first; B01 second"),
                           QStringLiteral("A01 first; B01 theirs"),
                       }));
        QCOMPARE(currentAfterUndo, QStringLiteral("B01"));
        QCOMPARE(discardAsked, QStringLiteral("Discard changes to this record?"));
        QCOMPARE(reasons,
                 QStringList{QString::fromUtf8("這筆資料在您載入之後已被其他使用者修改。")});
        const auto group =
            shop.other->query("select ITEM_GROUP from PLUS_ITEM where ITEM_ID = 'B01'");
        QCOMPARE(QString::fromStdString(group.at(0).at(0).bytes()), QStringLiteral("G1"));
    }

    // What the other till commits shows in the open dialog within a second, no key pressed: a
    // changed name, a new item in its place, a deleted item gone; the cursor stays on its item
    // and the text being typed in its cell stays as it is.
    void othersCommitsShowWithoutAKey() {
        Shop shop("xcblive", "");
        QStringList seen;
        QString typed;
        std::string current;
        QVERIFY(runDialog(shop, [&](TFormPlusItem& f) {
            plusitem::ui::DataGrid* grid = f.wwDBGrid1;
            const int name = grid->columnIndex("ITEM_NAME");
            const int id = grid->columnIndex("ITEM_ID");
            const auto rows = [&] {
                QStringList out;
                for (int r = 0; r < grid->model()->rowCount(); ++r) {
                    out << grid->model()->cellText(r, id) + " " + grid->model()->cellText(r, name);
                }
                return out.join(QStringLiteral("; "));
            };
            x_->click(grid->view()->viewport(), grid->cellRect(1, name).center());
            QTRY_VERIFY(grid->hasFocusInside());
            typeText(*x_, "mine");
            QTRY_VERIFY(grid->cellEditor()->isVisible());
            QTRY_COMPARE(grid->cellEditor()->text(), QStringLiteral("mine"));

            shop.other->exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'A01'");
            QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringLiteral("A01 theirs; B01 second"), 1000);
            seen << rows();
            shop.other->exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A05', 'new')");
            QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringLiteral("A01 theirs; A05 new; B01 second"),
                                      1000);
            seen << rows();
            shop.other->exec("delete from PLUS_ITEM where ITEM_ID = 'A01'");
            QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringLiteral("A05 new; B01 second"), 1000);
            seen << rows();
            typed = grid->cellEditor()->isVisible() ? grid->cellEditor()->text() : QString();
            current = f.data().CDS_PlusItemITEM_ID.asString();
            // The typed text is posted as ever.
            x_->key(XK_Up);
            QTRY_COMPARE(f.data().CDS_PlusItem.changeCount(), 0);
            QTRY_COMPARE(f.data().CDS_PlusItem.state(), plusitem::db::DataSetState::Browse);
        }));
        QCOMPARE(seen.size(), 3);
        QCOMPARE(typed, QStringLiteral("mine"));
        QCOMPARE(current, std::string("B01"));
        QCOMPARE(shop.rows(), QStringLiteral("A05 new; B01 mine"));
    }

    // Keys typed while another till's new item comes in go where the user aimed them: Down on
    // the last row adds a row, and the code and name typed next make a new item; the other
    // till's item, below the cursor, is left alone and shows once the user pauses.
    void downOnTheLastRowWhileAnotherTillsItemArrivesAddsARow() {
        Shop shop("xcbdownlast", "");
        QString shownAtDown;
        QVERIFY(runDialog(shop, [&](TFormPlusItem& f) {
            plusitem::ui::DataGrid* grid = f.wwDBGrid1;
            data::ItemLiveView& live = f.data().liveView();
            x_->click(grid->view()->viewport(),
                      grid->cellRect(1, grid->columnIndex("ITEM_ID")).center());
            QTRY_VERIFY(grid->hasFocusInside());
            QTRY_VERIFY(!live.reading() && !live.due());
            // The user keeps typing (a key that changes nothing) while the other till's item is
            // read; Down comes the moment its reading has ended, before a pause.
            shop.other->exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('E01', 'theirs')");
            QElapsedTimer bound;
            bound.start();
            while (!live.readingEnded() && !holdsItem(f, "E01") && bound.elapsed() < 10000) {
                x_->key(XK_Shift_L);
                QTest::qWait(50);
            }
            shownAtDown = holdsItem(f, "E01") ? QStringLiteral("E01 shown") : QString();
            x_->key(XK_Down);
            typeText(*x_, "C05");
            x_->key(XK_Tab);
            commitText(QString::fromUtf8("甲新"));
            x_->key(XK_Up);
            QTRY_COMPARE(f.data().CDS_PlusItem.changeCount(), 0);
            QTRY_COMPARE(f.data().CDS_PlusItem.state(), plusitem::db::DataSetState::Browse);
            QTRY_VERIFY(holdsItem(f, "E01"));
        }));
        QCOMPARE(shownAtDown, QString());
        QCOMPARE(shop.rows(), QString::fromUtf8("A01 first; B01 second; C05 甲新; E01 theirs"));
    }

    // Nothing of the live view runs inside a wait for the database or inside a box: the other
    // till's commit comes in while the dialog waits (or a box is open), and its row shows only
    // afterwards.
    void othersCommitsWaitForTheEndOfAWaitOrABox_data() {
        QTest::addColumn<bool>("inBox");
        QTest::newRow("wait") << false;
        QTest::newRow("box") << true;
    }
    void othersCommitsWaitForTheEndOfAWaitOrABox() {
        QFETCH(bool, inBox);
        Shop shop(inBox ? "xcbboxlive" : "xcbwaitlive", "");
        bool shownInside = true;
        QVERIFY(runDialog(shop, [&](TFormPlusItem& f) {
            data::ItemLiveView& live = f.data().liveView();
            QTRY_VERIFY(!live.reading() && !live.due());
            // The other till commits once the wait (or the box) has begun; the wait ends a while
            // after the alert came, long enough for a check to read and take the row in.
            std::atomic<bool> done{false};
            std::thread other([&] {
                shop.other->exec(
                    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A05', 'new')");
                for (int i = 0; i < 1000 && !live.due(); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                done = true;
            });
            if (inBox) {
                plusitem::ui::ConfirmBox box(QStringLiteral("?"), &f);
                QTimer closer;
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    if (done) {
                        box.okButton()->click();
                    }
                });
                closer.start(20);
                box.exec();
            } else {
                f.databaseWait().wait(done);
            }
            shownInside = holdsItem(f, "A05");
            other.join();
            QTRY_VERIFY_WITH_TIMEOUT(holdsItem(f, "A05"), 2000);
        }));
        QVERIFY(!shownInside);
    }

    // A database without the trigger: no alert comes, and the other till's commit shows once the
    // dialog's window becomes active again.
    void withoutTheTriggerChangesShowOnActivation() {
        Shop shop("xcbnotrigger", "");
        shop.other->exec("DROP TRIGGER PLUS_ITEM_CHANGED");
        QString before;
        QString after;
        QVERIFY(runDialog(shop, [&](TFormPlusItem& f) {
            plusitem::ui::DataGrid* grid = f.wwDBGrid1;
            const auto name = [&] {
                return grid->model()->cellText(0, grid->columnIndex("ITEM_NAME"));
            };
            // The first wait for the alert may come back at once with the count so far (the
            // trigger posted while the shop's rows went in): that check is over first.
            QTest::qWait(1000);
            QTRY_VERIFY(!f.data().liveView().reading());
            shop.other->exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'A01'");
            QTest::qWait(1500);
            before = name();
            X11Client x11;
            x11.focus(x11.root());
            QTRY_VERIFY(!f.isActiveWindow());
            x11.focus(static_cast<xcb_window_t>(f.winId()));
            QTRY_VERIFY(f.isActiveWindow());
            QTRY_COMPARE_WITH_TIMEOUT(name(), QStringLiteral("theirs"), 1000);
            after = name();
        }));
        QCOMPARE(before, QStringLiteral("first"));
        QCOMPARE(after, QStringLiteral("theirs"));
    }
};

int runTwoTillsTest(int argc, char** argv) {
    TwoTillsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TwoTillsTest.moc"

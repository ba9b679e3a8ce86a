// Ctrl+H in the running dialog, with keys sent through the X server: the current item's history
// in a read-only box (a row being edited posted first, the codes a renamed item had before
// followed back), Esc closing it; and the box's note where the database keeps no journal.
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "../dialog/DialogTestSupport.h"
#include "ItemGridFixture.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "XInput.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/data/TillName.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/HistoryBox.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::dialog::TFormPlusItem;
using plusitem::test::XInput;

namespace {

// What the box showed, read while it was open, and whether Esc closed it.
struct SeenBox {
    bool shown = false;
    QString title;
    QList<QStringList> lines;
    bool tableShown = false;
    QString note;
    bool closedByEsc = false;
};

HistoryBox* shownHistoryBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<HistoryBox*>(w);
        if (box != nullptr && box->isVisible() && box->isActiveWindow()) {
            return box;
        }
    }
    return nullptr;
}

// Presses Ctrl+H; once the box is active (inside its own run) reads it and presses Esc.
SeenBox historyThroughKeys(XInput& x) {
    SeenBox seen;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, &x] {
        HistoryBox* box = shownHistoryBox();
        if (box == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.tableShown = box->table()->isVisible();
        seen.note = box->noteLabel()->isVisible() ? box->noteLabel()->text() : QString();
        const QTableWidget* t = box->table();
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < t->columnCount(); ++c) {
                line.append(t->item(r, c) != nullptr ? t->item(r, c)->text() : QString());
            }
            seen.lines.append(line);
        }
        x.key(XK_Escape);
        seen.closedByEsc = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
    });
    timer->start();
    x.key(XK_h, {XK_Control_L});
    // The outcome is what the box showed (seen), checked by the caller.
    static_cast<void>(
        QTest::qWaitFor([&seen] { return seen.shown && shownHistoryBox() == nullptr; }, 5000));
    if (!seen.shown) {
        timer->stop();
        timer->deleteLater();
    }
    return seen;
}

// The dialog over the items, run modally; the step runs once it is active, then it closes.
class HistoryDialog {
  public:
    explicit HistoryDialog(const std::string& name, const std::function<void(GridDatabase&)>& setUp)
        : db(name) {
        db.setItems({{"A1", "甲項", "-", "1101", "", "5"}, {"B2", "乙項", "+", "2101"}});
        setUp(db);
        form = TFormPlusItem::create(db.config().locator());
    }
    bool run(const std::function<void(TFormPlusItem&)>& step) {
        bool active = false;
        plusitem::test::whenNotWaiting(form.get(), form->databaseWait(), [&] {
            active = QTest::qWaitForWindowActive(form.get());
            if (active) {
                step(*form);
            }
            form->Close();
        });
        const plusitem::test::DropUnsavedOnClose dropUnsaved;
        form->showModal();
        return active;
    }

    GridDatabase db;
    std::unique_ptr<TFormPlusItem> form;
};

}  // namespace

class ItemHistoryTest : public QObject {
    Q_OBJECT
  private slots:
    // Another till changed the rate and then the code; the dialog's user types a new rate in the
    // cell and, with the editor holding it, presses Ctrl+H: the row is posted, and the history
    // reaches back through the old code.
    void ctrlHShowsTheHistoryOfTheCurrentItem() {
        HistoryDialog d("xhistory", [](GridDatabase& db) {
            db.link().exec("update PLUS_ITEM set U_RATE = 8 where ITEM_ID = 'A1'");
            db.link().exec("update PLUS_ITEM set ITEM_ID = 'A9' where ITEM_ID = 'A1'");
        });
        SeenBox seen;
        bool dialogActiveAfter = false;
        QVERIFY(d.run([&](TFormPlusItem& f) {
            XInput x;
            if (!x.usable()) {
                return;
            }
            DataGrid* grid = f.wwDBGrid1;
            grid->setCurrentColumn(grid->columnIndex("U_RATE"));
            grid->setFocus();
            QTRY_VERIFY(grid->view()->hasFocus());
            for (const char* c = "8.5"; *c != '\0'; ++c) {
                x.key(static_cast<XInput::Sym>(*c));
            }
            QTRY_COMPARE(grid->cellEditor()->text(), QStringLiteral("8.5"));
            seen = historyThroughKeys(x);
            dialogActiveAfter = QTest::qWaitForWindowActive(&f);
        }));
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("變更紀錄 – A9"));
        QVERIFY(seen.tableShown);
        QCOMPARE(seen.lines.size(), 4);
        const QString till = QString::fromLocal8Bit(plusitem::data::tillName().c_str());
        QCOMPARE(seen.lines[0].mid(1),
                 QStringList({QStringLiteral("修改"), till, QStringLiteral("SYSDBA"),
                              QStringLiteral("折扣率%：8 → 8.5")}));
        QCOMPARE(seen.lines[0][0].size(), 19);
        QCOMPARE(seen.lines[1].mid(1),
                 QStringList({QStringLiteral("變更代碼"), QString(), QStringLiteral("SYSDBA"),
                              QStringLiteral("項目代號：A1 → A9")}));
        QCOMPARE(seen.lines[2].mid(1),
                 QStringList({QStringLiteral("修改"), QString(), QStringLiteral("SYSDBA"),
                              QStringLiteral("折扣率%：5 → 8")}));
        QCOMPARE(seen.lines[3][1], QStringLiteral("新增"));
        QVERIFY2(seen.lines[3][4].startsWith(
                     QStringLiteral("項目代號：A1；項目名稱：甲項；加減項+/-：-；會計科目：1101")),
                 qPrintable(seen.lines[3][4]));
        QVERIFY(seen.closedByEsc);
        QVERIFY(dialogActiveAfter);
    }

    void withoutTheJournalTheBoxSaysSo() {
        HistoryDialog d("xhistorynone", [](GridDatabase& db) {
            db.link().exec("drop trigger PLUS_ITEM_CHANGED");
            db.link().exec("drop table PLUS_ITEM_JOURNAL");
        });
        SeenBox seen;
        QVERIFY(d.run([&](TFormPlusItem&) {
            XInput x;
            if (x.usable()) {
                seen = historyThroughKeys(x);
            }
        }));
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("變更紀錄 – A1"));
        QCOMPARE(seen.note, QStringLiteral("此資料庫未記錄變更（請執行 live-updates.sql）"));
        QVERIFY(!seen.tableShown);
        QVERIFY(seen.closedByEsc);
    }
};

int runItemHistoryTest(int argc, char** argv) {
    ItemHistoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ItemHistoryTest.moc"

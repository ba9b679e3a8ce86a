// Finding an item at the keyboard in the running dialog, with keys sent through the X server: the
// find line's keys, its messages on the status line, and text from an input method.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>
#include <memory>
#include <string>

#include "../dialog/DialogTestSupport.h"
#include "ItemGridFixture.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "XInput.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/FindLine.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/StatusPanel.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::dialog::TFormPlusItem;
using plusitem::test::XInput;

class FindLineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<XInput> x_;

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x_ = std::make_unique<XInput>();
        QVERIFY2(x_->usable(), "the X server has no XTEST extension");
    }

    // A thousand items I000 to I999; I010 alone has the remark 特別.
    void findsAtTheKeyboard() {
        GridDatabase db("xcbfind");
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 1000; ++i) {
            char id[16];  // room for any int: the optimiser cannot always see the range
            std::snprintf(id, sizeof id, "I%03d", i);
            rows.push_back(
                {id, "項目" + std::to_string(i), "-", "1101", "N", "", i == 10 ? "特別" : ""});
        }
        db.setItems(rows);
        std::unique_ptr<TFormPlusItem> form = TFormPlusItem::create(db.config().locator());
        QVERIFY(plusitem::test::runWhenActive<TFormPlusItem>(
            *form, [this](TFormPlusItem& f) { steps(f); }));
    }

    // F3 and Shift+F3 with the find line closed go on with the last search, round either end
    // with the status line saying which; the account name the grid shows is found, and a
    // full-width letter or digit matches its ordinary form either way.
    void findsAgainWithTheLineClosed() {
        GridDatabase db("xcbfindagain");
        db.setItems({{"A1", "甲項", "-", "1101"},
                     {"B2", "ＶＩＰ會員", "+", "2101"},
                     {"C3", "丙項", "-", "1101"},
                     {"D4", "丁項", "-", "4101", "", "", "分機012"}});
        std::unique_ptr<TFormPlusItem> form = TFormPlusItem::create(db.config().locator());
        QList<int> records;
        QStringList statuses;
        bool lineStayedClosed = true;
        bool ran = false;
        plusitem::test::whenNotWaiting(form.get(), form->databaseWait(), [&] {
            ran = QTest::qWaitForWindowActive(form.get());
            if (!ran) {
                form->Close();
                return;
            }
            TFormPlusItem& f = *form;
            auto& items = f.data().CDS_PlusItem;
            DataGrid* grid = f.wwDBGrid1;
            FindLine* line = grid->findLine();
            const auto note = [&] {
                records << items.recordIndex();
                statuses << f.bsSkinStatusPanel1->text();
            };
            const auto search = [&](const QString& text) {
                x_->key(XK_f, {XK_Control_L});
                QTRY_VERIFY(line->edit()->hasFocus());
                line->edit()->selectAll();
                QInputMethodEvent commit;
                commit.setCommitString(text);
                QApplication::sendEvent(line->edit(), &commit);
                x_->settle();
                note();
                x_->key(XK_Escape);
                QTRY_VERIFY(!line->isVisible());
            };
            const auto again = [&](bool backward) {
                const int before = items.recordIndex();
                if (backward) {
                    x_->key(XK_F3, {XK_Shift_L});
                } else {
                    x_->key(XK_F3);
                }
                static_cast<void>(
                    QTest::qWaitFor([&] { return items.recordIndex() != before; }, 2000));
                lineStayedClosed = lineStayedClosed && !line->isVisible();
                note();
            };
            grid->setFocus();
            search(QStringLiteral("現金"));    // A1's account name
            again(false);                      // C3, the same account
            again(false);                      // round the end: A1
            again(true);                       // round the start: C3
            search(QStringLiteral("vip"));     // B2's full-width name, round the end
            search(QStringLiteral("０１２"));  // D4's remark in ordinary digits
            form->Close();
        });
        form->showModal();
        QVERIFY(ran);
        QVERIFY(lineStayedClosed);
        QCOMPARE(records, (QList<int>{0, 2, 0, 2, 1, 3}));
        const QString browse = QStringLiteral("資料檢視模式");
        const QString fromStart = QStringLiteral("已從頭開始搜尋");
        QCOMPARE(statuses, (QStringList{browse, browse, fromStart,
                                        QStringLiteral("已從尾端開始搜尋"), fromStart, browse}));
    }

  private:
    void steps(TFormPlusItem& f) {
        auto& items = f.data().CDS_PlusItem;
        DataGrid* grid = f.wwDBGrid1;
        FindLine* line = grid->findLine();
        const auto status = [&] { return f.bsSkinStatusPanel1->text(); };
        // The record found is in sight: its row lies in the view, clear of the find line.
        const auto inSight = [&] {
            const int row = grid->model()->activeRow();
            const QRect cell = grid->cellRect(row, 0);
            const QRect onGrid(grid->view()->viewport()->mapTo(grid, cell.topLeft()), cell.size());
            return row >= 0 && grid->view()->viewport()->rect().contains(cell) &&
                   !onGrid.intersects(line->geometry());
        };
        grid->setFocus();
        QTRY_VERIFY(grid->view()->hasFocus());

        x_->key(XK_f, {XK_Control_L});
        QTRY_VERIFY(line->isVisible());
        QTRY_VERIFY(line->edit()->hasFocus());
        // Typing finds as it goes, without regard to case.
        x_->key(XK_i);
        x_->key(XK_5);
        QTRY_COMPARE(items.recordIndex(), 500);
        QCOMPARE(status(), QStringLiteral("資料檢視模式"));
        x_->key(XK_Return);
        QTRY_COMPARE(items.recordIndex(), 501);
        QVERIFY(inSight());
        x_->key(XK_F3);
        QTRY_COMPARE(items.recordIndex(), 502);
        QVERIFY(inSight());
        x_->key(XK_F3, {XK_Shift_L});
        QTRY_COMPARE(items.recordIndex(), 501);
        x_->key(XK_Return, {XK_Shift_L});
        QTRY_COMPARE(items.recordIndex(), 500);
        // Nothing matches: the line turns red and says so; the cursor stays.
        x_->key(XK_x);
        QTRY_VERIFY(line->notFound());
        QCOMPARE(status(), QStringLiteral("找不到「i5x」"));
        QCOMPARE(items.recordIndex(), 500);
        x_->key(XK_BackSpace);
        QTRY_VERIFY(!line->notFound());
        QCOMPARE(items.recordIndex(), 500);
        QCOMPARE(status(), QStringLiteral("資料檢視模式"));
        // Text from an input method: found round the end of the list.
        line->edit()->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("特別"));
        QApplication::sendEvent(line->edit(), &commit);
        QTRY_COMPARE(items.recordIndex(), 10);
        QVERIFY(inSight());
        QCOMPARE(status(), QStringLiteral("已從頭開始搜尋"));
        QCOMPARE(line->text(), QStringLiteral("特別"));
        // Esc closes the line; the grid's current cell has the focus again.
        x_->key(XK_Escape);
        QTRY_VERIFY(!line->isVisible());
        QTRY_VERIFY(grid->view()->hasFocus());
        QVERIFY(f.isVisible());
        QCOMPARE(items.recordIndex(), 10);
    }
};

int runFindLineTest(int argc, char** argv) {
    FindLineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FindLineTest.moc"

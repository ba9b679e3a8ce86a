// The item code stays in sight in the running dialog while the grid scrolls sideways, with keys
// sent through the X server: Tab on to the remark, which scrolls the columns, and typing there;
// each row's code is still drawn at the grid's left edge as it was before, clear of the editor.
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QtTest>
#include <memory>
#include <string>

#include "../dialog/DialogTestSupport.h"
#include "ItemGridFixture.h"
#include "TestSupport.h"
#include "XInput.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridView.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::dialog::TFormPlusItem;
using plusitem::test::XInput;

class CodeInSightTest : public QObject {
    Q_OBJECT
    std::unique_ptr<XInput> x_;

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x_ = std::make_unique<XInput>();
        QVERIFY2(x_->usable(), "the X server has no XTEST extension");
    }

    void codeStaysWhileTheRemarkIsEdited() {
        GridDatabase db("xcbcodeinsight");
        db.setItems({{"A1", "甲項", "-", "1101", "Y", "1", "備一"},
                     {"B2", "乙項", "+", "2101", "N", "2", "備二"},
                     {"C3", "丙項", "-", "", "N", "", ""}});
        std::unique_ptr<TFormPlusItem> form = TFormPlusItem::create(db.config().locator());
        // A step cut short leaves the remark unsaved: the question at closing is answered.
        int unsaved = -1;
        QVERIFY(plusitem::test::runWhenActive<TFormPlusItem>(
            *form, [this](TFormPlusItem& f) { steps(f); }, &unsaved));
        QCOMPARE(unsaved, 0);
        QCOMPARE(QString::fromStdString(db.stored("A1", "ITEM_REMARK")), QString("備一x"));
    }

  private:
    void steps(TFormPlusItem& f) {
        DataGrid* grid = f.wwDBGrid1;
        GridView* view = grid->view();
        const int code = grid->columnIndex("ITEM_ID");
        const auto drawn = [&](int row) {
            return view->viewport()->grab(grid->cellRect(row, code)).toImage();
        };
        grid->setFocus();
        QTRY_VERIFY(view->hasFocus());
        x_->key(XK_Tab);
        QTRY_COMPARE(grid->currentFieldName(), QString("ITEM_NAME"));
        QCOMPARE(view->horizontalHeader()->offset(), 0);  // nothing scrolled yet
        const QRect before = grid->cellRect(1, code);
        const QImage codeB2 = drawn(1);
        const QImage codeC3 = drawn(2);
        QHeaderView* titles = view->horizontalHeader();
        const auto titleOfCode = [&] {
            return titles->viewport()
                ->grab(QRect(0, 0, titles->sectionSize(code), titles->height()))
                .toImage();
        };
        const QImage codeTitle = titleOfCode();

        for (int i = 0; i < 4; ++i) {
            x_->key(XK_Tab);
        }
        QTRY_COMPARE(grid->currentFieldName(), QString("ITEM_REMARK"));
        x_->key(XK_F2);
        x_->key(XK_End);
        x_->key(XK_x);
        QTRY_VERIFY(grid->cellEditor()->isVisible());
        QTRY_COMPARE(grid->cellEditor()->text(), QString("備一x"));
        // The columns scrolled: the remark is whole in sight, and so is every row's code, at the
        // left edge, drawn as before.
        const QRect remark = grid->cellRect(0, grid->currentColumn());
        QVERIFY(view->viewport()->rect().contains(remark));
        QVERIFY(view->horizontalHeader()->offset() > 0);
        for (int row = 0; row < 3; ++row) {
            const QRect cell = grid->cellRect(row, code);
            QCOMPARE(cell.left(), before.left());
            QCOMPARE(cell.width(), before.width());
            QVERIFY(!cell.intersects(grid->cellEditor()->geometry()));
        }
        QVERIFY(drawn(1) == codeB2);
        QVERIFY(drawn(2) == codeC3);
        // Its title too, at the left edge of the title row.
        QVERIFY(titleOfCode() == codeTitle);
        // Enter writes the remark and moves on to the next item, which posts it.
        x_->key(XK_Return);
        QTRY_COMPARE(f.data().CDS_PlusItem.recordIndex(), 1);
        QTRY_COMPARE(f.data().CDS_PlusItem.state(), plusitem::db::DataSetState::Browse);
    }
};

int runCodeInSightTest(int argc, char** argv) {
    CodeInSightTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CodeInSightTest.moc"

// The item grid with the keyboard and the mouse: Enter and Tab through the cells, the other keys,
// the check box, Esc, Insert and Ctrl+Delete, the required-field focus, the editors over the
// current cell and the focus rules, over a real record set on a real database.
#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "ItemGridFixture.h"
#include "plusitem/dialog/TFormPlusItem.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::db::DataSetState;

namespace {

const std::vector<std::vector<std::string>> gridItems = {
    {"A1", "甲項", "-", "1101", "Y", "0", "備一"},
    {"B2", "乙項", "+", "2101", "y", "2.5", ""},
    {"C3", "丙項", "-", "", "X", "", ""},
};

}  // namespace

// The QTest object for the item grid; one shared database serves every test function, and each
// test opens a fresh window on the rows it sets.
class ItemGridTest : public QObject {
    Q_OBJECT
  private:
    // Created once, as "itemgrid", in initTestCase and dropped in cleanupTestCase; each open()
    // rewrites its items, so a test never sees the rows another test wrote or deleted.
    std::unique_ptr<GridDatabase> db_;
    // The window of the running test, reset in cleanup so the next open() builds a new one; tests
    // that build their own window locally leave it empty.
    std::unique_ptr<ItemGridWindow> w_;

    // Sets the table's rows before the window is built, so the window's record set reads them when
    // it opens; the returned reference lives until cleanup or the next open().
    ItemGridWindow& open(const std::vector<std::vector<std::string>>& items = gridItems) {
        db_->setItems(items);
        w_ = std::make_unique<ItemGridWindow>(db_->config());
        // Shown so that focus, geometry and visible-row checks have a real on-screen widget to
        // work on.
        w_->show();
        return *w_;
    }

  private slots:
    void initTestCase() { db_ = std::make_unique<GridDatabase>("itemgrid"); }
    // QTest calls this after each test, once per data row of a data-driven one, so no window and
    // no pending record set survives into the next run.
    void cleanup() { w_.reset(); }
    void cleanupTestCase() { db_.reset(); }

    // Starting on ITEM_ID of record 0, six Enters visit the five other tab stops of the row and
    // then wrap to ITEM_ID of the next record; P_M and ACC_NAME are never visited.
    void enterVisitsTabStopsInOrder() {
        auto& w = open();
        w.goTo(0, "ITEM_ID");
        QStringList visited;
        QList<int> rows;
        for (int i = 0; i < 6; ++i) {
            w.key(Qt::Key_Return);
            visited << w.current();
            // Records which record the cursor is on after each press, to show that only the
            // wrapping press moves to the next record.
            rows << w.data->CDS_PlusItem.recordIndex();
        }
        QCOMPARE(visited, QStringList({"ITEM_NAME", "ACC_NO", "AUTO_SHOW", "U_RATE", "ITEM_REMARK",
                                       "ITEM_ID"}));
        QCOMPARE(rows, QList<int>({0, 0, 0, 0, 0, 1}));
        // No text was typed, so passing through the editors leaves the record unchanged and the
        // set in Browse.
        QCOMPARE(w.state(), DataSetState::Browse);
        // Enter toggled the cell editor of each text cell; the dialog's handler saw every Enter.
        QCOMPARE(w.keyPresses.count(QLatin1Char('\r')), 6);
    }

    // On the last cell of the last record, Enter writes the typed text, posts it to the database
    // and appends exactly one new record; further Enters through the untouched new row append
    // nothing more.
    void enterOnLastCellPostsAndAppendsOnce() {
        auto& w = open();
        w.goTo(2, "ITEM_REMARK");
        // F2 opens the cell editor on the current text cell and gives it the focus, so the typing
        // goes into the editor.
        w.key(Qt::Key_F2);
        QVERIFY(w.grid->cellEditor()->hasFocus());
        w.type(QStringLiteral("末"));
        // There is no next record to move to, so this Enter both posts the edit and appends record
        // 3.
        w.key(Qt::Key_Return);
        // Read back from the database itself, proving the write was posted and not merely held in
        // the record set.
        QCOMPARE(db_->stored("C3", "ITEM_REMARK"), std::string("末"));
        QCOMPARE(w.state(), DataSetState::Insert);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 4);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 3);
        QCOMPARE(w.current(), QString("ITEM_ID"));
        const int r = w.row();
        // A new record starts with the sign "-" and an unchecked AUTO_SHOW box.
        QCOMPARE(w.cell(r, "P_M"), QString("-"));
        QCOMPARE(w.grid->model()->index(r, w.col("AUTO_SHOW")).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));

        // Through the untouched new row and past its last cell: no second record.
        for (int i = 0; i < 6; ++i) {
            // Six Enters walk the six tab stops of the new row and pass its last cell, which is
            // where a second append would happen.
            w.key(Qt::Key_Return);
        }
        QCOMPARE(w.current(), QString("ITEM_ID"));
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 4);
        QCOMPARE(w.state(), DataSetState::Insert);
        // The new record was never posted, so the database still holds the three original items.
        QCOMPARE(db_->itemCount(), 3);
    }

    // Each row gives a start record and field, whether the key is Shift+Tab, and the expected
    // record and field; P_M and ACC_NAME are skipped in both directions, and Shift+Tab on the very
    // first cell stays on record 0 and lands on its last cell, ITEM_REMARK.
    void tabSteps_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("toField");
        QTest::newRow("past the sign") << 0 << "ITEM_NAME" << false << 0 << "ACC_NO";
        QTest::newRow("past the name") << 0 << "ACC_NO" << false << 0 << "AUTO_SHOW";
        QTest::newRow("back past the sign") << 0 << "ACC_NO" << true << 0 << "ITEM_NAME";
        QTest::newRow("from the sign") << 0 << "P_M" << false << 0 << "ACC_NO";
        QTest::newRow("wraps forward") << 0 << "ITEM_REMARK" << false << 1 << "ITEM_ID";
        QTest::newRow("wraps back") << 1 << "ITEM_ID" << true << 0 << "ITEM_REMARK";
        QTest::newRow("back at the first") << 0 << "ITEM_ID" << true << 0 << "ITEM_REMARK";
    }
    // Runs one Tab or Shift+Tab step from the data row and checks where the cursor lands.
    void tabSteps() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(bool, back);
        QFETCH(int, toRow);
        QFETCH(QString, toField);
        auto& w = open();
        w.goTo(row, field);
        // Shift+Tab arrives as Key_Backtab with the Shift modifier, as a real keyboard delivers
        // it.
        w.key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), toRow);
        QCOMPARE(w.current(), toField);
        // Tab steps only between cells; it never moves the focus out of the grid to the next
        // widget.
        QVERIFY(w.grid->hasFocusInside());
    }

    // Unlike Tab, the arrow keys also land on P_M and ACC_NAME; Up and Left stop at the first
    // record or column, and PageDown, PageUp and the Ctrl variants jump to the last or first of
    // the three records while the column stays the same.
    void otherKeys_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("toField");
        // Modifiers go into the table as plain ints because the column is declared int; otherKeys
        // turns them back into Qt::KeyboardModifiers.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("left onto the sign")
            << 0 << "ACC_NO" << int(Qt::Key_Left) << none << 0 << "P_M";
        QTest::newRow("right onto the name")
            << 0 << "ACC_NO" << int(Qt::Key_Right) << none << 0 << "ACC_NAME";
        QTest::newRow("left at the first")
            << 0 << "ITEM_ID" << int(Qt::Key_Left) << none << 0 << "ITEM_ID";
        QTest::newRow("home") << 1 << "U_RATE" << int(Qt::Key_Home) << none << 1 << "ITEM_ID";
        QTest::newRow("end") << 1 << "ITEM_ID" << int(Qt::Key_End) << none << 1 << "ITEM_REMARK";
        QTest::newRow("down") << 0 << "U_RATE" << int(Qt::Key_Down) << none << 1 << "U_RATE";
        QTest::newRow("up") << 2 << "U_RATE" << int(Qt::Key_Up) << none << 1 << "U_RATE";
        QTest::newRow("up at the first")
            << 0 << "U_RATE" << int(Qt::Key_Up) << none << 0 << "U_RATE";
        QTest::newRow("page down")
            << 0 << "ITEM_NAME" << int(Qt::Key_PageDown) << none << 2 << "ITEM_NAME";
        QTest::newRow("page up") << 2 << "ITEM_NAME" << int(Qt::Key_PageUp) << none << 0
                                 << "ITEM_NAME";
        QTest::newRow("ctrl home")
            << 2 << "ITEM_NAME" << int(Qt::Key_Home) << ctrl << 0 << "ITEM_NAME";
        QTest::newRow("ctrl end") << 0 << "ITEM_NAME" << int(Qt::Key_End) << ctrl << 2
                                  << "ITEM_NAME";
        QTest::newRow("ctrl up") << 2 << "ITEM_NAME" << int(Qt::Key_Up) << ctrl << 0 << "ITEM_NAME";
        QTest::newRow("ctrl down")
            << 0 << "ITEM_NAME" << int(Qt::Key_Down) << ctrl << 2 << "ITEM_NAME";
        QTest::newRow("ctrl page up")
            << 2 << "ITEM_NAME" << int(Qt::Key_PageUp) << ctrl << 0 << "ITEM_NAME";
        QTest::newRow("ctrl page down")
            << 0 << "ITEM_NAME" << int(Qt::Key_PageDown) << ctrl << 2 << "ITEM_NAME";
    }
    // Presses one navigation key and checks the target cell; every case here must leave the set
    // browsing with its three records, so none of these keys may edit or append.
    void otherKeys() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, toRow);
        QFETCH(QString, toField);
        auto& w = open();
        w.goTo(row, field);
        w.key(Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), toRow);
        QCOMPARE(w.current(), toField);
        QCOMPARE(w.state(), DataSetState::Browse);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 3);
    }

    // Down on the last record appends a new one; a second Down on that untouched new record keeps
    // it rather than appending again, and Up cancels it and returns to record 2.
    void downAppendsAndUpCancels() {
        auto& w = open();
        w.goTo(2, "ITEM_NAME");
        w.key(Qt::Key_Down);
        QCOMPARE(w.state(), DataSetState::Insert);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 4);
        w.key(Qt::Key_Down);  // an untouched new last record stays
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 4);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 3);
        w.key(Qt::Key_Up);  // and Up cancels it
        QCOMPARE(w.state(), DataSetState::Browse);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 3);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 2);
        // The appended record was never posted, so the database keeps its three items throughout.
        QCOMPARE(db_->itemCount(), 3);
    }

    // Insert opens a blank record at the current position, pushing B2 down to row 2; leaving it
    // untouched, by Tab past its last cell or by Esc, cancels it without a question.
    void insertAndUntouchedCancel() {
        auto& w = open();
        w.goTo(1, "ITEM_NAME");
        w.key(Qt::Key_Insert);
        QCOMPARE(w.state(), DataSetState::Insert);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
        QCOMPARE(w.cell(1, "P_M"), QString("-"));
        QCOMPARE(w.cell(1, "ITEM_ID"), QString());
        QCOMPARE(w.cell(2, "ITEM_ID"), QString("B2"));
        // Tab past the last cell of an untouched new record in the middle cancels it.
        w.grid->setCurrentColumn(w.col("ITEM_REMARK"));
        w.key(Qt::Key_Tab);
        QCOMPARE(w.state(), DataSetState::Browse);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 3);
        // After the cancel the cursor is back on B2, the record the insert was placed before, at
        // the first column of the row.
        QCOMPARE(w.value("ITEM_ID"), QString("B2"));
        QCOMPARE(w.current(), QString("ITEM_ID"));
        // Esc on an untouched new record cancels it without asking.
        w.key(Qt::Key_Insert);
        // Armed to answer &Yes if a message box appears; the check that follows proves that no box
        // was shown at all.
        BoxAnswer none(QStringLiteral("&Yes"));
        w.key(Qt::Key_Escape);
        QVERIFY(!none.seen().shown);
        QCOMPARE(w.state(), DataSetState::Browse);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 3);
    }

    // Each row gives the button pressed in the confirmation box and the record count expected both
    // in the record set and in the database afterwards.
    void ctrlDeleteAsks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("cancel keeps") << "Cancel" << 3;
        QTest::newRow("ok deletes") << "OK" << 2;
    }
    void ctrlDeleteAsks() {
        QFETCH(QString, answer);
        QFETCH(int, count);
        auto& w = open();
        w.goTo(1, "ITEM_NAME");
        BoxAnswer box(answer);
        // Ctrl+Delete asks before it deletes; with OK the record leaves both the record set and
        // the database, with Cancel both keep three.
        w.key(Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(box.seen().shown);
        QCOMPARE(box.seen().title, QString("Confirm"));
        QCOMPARE(box.seen().text, QString("Delete record?"));
        QCOMPARE(box.seen().buttons, QStringList({"OK", "Cancel"}));
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), count);
        QCOMPARE(db_->itemCount(), count);
    }

    // "text" leaves typed text in the open editor, "record" writes it into the record with Enter
    // first, and "edit" only puts the record in Edit; an empty answer means no question is
    // expected, and state and name are what must hold after Esc.
    void escape_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::newRow("changed text") << "text"
                                      << "" << false << int(DataSetState::Edit) << "甲項";
        QTest::newRow("changed record yes")
            << "record"
            << "&Yes" << true << int(DataSetState::Browse) << "甲項";
        QTest::newRow("changed record no") << "record"
                                           << "&No" << true << int(DataSetState::Edit) << "改";
        QTest::newRow("unchanged edit") << "edit"
                                        << "" << false << int(DataSetState::Browse) << "甲項";
    }
    // With text only in the editor, Esc drops it without asking and keeps Edit; with a changed
    // record it asks, and &Yes restores the old name while &No keeps "改" and Edit; an unchanged
    // Edit is cancelled silently.
    void escape() {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(int, state);
        QFETCH(QString, name);
        auto& w = open();
        w.goTo(0, "ITEM_NAME");
        if (how == "edit") {
            // Puts the record in Edit directly on the record set, with no change made through the
            // grid.
            w.data->CDS_PlusItem.Edit();
        } else {
            w.key(Qt::Key_F2);
            w.type(QStringLiteral("改"));
            if (how == "record") {
                w.key(Qt::Key_Return);  // written; the Tab moves on to ACC_NO
                QCOMPARE(w.current(), QString("ACC_NO"));
            }
        }
        // Even when no question is expected the box is armed with &Yes, so a box that wrongly
        // appears would not block the test; the shown check catches it.
        BoxAnswer box(answer.isEmpty() ? QStringLiteral("&Yes") : answer);
        w.key(Qt::Key_Escape);
        QCOMPARE(box.seen().shown, asked);
        if (asked) {
            QCOMPARE(box.seen().title, QString("Confirm"));
            QCOMPARE(box.seen().text, QString("Discard changes to this record?"));
            QCOMPARE(box.seen().buttons, QStringList({"&Yes", "&No"}));
        }
        QCOMPARE(int(w.state()), state);
        QCOMPARE(w.value("ITEM_NAME"), name);
        QVERIFY(w.grid->cellEditor()->isHidden());
        // In every case nothing is posted, so the database still holds the original name of A1.
        QCOMPARE(db_->stored("A1", "ITEM_NAME"), std::string("甲項"));
    }

    // Both "Y" and "y" show a checked box and Space writes "N"; "X", like any other value, shows
    // unchecked and Space writes "Y".
    void checkBox_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("after");
        QTest::newRow("Y") << 0 << true << "N";
        QTest::newRow("y") << 1 << true << "N";
        QTest::newRow("X") << 2 << false << "Y";
    }
    void checkBox() {
        QFETCH(int, row);
        QFETCH(bool, checked);
        QFETCH(QString, after);
        auto& w = open();
        w.goTo(row, "AUTO_SHOW");
        const QModelIndex cell = w.grid->model()->index(w.row(), w.col("AUTO_SHOW"));
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(checked ? Qt::Checked : Qt::Unchecked));
        // Typing on the check box cell neither opens the cell editor nor starts an edit.
        w.type("a");  // a check box ignores typing
        QCOMPARE(w.state(), DataSetState::Browse);
        QVERIFY(w.grid->cellEditor()->isHidden());
        w.key(Qt::Key_Space);
        QCOMPARE(w.value("AUTO_SHOW"), after);
        QCOMPARE(w.state(), DataSetState::Edit);
        // The same model index is read again, showing that the box drawn in the cell changed along
        // with the field.
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(checked ? Qt::Unchecked : Qt::Checked));
    }

    // Whatever bytes a shop's name or remark holds (user-defined characters, a code no table
    // knows, a second code of a character), a letter typed at its end keeps every one of them.
    void storedBytesSurviveAnEdit_data() {
        // Each row names a text column and the raw bytes written into it for item A1; after an
        // edit appends x, the column must hold those same bytes followed by the single byte of x.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("user-defined name") << "ITEM_NAME" << QByteArray::fromHex("fa40fa41");
        QTest::newRow("user-defined remark") << "ITEM_REMARK" << QByteArray::fromHex("8e40");
        QTest::newRow("user-defined C6A1") << "ITEM_NAME" << QByteArray::fromHex("a4a4c6a1");
        QTest::newRow("code no table knows") << "ITEM_NAME" << QByteArray::fromHex("a3c0");
        QTest::newRow("Suzhou ten") << "ITEM_REMARK" << QByteArray::fromHex("a2cca451");
    }
    void storedBytesSurviveAnEdit() {
        QFETCH(QString, field);
        QFETCH(QByteArray, stored);
        // Only ID and name are given for these two items; the other columns are left to the
        // fixture's defaults.
        db_->setItems({{"A1", "甲項"}, {"B2", "乙項"}});
        // Writes the bytes through the database link with a bound text parameter, so they reach
        // the column unchanged; the column name comes from the data row.
        db_->link().exec(
            "update PLUS_ITEM set " + field.toStdString() + " = ? where ITEM_ID = 'A1'",
            {plusitem::db::Value::text(stored.toStdString())});
        // The window is built directly rather than through open(), which would rewrite the items
        // and lose the bytes just stored.
        w_ = std::make_unique<ItemGridWindow>(db_->config());
        auto& w = *w_;
        w.show();
        w.goTo(0, field);
        // The cell must show no U+FFFD replacement character, so every stored byte was turned into
        // a character the grid can display.
        QVERIFY(!w.cell(0, field).contains(QChar(0xFFFD)));
        w.key(Qt::Key_F2);
        QVERIFY(w.grid->cellEditor()->hasFocus());
        // End moves the editor's cursor to the end of the text, so the typed x is appended after
        // all the existing characters.
        w.key(Qt::Key_End);
        w.type("x");
        // Down leaves the record and posts it, which is what writes the bytes back.
        w.key(Qt::Key_Down);
        QCOMPARE(w.state(), DataSetState::Browse);
        // storedBytes returns hex digits, so the expected value is the hex of the stored bytes
        // followed by 78, the hex of x.
        QCOMPARE(QString::fromStdString(db_->storedBytes("A1", field.toStdString())),
                 QString::fromLatin1(stored.toHex() + "78"));
    }

    // A shop's table with fixed-length columns behaves as one with VARCHAR columns: the flag,
    // the sign, the account's name, the code handed out, and writes that find their row.
    void fixedLengthColumns() {
        // A second database whose PLUS_ITEM uses CHAR columns, for example ITEM_ID CHAR(8), so
        // values read back padded with spaces to the column length.
        GridDatabase shop(
            "itemgridchar",
            "CREATE TABLE PLUS_ITEM (ITEM_ID CHAR(8) NOT NULL, ITEM_NAME VARCHAR(20), "
            "P_M CHAR(1), ACC_NO CHAR(12), AUTO_SHOW CHAR(1), "
            "U_RATE DOUBLE PRECISION, ITEM_REMARK VARCHAR(50), ITEM_GROUP CHAR(4));"
            "CREATE UNIQUE INDEX PLUS_ITEM_ITEM_ID ON PLUS_ITEM (ITEM_ID);"
            "CREATE TABLE ACC_KIND (ACC_NO VARCHAR(20) NOT NULL, ACC_NAME VARCHAR(25), "
            "KIND_CODE VARCHAR(1), KIND_CODE_NAME VARCHAR(10));");
        // The second item gives only five values, leaving rate and remark to their defaults.
        shop.setItems({{"D04", "甲項", "+", "1101", "Y", "0", ""}, {"E05", "乙項", "-", "", "N"}});
        ItemGridWindow w(shop.config());
        w.show();
        w.goTo(0, "AUTO_SHOW");
        // "D04" in a CHAR(8) column reads as D04 followed by five spaces, eight characters in all.
        QCOMPARE(w.value("ITEM_ID"), QString("D04     "));
        QCOMPARE(w.value("P_M"), QString("+"));
        QCOMPARE(w.value("AUTO_SHOW"), QString("Y"));
        // The account name is still found for the value read from the CHAR(12) account column.
        QCOMPARE(w.cell(w.row(), "ACC_NAME"), QString("現金"));
        const QModelIndex cell = w.grid->model()->index(w.row(), w.col("AUTO_SHOW"));
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        w.key(Qt::Key_Space);
        QCOMPARE(w.value("AUTO_SHOW"), QString("N"));
        w.key(Qt::Key_Down);  // posts: the write finds the row by its values as read
        QCOMPARE(w.state(), DataSetState::Browse);
        // No change is left pending after the post.
        QCOMPARE(w.data->CDS_PlusItem.changeCount(), 0);
        QCOMPARE(shop.stored("D04", "AUTO_SHOW"), std::string("N"));
        // Down moved to E05, whose AUTO_SHOW "N" must read as an unchecked box.
        QCOMPARE(w.value("ITEM_ID"), QString("E05     "));
        QCOMPARE(w.value("AUTO_SHOW"), QString("N"));
        // The sibling in row 1 of the same column is E05's box.
        QCOMPARE(cell.sibling(1, cell.column()).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
    }

    // After the record set puts the focus back on a cell (a refused code), typing replaces its
    // text even when the focus coming back dropped the selection; a cursor the user placed in it
    // is kept.
    void typingReplacesTheCellTheFocusWasPutOn_data() {
        // With the selection lost, typing E09 replaces E01 whole; with the cursor after the first
        // character, E,0,9 are inserted there: E then EE01 then EE001, and the 9 is refused
        // because the code holds at most 5 bytes.
        QTest::addColumn<bool>("userPlacedCursor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("selection lost") << false << "E09";
        QTest::newRow("cursor placed by the user") << true << "EE001";  // within 5 bytes
    }
    void typingReplacesTheCellTheFocusWasPutOn() {
        QFETCH(bool, userPlacedCursor);
        QFETCH(QString, expected);
        auto& w = open();
        w.goTo(0, "ITEM_ID");
        // Insert opens a new record at row 0, and the typed code goes into its ITEM_ID.
        w.key(Qt::Key_Insert);
        w.type("E01");
        // Tab takes the code and moves on to ITEM_NAME, where n is typed, so the focus really left
        // the code cell.
        w.key(Qt::Key_Tab);
        w.type("n");
        QCOMPARE(w.current(), QString("ITEM_NAME"));
        // The data source puts the focus back on the code field, as it does when a code is
        // refused.
        w.data->DataSource1.focusField(w.data->CDS_PlusItemITEM_ID);
        QCOMPARE(w.current(), QString("ITEM_ID"));
        CellEditor* editor = w.grid->cellEditor();
        QVERIFY(!editor->isHidden());
        QCOMPARE(editor->text(), QString("E01"));
        // Together with end(false) this leaves the editor with no selection and the cursor at the
        // end of the text.
        editor->deselect();  // as a focus change through the window system may leave it
        editor->end(false);
        if (userPlacedCursor) {
            // The case where the user has placed the cursor, which the editor must respect.
            editor->setCursorPosition(1);
        }
        w.type("E09");
        QCOMPARE(editor->text(), expected);
    }

    // A click on a box that is not current only makes it current, and a single click on the
    // current box does not toggle it either; only a double click toggles, turning y into N.
    void checkBoxByMouse() {
        auto& w = open();
        w.goTo(0, "ITEM_NAME");
        w.click(1, "AUTO_SHOW");
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
        QCOMPARE(w.current(), QString("AUTO_SHOW"));
        QCOMPARE(w.value("AUTO_SHOW"), QString("y"));
        QCOMPARE(w.state(), DataSetState::Browse);
        w.click(1, "AUTO_SHOW");  // a single click on the current box does nothing either
        QCOMPARE(w.value("AUTO_SHOW"), QString("y"));
        w.doubleClick(1, "AUTO_SHOW");
        QCOMPARE(w.value("AUTO_SHOW"), QString("N"));
    }

    // Covers cells that Tab skips, P_M and ACC_NAME, as well as the cells with their own editors
    // and a plain text cell.
    void clickMakesCellCurrent_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::newRow("sign") << 1 << "P_M";
        QTest::newRow("account name") << 2 << "ACC_NAME";
        QTest::newRow("account") << 1 << "ACC_NO";
        QTest::newRow("remark") << 0 << "ITEM_REMARK";
    }
    // A click makes any cell current without opening an editor, and the focus stays on the view.
    void clickMakesCellCurrent() {
        QFETCH(int, row);
        QFETCH(QString, field);
        auto& w = open();
        w.goTo(0, "ITEM_ID");
        w.click(row, field);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), row);
        QCOMPARE(w.current(), field);
        QVERIFY(w.grid->cellEditor()->isHidden());
        QVERIFY(w.grid->view()->hasFocus());
    }

    // The first click only makes the cell current; a second click on the now current text cell
    // opens the cell editor with the cell's text.
    void clickOnCurrentTextCellOpensEditor() {
        auto& w = open();
        w.goTo(0, "ITEM_ID");
        w.click(1, "ITEM_NAME");
        QVERIFY(w.grid->cellEditor()->isHidden());
        w.click(1, "ITEM_NAME");
        QVERIFY(!w.grid->cellEditor()->isHidden());
        QVERIFY(w.grid->cellEditor()->hasFocus());
        QCOMPARE(w.grid->cellEditor()->text(), QString("乙項"));
    }

    // Posting a new record with an empty ITEM_NAME shows the required-field message, then moves
    // the current column to ITEM_NAME and keeps the record in Insert with its code.
    void requiredFieldMakesItsColumnCurrent() {
        auto& w = open();
        w.goTo(0, "ITEM_ID");
        w.key(Qt::Key_Insert);
        w.type(QStringLiteral("Z9"));
        w.key(Qt::Key_Return);
        // This Enter passes over the empty name, leaving ITEM_NAME blank, and moves on to ACC_NO.
        w.key(Qt::Key_Return);
        QCOMPARE(w.current(), QString("ACC_NO"));
        BoxAnswer box(QStringLiteral("OK"));
        // Down tries to leave the record, which requires posting it.
        w.key(Qt::Key_Down);
        QVERIFY(box.seen().shown);
        QCOMPARE(box.seen().text, QString("Field '項目名稱' must have a value."));
        QCOMPARE(w.current(), QString("ITEM_NAME"));
        QCOMPARE(w.state(), DataSetState::Insert);
        QCOMPARE(w.value("ITEM_ID"), QString("Z9"));
        QVERIFY(w.grid->hasFocusInside());
    }

    // The combo sits over the current P_M cell and the lookup over the current ACC_NO cell, each
    // exactly on the cell's rectangle; elsewhere both are hidden, and they show only while the
    // grid has the focus.
    void editorsFollowTheCurrentCell() {
        auto& w = open();
        w.goTo(0, "ITEM_NAME");
        QVERIFY(w.lookup->isHidden());
        QVERIFY(w.combo->isHidden());
        w.key(Qt::Key_Right);
        QCOMPARE(w.current(), QString("P_M"));
        QVERIFY(!w.combo->isHidden());
        QVERIFY(w.lookup->isHidden());
        QCOMPARE(w.combo->geometry(), w.grid->cellRect(0, w.col("P_M")));
        QCOMPARE(w.combo->text(), QString("-"));
        w.key(Qt::Key_Right);
        QVERIFY(w.combo->isHidden());
        QVERIFY(!w.lookup->isHidden());
        QCOMPARE(w.lookup->geometry(), w.grid->cellRect(0, w.col("ACC_NO")));
        QCOMPARE(w.lookup->text(), QString("1101"));
        QVERIFY(!w.lookup->hasFrame());
        QCOMPARE(w.lookup->font(), w.grid->font());
        // The lookup is shown over the cell, but the keyboard focus stays in the grid until F2 or
        // Alt+Down.
        QVERIFY(w.grid->view()->hasFocus());  // shown, but the focus stays in the grid
        w.key(Qt::Key_Down);
        // Down moves the lookup to the same column of record 1 and loads that record's account.
        QCOMPARE(w.lookup->geometry(), w.grid->cellRect(1, w.col("ACC_NO")));
        QCOMPARE(w.lookup->text(), QString("2101"));
        w.key(Qt::Key_Right);
        QVERIFY(w.lookup->isHidden());
        QVERIFY(w.combo->isHidden());
        // Shown only while the grid has the focus.
        w.key(Qt::Key_Left);
        QVERIFY(!w.lookup->isHidden());
        w.other->setFocus();
        // Lets the focus change and the events it triggers run before the check.
        w.settle();
        QVERIFY(w.lookup->isHidden());
        w.grid->setFocus();
        w.settle();
        QVERIFY(!w.lookup->isHidden());
    }

    // Leaving the grid writes text pending in the cell editor into the record, leaving it in Edit,
    // and cancels an untouched new record.
    void leavingTheGrid() {
        auto& w = open();
        // Pending text is written.
        w.goTo(0, "ITEM_NAME");
        w.key(Qt::Key_F2);
        w.type(QStringLiteral("新"));
        w.other->setFocus();
        w.settle();
        QCOMPARE(w.value("ITEM_NAME"), QString("新"));
        QCOMPARE(w.state(), DataSetState::Edit);
        QVERIFY(w.grid->cellEditor()->isHidden());
        // Drops the edit so that the second part starts from Browse.
        w.data->CDS_PlusItem.Cancel();
        // An untouched new record is cancelled.
        w.grid->setFocus();
        w.settle();
        w.key(Qt::Key_Insert);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 4);
        w.other->setFocus();
        w.settle();
        QCOMPARE(w.state(), DataSetState::Browse);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 3);
    }

    // Opening the account list moves the focus into the lookup, but that does not count as leaving
    // the grid: the untouched new record survives, and Esc closes only the list.
    void accountListIsNoLeaving() {
        auto& w = open();
        w.goTo(0, "ITEM_NAME");
        w.key(Qt::Key_Insert);
        w.grid->setCurrentColumn(w.col("ACC_NO"));
        // Alt+Down opens the lookup's list.
        w.key(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.lookup->listVisible());
        QVERIFY(w.lookup->hasFocus());
        QCOMPARE(w.state(), DataSetState::Insert);
        QCOMPARE(w.data->CDS_PlusItem.recordCount(), 4);
        QVERIFY(!w.lookup->isHidden());
        w.key(Qt::Key_Escape);
        QVERIFY(!w.lookup->listVisible());
        QCOMPARE(w.state(), DataSetState::Insert);
    }

    // The record set keeps a window as many records long as the grid shows rows; the record scroll
    // bar runs over all records, from 0 to one less than the count.
    void windowFollowsTheVisibleRows() {
        std::vector<std::vector<std::string>> items;
        for (int i = 0; i < 30; ++i) {
            // IDs N00 to N29; the prefix N0 pads the first ten to two digits, and odd i take
            // account 1101, even i 2101.
            const std::string id = (i < 10 ? "N0" : "N") + std::to_string(i);
            items.push_back({id, "name" + std::to_string(i), "-", i % 2 ? "1101" : "2101"});
        }
        auto& w = open(items);
        const int shown = w.grid->visibleRowCount();
        QVERIFY(shown > 1 && shown < 30);
        QCOMPARE(w.data->CDS_PlusItem.windowCount(), shown);
        QCOMPARE(w.grid->model()->rowCount(), shown);
        for (int r = 0; r < shown; ++r) {
            // Every shown row has its account name filled in, not only the current one.
            QVERIFY(!w.cell(r, "ACC_NAME").isEmpty());
        }
        w.key(Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End reaches record 29, the last of 30, which is also the scroll bar's maximum.
        QCOMPARE(w.grid->recordScrollBar()->value(), 29);
        QCOMPARE(w.grid->recordScrollBar()->maximum(), 29);
        QCOMPARE(w.cell(shown - 1, "ITEM_ID"), QString("N29"));
        // Record 29 has an odd index, so its account is 1101.
        QCOMPARE(w.cell(shown - 1, "ACC_NAME"), QString("現金"));
        w.key(Qt::Key_PageUp);
        // PageUp moves back by one screen, that is by the number of shown rows.
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 29 - shown);
        QCOMPARE(w.grid->recordScrollBar()->value(), 29 - shown);
        // The scroll bar moves the cursor.
        w.grid->recordScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 0);
        // A taller grid shows more records.
        w.grid->resize(w.grid->width(), w.grid->height() + 100);
        w.settle();
        QVERIFY(w.grid->visibleRowCount() > shown);
        QCOMPARE(w.data->CDS_PlusItem.windowCount(), w.grid->visibleRowCount());
    }

    // Sideways the grid moves by whole columns: the item code stays at the left edge, the first
    // column shown beside it starts at its right edge, and the current column is always shown
    // whole, clear of the code.
    void sidewaysByWholeColumns() {
        // Drives every kind of sideways move and checks after each step that the code column stays
        // at x 0, the first scrolled column starts right at its edge, and the current cell lies
        // whole inside the viewport.
        auto& w = open();
        w.goTo(0, "ITEM_ID");
        GridView* view = w.grid->view();
        const int width = view->viewport()->width();
        QVERIFY(view->horizontalHeader()->length() > width);  // the columns do not all fit
        // True when the code column begins at 0 and the column found at the code's right edge also
        // begins exactly there, so no column is cut off behind the code.
        const auto aligned = [&] {
            const int frozen = view->frozenWidth();
            return w.grid->cellRect(0, w.col("ITEM_ID")).left() == 0 &&
                   view->columnViewportPosition(view->columnAt(frozen)) == frozen;
        };
        QStringList wrong;
        // Collects the steps that break the rule instead of failing at once, so a single run
        // reports all of them; the current code cell itself is allowed to start at 0.
        auto check = [&](const QString& step) {
            const int frozen = w.current() == "ITEM_ID" ? 0 : view->frozenWidth();
            const QRect cell = w.grid->cellRect(w.row(), w.grid->currentColumn());
            if (!aligned() || cell.left() < frozen || cell.right() >= width) {
                wrong << QStringLiteral("%1 at %2 (code %3 wide, cell %4-%5 of %6)")
                             .arg(step, w.current())
                             .arg(frozen)
                             .arg(cell.left())
                             .arg(cell.right())
                             .arg(width);
            }
        };
        // One Right per column is enough to reach the last column from ITEM_ID; the Left loop then
        // walks all the way back.
        for (int i = 0; i < w.grid->columnCount(); ++i) {
            w.key(Qt::Key_Right);
            check("Right");
        }
        for (int i = 0; i < w.grid->columnCount(); ++i) {
            w.key(Qt::Key_Left);
            check("Left");
        }
        // Seven Tabs from ITEM_ID pass ITEM_REMARK and wrap onto ITEM_ID and ITEM_NAME of the next
        // record.
        for (int i = 0; i < 7; ++i) {
            w.key(Qt::Key_Tab);
            check("Tab");
        }
        w.key(Qt::Key_End);
        check("End");
        w.key(Qt::Key_Home);
        check("Home");
        // The scroll bar, too, moves by whole columns, a column a step, as far as the last
        // column shows whole.
        QScrollBar* bar = view->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Each single step moves one whole column: after a step with value v, the column beside
        // the code is at visual position v+1.
        while (bar->value() < bar->maximum()) {
            const int before = bar->value();
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            w.settle();
            QCOMPARE(bar->value(), before + 1);
            QVERIFY(aligned());
            QCOMPARE(view->horizontalHeader()->visualIndex(view->columnAt(view->frozenWidth())),
                     bar->value() + 1);
        }
        // At the maximum, the column at the last visual position must fit whole inside the
        // viewport.
        const int last = view->horizontalHeader()->logicalIndex(w.grid->columnCount() - 1);
        QVERIFY(view->columnViewportPosition(last) + view->columnWidth(last) <= width);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    }

    // The cell editor aligns its text as its column does.
    void editorAlignsAsItsColumn() {
        // U_RATE's editor is right-aligned like its column, and ITEM_REMARK's is left-aligned.
        auto& w = open();
        w.goTo(1, "U_RATE");
        w.key(Qt::Key_F2);
        QVERIFY(w.grid->cellEditor()->isVisible());
        QCOMPARE(w.grid->cellEditor()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        w.key(Qt::Key_Tab);
        QCOMPARE(w.current(), QString("ITEM_REMARK"));
        w.key(Qt::Key_F2);
        QCOMPARE(w.grid->cellEditor()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    // The grid squeezed to nothing (the window rolled up) or grown to hold every record (the
    // window maximised) and given its size back shows the rows it showed before.
    void rowsComeBackAfterAResize_data() {
        // Height 0 squeezes the grid to no rows; 2000 is taller than all thirty records need.
        QTest::addColumn<int>("height");
        QTest::newRow("rolled up") << 0;
        QTest::newRow("maximised") << 2000;
    }

    // Squeezing or growing the grid and then restoring it must bring back the same first record of
    // the window and the same row for the cursor; only a move made while grown may change them.
    void rowsComeBackAfterAResize() {
        QFETCH(int, height);
        std::vector<std::vector<std::string>> items;
        for (int i = 0; i < 30; ++i) {
            // Thirty items with IDs N100 to N129, so record i has ID N followed by 100+i.
            items.push_back({"N" + std::to_string(100 + i), "name"});
        }
        auto& w = open(items);
        w.goTo(15, "ITEM_ID");
        // From record 15, two Ups land on record 13, whose ID is N113, somewhere inside the window
        // rather than at its edge.
        w.key(Qt::Key_Up);
        w.key(Qt::Key_Up);
        const int first = w.data->CDS_PlusItem.windowFirst();
        const int row = w.row();
        QVERIFY(row > 0 && row < w.grid->visibleRowCount() - 1);  // neither top nor bottom
        const QSize size = w.grid->size();
        w.grid->resize(size.width(), height);
        w.settle();
        w.grid->resize(size);
        w.settle();
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 13);
        QCOMPARE(w.data->CDS_PlusItem.windowFirst(), first);
        QCOMPARE(w.row(), row);
        QCOMPARE(w.cell(row, "ITEM_ID"), QString("N113"));
        // A move while grown is the user's: the window follows it as usual.
        w.grid->resize(size.width(), 2000);
        w.settle();
        // A cursor move made while grown counts, so after the restore the window starts at record
        // 0.
        w.key(Qt::Key_Home, Qt::ControlModifier);
        w.grid->resize(size);
        w.settle();
        QCOMPARE(w.data->CDS_PlusItem.windowFirst(), 0);
        QCOMPARE(w.row(), 0);
    }

    // Checks the eight column titles, each column's width, the rate column's right alignment, and
    // that the headers can be moved but not clicked.
    void columnsAsDefined() {
        auto& w = open();
        const QStringList titles = {"項目代號", "項目名稱", "加減項+/-", "會計科目",
                                    "科目名稱", "沖帳帶出", "折扣率%",   "備註"};
        // Widths in characters: a column takes that many widths of '0' plus 4 pixels, or its title
        // width plus 4, whichever is wider; for P_M, 1 character loses to its title.
        const QList<int> widths = {8, 20, 1, 20, 30, 1, 10, 42};
        QCOMPARE(w.grid->columnCount(), 8);
        const QFont font = w.grid->font();
        const QFont titleFont = w.grid->view()->horizontalHeader()->font();
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(w.grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                     titles[c]);
            const int data = widths[c] * QFontMetrics(font).horizontalAdvance('0') + 4;
            const int title = QFontMetrics(titleFont).horizontalAdvance(titles[c]) + 4;
            QCOMPARE(w.grid->view()->columnWidth(c), std::max(data, title));
        }
        // The sign and the check box take the widths of their titles.
        QVERIFY(w.grid->view()->columnWidth(w.col("P_M")) >
                QFontMetrics(font).horizontalAdvance('0') + 4);
        QCOMPARE(
            Qt::Alignment(
                w.grid->model()->index(0, w.col("U_RATE")).data(Qt::TextAlignmentRole).toInt()),
            Qt::AlignRight | Qt::AlignVCenter);
        // Header sections can be dragged to reorder the columns, but a click on a title does
        // nothing.
        QVERIFY(!w.grid->view()->horizontalHeader()->sectionsClickable());
        QVERIFY(w.grid->view()->horizontalHeader()->sectionsMovable());
        // The definitions went to the fields.
        QCOMPARE(w.data->CDS_PlusItemU_RATE.displayWidth(), 10);
    }

    // After a column is dragged to a new place, Tab follows the new visual order, and the lookup
    // follows ACC_NO to its new position.
    void movedColumnsChangeTheTabOrder() {
        auto& w = open();
        QHeaderView* titles = w.grid->view()->horizontalHeader();
        // Before the move, ACC_NO's logical index equals its visual index, so it is moved to
        // visual place 1.
        titles->moveSection(w.col("ACC_NO"), 1);  // ITEM_ID, ACC_NO, ITEM_NAME, ...
        w.goTo(0, "ITEM_ID");
        w.key(Qt::Key_Tab);
        QCOMPARE(w.current(), QString("ACC_NO"));
        QCOMPARE(w.lookup->geometry(), w.grid->cellRect(0, w.col("ACC_NO")));
        w.key(Qt::Key_Tab);
        QCOMPARE(w.current(), QString("ITEM_NAME"));
    }

    // Delete on a text cell opens the editor with the text removed and starts an edit, and Esc
    // then restores the value and returns the focus to the view; F2 on ACC_NO moves the focus into
    // the lookup with its text selected and the list closed.
    void deleteAndF2OpenEditors() {
        auto& w = open();
        w.goTo(0, "ITEM_NAME");
        w.key(Qt::Key_Delete);  // opens the cell editor and deletes in it
        QVERIFY(w.grid->cellEditor()->hasFocus());
        QCOMPARE(w.grid->cellEditor()->text(), QString());
        QCOMPARE(w.state(), DataSetState::Edit);
        w.key(Qt::Key_Escape);
        QCOMPARE(w.value("ITEM_NAME"), QString("甲項"));
        QVERIFY(w.grid->view()->hasFocus());
        // F2 on an editor cell moves the focus into the editor.
        w.grid->setCurrentColumn(w.col("ACC_NO"));
        w.key(Qt::Key_F2);
        QVERIFY(w.lookup->hasFocus());
        QCOMPARE(w.lookup->selectedText(), QString("1101"));
        QVERIFY(!w.lookup->listVisible());
    }

    // A wheel turn over the grid moves the record cursor instead of scrolling.
    void wheelMovesTheCursor() {
        auto& w = open();
        w.goTo(0, "ITEM_NAME");
        const QPoint at = w.cellCentre(0, "ITEM_NAME");
        // An angle delta of -120 is one notch toward the user, which moves one record down.
        QWheelEvent wheel(at, w.grid->view()->viewport()->mapToGlobal(at), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.grid->view()->viewport(), &wheel);
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
    }

    // When writing pending text fails as the focus leaves the grid, an error box is shown and the
    // focus goes back to the editor with the bad text kept.
    void failedWriteOnLeavingReturnsTheFocus() {
        auto& w = open();
        w.goTo(1, "U_RATE");
        w.type("-");
        BoxAnswer box(QStringLiteral("OK"));
        w.other->setFocus();
        // Polls, because the box appears only once the focus change has been processed.
        QTRY_VERIFY(box.seen().shown);
        w.settle();
        QCOMPARE(box.seen().text,
                 QString("'-' is not a valid floating point value for field '折扣率%'"));
        QVERIFY(w.grid->cellEditor()->hasFocus());
        QCOMPARE(w.grid->cellEditor()->text(), QString("-"));
        QCOMPARE(w.current(), QString("U_RATE"));
    }

    // In the real dialog, Enter sent to its window moves the grid from tab stop to tab stop, and
    // the lookup lives inside the grid's viewport.
    void inTheDialogEnterMovesOn() {
        auto form = plusitem::dialog::TFormPlusItem::create(db_->config().locator());
        db_->setItems(gridItems);
        // The form was created before the items were set, so Refresh reads them again.
        form->data().CDS_PlusItem.Refresh();
        form->show();
        QApplication::setActiveWindow(form.get());
        // Key events are sent to the window, so it must be active before they are sent.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        DataGrid* grid = form->wwDBGrid1;
        QVERIFY(grid->visibleRowCount() > 3);
        // The grid has room for more than three rows, but the model holds only the three records
        // there are.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->cellText(1, grid->columnIndex("ACC_NAME")), QString("應付帳款"));
        grid->setFocus();
        QStringList visited;
        for (int i = 0; i < 3; ++i) {
            // Sent to the dialog's window handle, so the key passes through the dialog's own
            // handling as real input would.
            QTest::sendKeyEvent(QTest::Click, form->windowHandle(), Qt::Key_Return, "\r",
                                Qt::NoModifier);
            ItemGridWindow::settle();
            visited << grid->currentFieldName();
        }
        QCOMPARE(visited, QStringList({"ITEM_NAME", "ACC_NO", "AUTO_SHOW"}));
        QCOMPARE(form->wwDBLookupCombo1->parentWidget(), grid->view()->viewport());
        form->hide();
    }

    // The grid view exposes an accessible table whose cells report their text as their name.
    void cellsAreAccessible() {
        auto& w = open();
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.grid->view());
        QVERIFY(table != nullptr);
        QVERIFY(table->tableInterface() != nullptr);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(1, w.col("ITEM_NAME"));
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), QString("乙項"));
    }
};

// Runs every test function with the command-line options of QTest and returns its result, nonzero
// when a test failed.
int runItemGridTest(int argc, char** argv) {
    ItemGridTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ItemGridTest.moc"

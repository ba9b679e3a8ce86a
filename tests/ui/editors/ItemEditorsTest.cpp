// The editors of the item grid: the cell editor's code page 950 byte limits and number
// characters, the account editor with its list, incremental search and free text, and the sign
// editor, over a real record set on a real database.
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include "ItemGridFixture.h"
#include "UiTestSupport.h"
#include "plusitem/ui/InsertionFilter.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::db::DataSetState;

namespace {

// The rows every test opens with, keyed by the ids A1, B2 and C3 that the database checks use. The
// tests rely on row 0's account 1101, row 1's account 2101 and rate 2.5, and row 2's empty account
// and sign "*".
const std::vector<std::vector<std::string>> threeItems = {
    {"A1", "甲項", "-", "1101", "Y", "0", "備一"},
    {"B2", "乙項", "+", "2101", "y", "2.5", ""},
    {"C3", "丙項", "*", "", "X", "", ""},
};

// Joins n copies of s, giving an empty string when n is zero or less; used to build text just past
// a field's byte limit, such as eleven two-byte characters for a name that takes ten.
QString repeat(const QString& s, int n) {
    QString out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

}  // namespace

// Each test opens a fresh window on the shared database, drives it with keys, mouse clicks and
// input-method events, and checks the editor's text, the record's state and what reached the
// database.
class ItemEditorsTest : public QObject {
    Q_OBJECT
  private:
    // Created once in initTestCase and shared by every test function, so each test must start from
    // rows it writes itself (see open).
    std::unique_ptr<GridDatabase> db_;
    // Rebuilt by open for each test and dropped in cleanup, so a window never outlives the test
    // that made it.
    std::unique_ptr<ItemGridWindow> w_;

    // Writes threeItems into the given database before the window is built from its configuration,
    // so edits from earlier tests do not carry over; the returned reference stays valid until w_
    // is reset.
    ItemGridWindow& open(GridDatabase& db) {
        db.setItems(threeItems);
        w_ = std::make_unique<ItemGridWindow>(db.config());
        w_->show();
        return *w_;
    }
    ItemGridWindow& open() { return open(*db_); }
    // The decimal separator the record set formats with, so rate tests type and compare numbers
    // without assuming a period.
    QString separator() const {
        return QString(QLatin1Char(w_->data->CDS_PlusItem.formatSettings().decimalSeparator));
    }

  private slots:
    void initTestCase() { db_ = std::make_unique<GridDatabase>("itemeditors"); }
    // Destroys each test's window before the next test function opens its own.
    void cleanup() { w_.reset(); }
    void cleanupTestCase() { db_.reset(); }

    // Each row feeds one insertion to a fresh filter: limit is a byte limit where 0 means none,
    // and taken is the part of inserted that survives. In "chinese counts two", limit 5 takes 中文
    // at 4 bytes, since a third two-byte character would reach 6. In "selection replaced",
    // removing three of abcde leaves 2 bytes, so a 2-byte character fits within 4.
    void insertionFilter_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("taken");
        QTest::newRow("fits") << 5 << false << "ab" << 2 << 0 << "cde"
                              << "cde";
        QTest::newRow("cut at the limit") << 5 << false << "ab" << 2 << 0 << "cdefg"
                                          << "cde";
        QTest::newRow("chinese counts two") << 5 << false << "" << 0 << 0 << "中文字"
                                            << "中文";
        QTest::newRow("never half a character") << 5 << false << "abcd" << 4 << 0 << "中"
                                                << "";
        QTest::newRow("selection replaced") << 5 << false << "abcde" << 1 << 3 << "中"
                                            << "中";
        QTest::newRow("no code page 950 form") << 0 << false << "" << 0 << 0 << "a한😀b"
                                               << "ab";
        QTest::newRow("control characters") << 0 << false << "" << 0 << 0 << "a\tb\nc"
                                            << "abc";
        QTest::newRow("number characters") << 0 << true << "" << 0 << 0 << "1a2.5e-3x+E"
                                           << "12.5e-3+E";
        QTest::newRow("no limit") << 0 << false << "" << 0 << 0 << repeat("中", 40)
                                  << repeat("中", 40);
    }
    void insertionFilter() {
        QFETCH(int, limit);
        QFETCH(bool, number);
        QFETCH(QString, current);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, inserted);
        QFETCH(QString, taken);
        // A fresh filter with limit 0 accepts any length; only the number rows narrow which
        // characters it accepts, and control characters are dropped either way.
        InsertionFilter filter;
        filter.setByteLimit(limit);
        // With '.' as separator, digits, the separator, e, E, + and - survive, and a and x are
        // dropped.
        if (number) {
            filter.setAccept(InsertionFilter::numberCharacters('.'));
        }
        QCOMPARE(filter.accepted(current, selStart, selLength, inserted), taken);
    }

    // The rows imply byte limits of 5 for ITEM_ID, 20 for ITEM_NAME and 50 for ITEM_REMARK. Typing
    // filters each character alone, so "中文字a" becomes "中文a": 字 would make 6 bytes and is refused,
    // yet a still fits at 5. A paste is one insertion cut at the first character that does not
    // fit, so the same text gives "中文".
    void cellEditorTakesWhatFits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("typed ascii") << "ITEM_ID"
                                     << "typed"
                                     << "ABCDEFG"
                                     << "ABCDE";
        QTest::newRow("typed chinese") << "ITEM_ID"
                                       << "typed"
                                       << "中文字a"
                                       << "中文a";
        QTest::newRow("pasted chinese") << "ITEM_ID"
                                        << "pasted"
                                        << "中文字a"
                                        << "中文";
        QTest::newRow("pasted name") << "ITEM_NAME"
                                     << "pasted" << repeat("名", 11) << repeat("名", 10);
        QTest::newRow("committed name") << "ITEM_NAME"
                                        << "committed" << repeat("名", 11) << repeat("名", 10);
        QTest::newRow("typed remark") << "ITEM_REMARK"
                                      << "typed"
                                      << "a한b😀c"
                                      << "abc";
        QTest::newRow("pasted remark") << "ITEM_REMARK"
                                       << "pasted" << repeat("備", 26) << repeat("備", 25);
    }
    void cellEditorTakesWhatFits() {
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        auto& w = open();
        w.goTo(0, field);
        // Three ways in: keys one at a time, a paste over the text that F2 selects, or an
        // input-method commit sent to the grid view while no editor is open.
        if (how == "typed") {
            w.type(text);
        } else if (how == "pasted") {
            QApplication::clipboard()->setText(text);
            w.key(Qt::Key_F2);  // opens the editor with its text selected
            w.key(Qt::Key_V, Qt::ControlModifier);
        } else {
            // An input method commits several characters at once into the grid itself.
            QVERIFY(w.grid->view()->hasFocus());
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(w.grid->view(), &commit);
            w.settle();
        }
        // Every way must end with the cell editor focused, holding only what fits, and the record
        // in edit state.
        QVERIFY(w.grid->cellEditor()->hasFocus());
        QCOMPARE(w.grid->cellEditor()->text(), stored);
        QCOMPARE(w.state(), DataSetState::Edit);
        // Return writes the editor's text into the cell; the Down that follows leaves the record,
        // so it is posted to the database.
        w.key(Qt::Key_Return);
        QCOMPARE(w.cell(0, field), stored);
        w.key(Qt::Key_Down);  // posted and written through
        // Editing ITEM_ID changes the row's key, so the stored value is looked up under the new
        // id; other fields stay under A1.
        const std::string id = field == "ITEM_ID" ? stored.toStdString() : "A1";
        QCOMPARE(QString::fromStdString(db_->stored(id, field.toStdString())), stored);
    }

    // An input method's composition typed into the grid: the pre-edit opens the cell editor
    // and shows there as it is composed; a cancel leaves the record as it was; a commit keeps
    // the field's byte limit.
    void composingInTheGrid_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("preedits");
        QTest::addColumn<QString>("commit");  // null: the composition is cancelled
        QTest::addColumn<QString>("stored");
        QTest::newRow("pre-edit, updated, commit")
            << "ITEM_NAME" << QStringList{"ㄐ", "ㄐㄧㄚ"} << "甲乙"
            << "甲乙";
        QTest::newRow("pre-edit, cancel")
            << "ITEM_NAME" << QStringList{"ㄐ", "ㄐㄧ"} << QString() << "甲項";
        QTest::newRow("commit that does not fit") << "ITEM_ID" << QStringList{"ㄓ"} << "中文字"
                                                  << "中文";
    }

    void composingInTheGrid() {
        QFETCH(QString, field);
        QFETCH(QStringList, preedits);
        QFETCH(QString, commit);
        QFETCH(QString, stored);
        auto& w = open();
        w.goTo(0, field);
        // Kept so the cancel row can check that the record ends where it began.
        const QString before = w.value(field);
        CellEditor* editor = w.grid->cellEditor();
        QVERIFY(w.grid->view()->hasFocus());
        for (const QString& preedit : preedits) {
            // As Qt delivers it: to the object that has the focus.
            QInputMethodEvent event(preedit, {});
            QApplication::sendEvent(QApplication::focusObject(), &event);
            w.settle();
            QVERIFY(editor->isVisible());
            QVERIFY(editor->hasFocus());
            QCOMPARE(w.state(), DataSetState::Edit);
            // The pre-edit replaces the cell's text and is drawn in the cell: more columns of
            // ink than a text cursor alone.
            QCOMPARE(editor->text(), QString());
            const QImage shown = renderOn(editor, Qt::white);
            // Counts columns that have at least one pixel darker than gray 160, breaking at the
            // first such pixel so each column counts once. Four inked columns per pre-edit
            // character is the least the test accepts as drawn text.
            int inked = 0;
            for (int x = 0; x < shown.width(); ++x) {
                for (int y = 0; y < shown.height(); ++y) {
                    if (qGray(shown.pixel(x, y)) < 160) {
                        ++inked;
                        break;
                    }
                }
            }
            QVERIFY2(inked >= 4 * preedit.size(), "the pre-edit is not drawn in the editor");
        }
        // An end event with a commit string commits it; without one the composition is dropped,
        // which is how the cancel row is sent.
        QInputMethodEvent end;
        if (!commit.isNull()) {
            end.setCommitString(commit);
        }
        QApplication::sendEvent(QApplication::focusObject(), &end);
        w.settle();
        QCOMPARE(editor->text(), stored);
        // Tab writes the editor into the cell and moves on; Down then posts the record.
        w.key(Qt::Key_Tab);
        QCOMPARE(w.cell(0, field), stored);
        w.key(Qt::Key_Down);
        const std::string id = field == "ITEM_ID" ? stored.toStdString() : "A1";
        QCOMPARE(QString::fromStdString(db_->stored(id, field.toStdString())), stored);
        // A cancelled composition must leave the database holding the value the cell had before.
        if (commit.isNull()) {
            QCOMPARE(stored, before);
        }
    }

    void rateTakesNumberCharacters() {
        auto& w = open();
        w.goTo(1, "U_RATE");
        // Types 1a2, the separator, 5 and x; the number filter drops a and x, so the editor shows
        // 12, separator, 5 and the field reads 12.5.
        w.type("1a2" + separator() + "5x");
        QCOMPARE(w.grid->cellEditor()->text(), "12" + separator() + "5");
        w.key(Qt::Key_Return);
        QCOMPARE(w.data->CDS_PlusItemU_RATE.asFloat(), 12.5);
        // Return posts the value and moves the current column on to ITEM_REMARK.
        QCOMPARE(w.current(), QString("ITEM_REMARK"));
    }

    void loneSignFailsToConvert() {
        auto& w = open();
        w.goTo(1, "U_RATE");
        // A lone minus passes the number filter but is not a number, so the conversion fails when
        // Return writes it.
        w.type("-");
        // Answers the message box raised by the failed conversion with OK and records its text.
        BoxAnswer box(QStringLiteral("OK"));
        w.key(Qt::Key_Return);
        QVERIFY(box.seen().shown);
        QCOMPARE(box.seen().text,
                 QString("'-' is not a valid floating point value for field '折扣率%'"));
        // After the error the editor keeps the focus and its text, and the field keeps row 1's
        // 2.5, written with the current separator.
        QCOMPARE(w.current(), QString("U_RATE"));
        QCOMPARE(w.grid->cellEditor()->text(), QString("-"));
        QCOMPARE(w.value("U_RATE"), QString("2") + separator() + "5");
    }

    void accountListTakesHighlightedOnEnter() {
        auto& w = open();
        // The account list is not loaded until it is first needed.
        QVERIFY(!w.data->CDS_ACCKIND.active());
        w.goTo(2, "ACC_NO");
        w.key(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.data->CDS_ACCKIND.active());  // the first drop-down loads the accounts
        QVERIFY(w.lookup->listVisible());
        DropDownPopup* popup = w.lookup->popup();
        // Six accounts, all shown at once, so the list has no scroll bar.
        QCOMPARE(popup->rowCount(), 6);
        QCOMPARE(popup->shownRows(), 6);
        QCOMPARE(popup->list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(popup->list()->horizontalHeader()->isHidden());
        QVERIFY(!popup->list()->showGrid());
        QCOMPARE(popup->list()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(popup->geometry().left(), w.lookup->mapToGlobal(QPoint(0, 0)).x());
        // Column widths in characters. Each pixel width is that count times the font's advance for
        // '0', plus 4; for example, 20 characters at an 8-pixel '0' give 164.
        const QList<int> widths = {20, 25, 1, 10};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(popup->list()->columnWidth(c),
                     widths[c] * QFontMetrics(w.lookup->font()).horizontalAdvance('0') + 4);
        }
        QCOMPARE(popup->currentRow(), -1);  // the item has no account
        // The first Down highlights row 0 and the second row 1, which holds 1102.
        w.key(Qt::Key_Down);
        w.key(Qt::Key_Down);
        QCOMPARE(popup->currentRow(), 1);
        // Enter takes the highlighted account, fills ACC_NAME from the list, closes the list,
        // moves on to AUTO_SHOW and gives the focus back to the grid.
        w.key(Qt::Key_Return);
        QVERIFY(!w.lookup->listVisible());
        QCOMPARE(w.current(), QString("AUTO_SHOW"));
        QCOMPARE(w.value("ACC_NO"), QString("1102"));
        QCOMPARE(w.value("ACC_NAME"), QString("銀行存款"));
        QCOMPARE(w.cell(w.row(), "ACC_NAME"), QString("銀行存款"));
        QVERIFY(w.grid->view()->hasFocus());
    }

    void accountListOpensOnTheCurrentAccount() {
        auto& w = open();
        w.goTo(1, "ACC_NO");
        w.key(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(w.lookup->popup()->currentRow(), 3);  // 2101
        // Esc closes the list, takes nothing and keeps the text.
        w.key(Qt::Key_Up);
        w.key(Qt::Key_Escape);
        QVERIFY(!w.lookup->listVisible());
        QCOMPARE(w.lookup->text(), QString("2101"));
        // Nothing was taken, so the record never entered edit state.
        QCOMPARE(w.state(), DataSetState::Browse);
        // A click on a row takes it.
        w.key(Qt::Key_F4);
        QTableView* list = w.lookup->popup()->list();
        // The click lands in the middle of row 4's first cell, the account 4101.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(4, 0)).center());
        w.settle();
        QVERIFY(!w.lookup->listVisible());
        QCOMPARE(w.value("ACC_NO"), QString("4101"));
        QCOMPARE(w.value("ACC_NAME"), QString("銷貨收入"));
    }

    void incrementalSearch_data() {
        QTest::addColumn<bool>("fast");
        QTest::newRow("fast") << true;
        QTest::newRow("slow") << false;
    }
    // The search runs on a 200 ms single-shot timer that each key restarts. In the fast case "2"
    // follows "1" before the timer fires, so only one search, for "12", runs. In the slow case "1"
    // is searched first and highlights 1101.
    void incrementalSearch() {
        QFETCH(bool, fast);
        auto& w = open();
        w.goTo(2, "ACC_NO");
        w.key(Qt::Key_Down, Qt::AltModifier);
        DropDownPopup* popup = w.lookup->popup();
        QTimer* timer = w.lookup->searchTimer();
        QCOMPARE(timer->interval(), 200);
        QVERIFY(timer->isSingleShot());
        w.type("1");
        QVERIFY(timer->isActive());
        if (!fast) {
            QTRY_VERIFY(!timer->isActive());
            QCOMPARE(popup->currentRow(), 0);  // 1101
        }
        w.type("2");
        QVERIFY(timer->isActive());
        if (fast) {
            QCOMPARE(popup->currentRow(), -1);  // one search, once the timer fires
        }
        QTRY_VERIFY(!timer->isActive());
        // The whole text is matched, so "12" finds 1201 at row 2 rather than 1101 or 1102.
        QCOMPARE(popup->currentRow(), 2);  // 1201: the whole text "12"
        QCOMPARE(w.lookup->text(), QString("12"));
        // Case does not matter.
        w.key(Qt::Key_Backspace);
        w.key(Qt::Key_Backspace);
        w.type("a");
        QTRY_VERIFY(!timer->isActive());
        QCOMPARE(popup->currentRow(), 5);  // A100
    }

    // An account missing from the list is kept exactly as typed, with no name.
    void freeAccountStoredAsTyped() {
        auto& w = open();
        w.goTo(0, "ITEM_NAME");
        w.key(Qt::Key_Tab);
        QCOMPARE(w.current(), QString("ACC_NO"));
        QVERIFY(w.grid->view()->hasFocus());
        w.type("9999");  // the first key moves the focus into the editor
        QVERIFY(w.lookup->hasFocus());
        QCOMPARE(w.lookup->text(), QString("9999"));
        QCOMPARE(w.state(), DataSetState::Edit);
        w.key(Qt::Key_Return);
        QCOMPARE(w.current(), QString("AUTO_SHOW"));
        QCOMPARE(w.value("ACC_NO"), QString("9999"));
        // No list entry matches 9999, so ACC_NAME stays empty.
        QCOMPARE(w.value("ACC_NAME"), QString());
        // Leaving the record posts it, so the database holds the typed account.
        w.key(Qt::Key_Down);
        QCOMPARE(db_->stored("A1", "ACC_NO"), std::string("9999"));
    }

    // The rows imply a 20-byte limit checked character by character. In "ascii", nineteen digits
    // take 19 bytes, 中 would make 21 and is refused, 0 makes 20, and X is refused. In "chinese",
    // nine 科 take 18 bytes, a makes 19, 中 is refused, and b makes 20.
    void accountEditorRefusesWhatDoesNotFit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii") << "1234567890123456789中0X"
                               << "12345678901234567890";
        QTest::newRow("chinese") << repeat("科", 9) + "a中b" << repeat("科", 9) + "ab";
    }
    void accountEditorRefusesWhatDoesNotFit() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto& w = open();
        w.goTo(0, "ACC_NO");
        w.type(typed);
        QCOMPARE(w.lookup->text(), stored);
        w.key(Qt::Key_Down);
        QCOMPARE(QString::fromStdString(db_->stored("A1", "ACC_NO")), stored);
    }

    void escInTheAccountEditor() {
        auto& w = open();
        w.goTo(0, "ACC_NO");
        w.type("77");
        QCOMPARE(w.lookup->text(), QString("77"));
        w.key(Qt::Key_Escape);  // changed text: restored, focus back to the grid
        QCOMPARE(w.lookup->text(), QString("1101"));
        QVERIFY(w.grid->view()->hasFocus());
        QCOMPARE(w.value("ACC_NO"), QString("1101"));
        // The record is still in edit state after the editor's Esc; only the grid's Esc ends that
        // edit.
        QCOMPARE(w.state(), DataSetState::Edit);
        // Answers Yes should a confirmation appear; the test requires that none does.
        BoxAnswer none(QStringLiteral("&Yes"));
        w.key(Qt::Key_Escape);  // in the grid: an unchanged edit is cancelled
        QVERIFY(!none.seen().shown);
        QCOMPARE(w.state(), DataSetState::Browse);
    }

    // Esc in an editor that wrote into the record before it was left (an account taken from
    // the list) or holds changed text leaves the record as it was when the editor was entered.
    void escLeavesTheRecordAsEntered_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        // Down highlights an account other than 1101 and F4 takes it, so Esc has a change already
        // written into the record to undo.
        QTest::newRow("account taken from the list") << "ACC_NO"
                                                     << "Alt+Down Down F4 Esc";
        QTest::newRow("account taken, then typed") << "ACC_NO"
                                                   << "Alt+Down Down F4 9 Esc";
        QTest::newRow("account taken, Esc in the list opened again")
            << "ACC_NO"
            << "Alt+Down Down F4 Alt+Down Esc";
        QTest::newRow("account typed") << "ACC_NO"
                                       << "4 1 Esc";
        QTest::newRow("sign taken from the list") << "P_M"
                                                  << "F2 F4 Down F4 Esc";
        QTest::newRow("sign typed") << "P_M"
                                    << "F2 + Esc";
    }

    void escLeavesTheRecordAsEntered() {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        auto& w = open();
        w.goTo(0, field);
        const QString before = w.value(field);
        // Runs the key script: Alt+Down, Down, F2, F4 and Esc are pressed as keys, and any other
        // word, such as 9 or +, is typed.
        for (const QString& k : keys.split(QLatin1Char(' '))) {
            if (k == QLatin1String("Alt+Down")) {
                w.key(Qt::Key_Down, Qt::AltModifier);
            } else if (k == QLatin1String("Down")) {
                w.key(Qt::Key_Down);
            } else if (k == QLatin1String("F2")) {
                w.key(Qt::Key_F2);
            } else if (k == QLatin1String("F4")) {
                w.key(Qt::Key_F4);
            } else if (k == QLatin1String("Esc")) {
                w.key(Qt::Key_Escape);
            } else {
                w.type(k);
            }
        }
        // Sign rows use the combo editor and account rows the lookup; both are checked through
        // DropDownEdit.
        DropDownEdit* editor =
            field == QLatin1String("P_M") ? static_cast<DropDownEdit*>(w.combo) : w.lookup;
        QVERIFY(!editor->listVisible());
        QCOMPARE(editor->text(), before);
        QCOMPARE(w.value(field), before);
        // ACC_NAME is filled from a taken account, so it must also return to row 0's name.
        QCOMPARE(w.value("ACC_NAME"), QString("現金"));
        // Leaving the record stores nothing new.
        w.key(Qt::Key_Down);
        // Down moves to record 1, which posts record 0 if it held any change.
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
        QCOMPARE(QString::fromStdString(db_->stored("A1", field.toStdString())), before);
    }

    void failedOpeningShowsNoList() {
        GridDatabase broken("accfail");
        // Dropping a column the account list needs, in a separate database, makes opening the list
        // fail.
        broken.link().exec("alter table ACC_KIND drop KIND_CODE_NAME");
        auto& w = open(broken);
        w.goTo(0, "ACC_NO");
        BoxAnswer box(QStringLiteral("OK"));
        w.key(Qt::Key_Down, Qt::AltModifier);
        // The failed load reports the missing field and leaves the list closed, the dataset
        // inactive and the text unchanged.
        QVERIFY(box.seen().shown);
        QCOMPARE(box.seen().text, QString("Field '類別名稱' not found."));
        QVERIFY(!w.lookup->listVisible());
        QVERIFY(!w.data->CDS_ACCKIND.active());
        QCOMPARE(w.lookup->text(), QString("1101"));
        // The window was built on the local database, so it is destroyed here while that database
        // still exists, not later in cleanup after it is gone.
        w_.reset();
    }

    void failedAccountWriteKeepsTheFocus() {
        auto& w = open();
        w.goTo(0, "ACC_NO");
        w.type("77");
        // Makes the write of the typed account fail.
        w.data->CDS_PlusItemACC_NO.setReadOnly(true);
        {
            BoxAnswer box(QStringLiteral("OK"));
            // Tab tries to write, fails with a message, and leaves the editor focused with its
            // text.
            w.key(Qt::Key_Tab);
            QVERIFY(box.seen().shown);
            QCOMPARE(box.seen().text, QString("Field '會計科目' cannot be modified."));
            QVERIFY(w.lookup->hasFocus());
            QCOMPARE(w.current(), QString("ACC_NO"));
            QCOMPARE(w.lookup->text(), QString("77"));
        }
        {
            BoxAnswer box(QStringLiteral("OK"));
            // Moving the focus to another widget also tries the write; the test waits for the box,
            // then checks that the focus came back to the editor.
            w.other->setFocus();
            QTRY_VERIFY(box.seen().shown);
            w.settle();
            QVERIFY(w.lookup->hasFocus());
            QCOMPARE(w.lookup->text(), QString("77"));
        }
        // With the field writable again, the same text is written and Tab moves on.
        w.data->CDS_PlusItemACC_NO.setReadOnly(false);
        w.key(Qt::Key_Tab);
        QCOMPARE(w.current(), QString("AUTO_SHOW"));
        QCOMPARE(w.value("ACC_NO"), QString("77"));
    }

    void dropDownButtonAndLongList() {
        GridDatabase many("manyaccounts");
        // Adds accounts 30 to 35, giving twelve with the six already there.
        for (int i = 0; i < 6; ++i) {
            many.link().exec("insert into ACC_KIND (ACC_NO, ACC_NAME) values (?, ?)",
                             {plusitem::db::Value::text("3" + std::to_string(i)),
                              plusitem::db::Value::text("n")});
        }
        auto& w = open(many);
        w.goTo(0, "ACC_NO");
        QTest::mouseClick(static_cast<QWidget*>(w.lookup->dropDownButton()), Qt::LeftButton);
        w.settle();
        QVERIFY(w.lookup->listVisible());
        QVERIFY(w.lookup->hasFocus());
        DropDownPopup* popup = w.lookup->popup();
        QCOMPARE(popup->rowCount(), 12);
        // Only eight rows are shown at once, so the scroll bar stays on.
        QCOMPARE(popup->shownRows(), 8);
        QCOMPARE(popup->list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Row 0's account, 1101, is the first list entry, so the list opens on it.
        QCOMPARE(popup->currentRow(), 0);
        // PageDown moves one page of eight rows, from row 0 to row 8. In the text order the
        // expected values imply (1101, 1102, 1201, 2101, then 30 to 35), row 8 is 34.
        w.key(Qt::Key_PageDown);
        QCOMPARE(popup->currentRow(), 8);
        w.key(Qt::Key_Tab);  // takes the highlighted account and moves on
        QVERIFY(!w.lookup->listVisible());
        QCOMPARE(w.value("ACC_NO"), QString("34"));
        QCOMPARE(w.current(), QString("AUTO_SHOW"));
        // The window was built on the local database, so it goes before that database is
        // destroyed.
        w_.reset();
    }

    void signEditor() {
        auto& w = open();
        w.goTo(2, "ITEM_NAME");
        w.key(Qt::Key_Right);  // P_M by the arrow keys, though Tab passes over it
        QCOMPARE(w.current(), QString("P_M"));
        QCOMPARE(w.combo->text(), QString("*"));  // a stored value shown unchanged
        w.type("中");                             // one single-byte character only
        QCOMPARE(w.combo->text(), QString("*"));
        w.type("+");
        QCOMPARE(w.combo->text(), QString("+"));
        // A second character is refused, so the text stays +.
        w.type("-");
        QCOMPARE(w.combo->text(), QString("+"));
        w.key(Qt::Key_Up);  // handed to the grid: written, then the move posts
        // Row 2's new sign was posted before the move to record 1.
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
        QCOMPARE(db_->stored("C3", "P_M"), std::string("+"));

        // The list: F4, Alt+Down, Alt+Up or Enter take the highlighted item, Esc does not.
        w.click(0, "P_M");
        QCOMPARE(w.current(), QString("P_M"));
        // A click at the combo's left edge puts the focus in it; the list is then opened by
        // Alt+Down.
        QTest::mouseClick(w.combo, Qt::LeftButton, {}, QPoint(2, w.combo->height() / 2));
        w.settle();
        QVERIFY(w.combo->hasFocus());
        w.key(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.combo->listVisible());
        // Row 0's sign, -, is the list's first item, so the list opens on row 0.
        QCOMPARE(w.combo->popup()->currentRow(), 0);
        w.key(Qt::Key_Down);
        // Esc closes the list without taking the highlighted item, so - stays.
        w.key(Qt::Key_Escape);
        QCOMPARE(w.combo->text(), QString("-"));
        w.key(Qt::Key_F4);
        w.key(Qt::Key_Down);
        w.key(Qt::Key_Return);  // takes "+"; the Tab then moves on to ACC_NO
        QCOMPARE(w.current(), QString("ACC_NO"));
        QCOMPARE(w.value("P_M"), QString("+"));
        w.key(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.lookup->listVisible());
        // On ACC_NO, Alt+Up closes the account list that Alt+Down opened.
        w.key(Qt::Key_Up, Qt::AltModifier);
        QVERIFY(!w.lookup->listVisible());
        // Enter without a list: the text is written and the Tab moves on.
        w.click(w.row(), "P_M");
        QCOMPARE(w.current(), QString("P_M"));
        w.type("-");
        w.key(Qt::Key_Return);
        QCOMPARE(w.current(), QString("ACC_NO"));
        QCOMPARE(w.value("P_M"), QString("-"));
    }
};

// Runs the test object with the given command-line options and returns QTest's result, zero when
// every test passed.
int runItemEditorsTest(int argc, char** argv) {
    ItemEditorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ItemEditorsTest.moc"

// The list's own keys (find, copy, take back) in the running dialog, with keys sent through the X
// server, wherever the keyboard is: the grid, an editor the grid carried onto the next row after a
// post, an editor the user has or has not typed in, a navigator button, and the dialog as it opens.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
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
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/DBLookupCombo.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/FindLine.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/NavigatorBar.h"
#include "plusitem/ui/StatusPanel.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::db::DataSetState;
using plusitem::dialog::TFormPlusItem;
using plusitem::test::XInput;

namespace {

const QString kListTitles = QStringLiteral(
    "項目代號\t項目名稱\t加減項+/-\t會計科目\t科目名稱\t沖帳帶出\t折扣率%\t備註\r\n");

// The keys under test, each as the user presses it.
// FindAgain: F3 with nothing searched yet, which opens the find line; Redo and RedoShift:
// Ctrl+Y and Ctrl+Shift+Z after a take-back.
enum class ListKey { Find, Copy, CopyAll, Undo, FindAgain, Redo, RedoShift };

void pressListKey(XInput& x, ListKey key) {
    switch (key) {
        case ListKey::Find:
            x.key(XK_f, {XK_Control_L});
            break;
        case ListKey::Copy:
            x.key(XK_c, {XK_Control_L});
            break;
        case ListKey::CopyAll:
            x.key(XK_c, {XK_Control_L, XK_Shift_L});
            break;
        case ListKey::Undo:
            x.key(XK_z, {XK_Control_L});
            break;
        case ListKey::FindAgain:
            x.key(XK_F3);
            break;
        case ListKey::Redo:
            x.key(XK_y, {XK_Control_L});
            break;
        case ListKey::RedoShift:
            x.key(XK_z, {XK_Control_L, XK_Shift_L});
            break;
    }
}

void typeAscii(XInput& x, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        x.key(static_cast<XInput::Sym>(*c));
    }
}

QString clipboardNow() {
    return QApplication::clipboard()->text();
}

// The dialog over three items, run modally; the step runs once it is active, then it closes,
// dropping what is left unsaved.
class KeysDialog {
  public:
    explicit KeysDialog(const std::string& name) : db(name) {
        db.setItems({{"A1", "甲項", "-", "1101"},
                     {"B2", "乙項", "+", "2101"},
                     {"C3", "丙項", "-", "4101", "", "", "丙備註"}});
        form = TFormPlusItem::create(db.config().locator());
    }
    bool run(const std::function<void(TFormPlusItem&)>& step) {
        return plusitem::test::runWhenActive(*form, step);
    }

    GridDatabase db;
    std::unique_ptr<TFormPlusItem> form;
};

// What a list key did, as the test reads it afterwards.
struct SeenAfterKey {
    bool findOpen = false;
    DataSetState state = DataSetState::Inactive;
    QString clipboard;
    QString status;
};

SeenAfterKey seenAfterKey(TFormPlusItem& f) {
    SeenAfterKey s;
    s.findOpen = f.wwDBGrid1->findLine()->isVisible();
    s.state = f.data().CDS_PlusItem.state();
    s.clipboard = clipboardNow();
    s.status = f.bsSkinStatusPanel1->text();
    return s;
}

// Waits until the key has shown its effect (or a while, for a key that wrongly did nothing).
void waitForListKey(TFormPlusItem& f, ListKey key, const QString& statusBefore) {
    static_cast<void>(QTest::qWaitFor(
        [&] {
            switch (key) {
                case ListKey::Find:
                case ListKey::FindAgain:
                    return f.wwDBGrid1->findLine()->isVisible();
                case ListKey::Copy:
                case ListKey::CopyAll:
                    return clipboardNow().startsWith(kListTitles);
                case ListKey::Undo:
                case ListKey::Redo:
                case ListKey::RedoShift:
                    return f.bsSkinStatusPanel1->text() != statusBefore;
            }
            return false;
        },
        2000));
}

// A write made before the test's keys: A1's remark, written through, so Ctrl+Z has one to take
// back.
void writeA1Remark(TFormPlusItem& f) {
    auto& cds = f.data().CDS_PlusItem;
    cds.First();
    cds.Edit();
    f.data().CDS_PlusItemITEM_REMARK.setAsString("w");
    cds.Post();
}

}  // namespace

class ListKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<XInput> x_;

    // What the key must have done: the find line open on the posted row, the current row or
    // every row on the clipboard, A1's write taken back; the record set browsing.
    static void verify(ListKey key, const SeenAfterKey& s, const QString& currentRow,
                       KeysDialog& d) {
        QCOMPARE(s.state, DataSetState::Browse);
        switch (key) {
            case ListKey::Find:
            case ListKey::FindAgain:
                QVERIFY(s.findOpen);
                break;
            case ListKey::Copy:
                QVERIFY2(s.clipboard.startsWith(kListTitles + currentRow + QLatin1Char('\t')),
                         qPrintable(s.clipboard));
                QCOMPARE(s.clipboard.count(QStringLiteral("\r\n")), 2);
                break;
            case ListKey::CopyAll:
                QVERIFY2(s.clipboard.startsWith(kListTitles), qPrintable(s.clipboard));
                QCOMPARE(s.clipboard.count(QStringLiteral("\r\n")), 4);
                break;
            case ListKey::Undo:
                QVERIFY2(s.status.startsWith(QStringLiteral("已復原：")), qPrintable(s.status));
                QCOMPARE(d.db.stored("A1", "ITEM_REMARK"), std::string("<null>"));
                break;
            case ListKey::Redo:
            case ListKey::RedoShift:
                QVERIFY2(s.status.startsWith(QStringLiteral("已重做：")), qPrintable(s.status));
                QCOMPARE(d.db.stored("A1", "ITEM_REMARK"), std::string("w"));
                break;
        }
    }

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x_ = std::make_unique<XInput>();
        QVERIFY2(x_->usable(), "the X server has no XTEST extension");
    }

    void init() { QApplication::clipboard()->setText(QStringLiteral("<before>")); }

    // A row saved by moving off it (Down, Up, Tab past the last column) leaves the cell editor
    // open on the next row with the keyboard in it. The list's keys then act on the list: the
    // find line opens for the text typed next, the row is copied, the last write is taken back;
    // the next row never enters edit mode and what is typed next never lands in its cell.
    void afterAPostByAMove_data() {
        QTest::addColumn<int>("move");  // 0 Down, 1 Up, 2 Tab past the last column
        QTest::addColumn<int>("key");
        const char* const moves[] = {"Down", "Up", "Tab past the last column"};
        const std::pair<ListKey, const char*> keys[] = {{ListKey::Find, "Ctrl+F"},
                                                        {ListKey::Copy, "Ctrl+C"},
                                                        {ListKey::CopyAll, "Ctrl+Shift+C"},
                                                        {ListKey::Undo, "Ctrl+Z"}};
        for (int m = 0; m < 3; ++m) {
            for (const auto& [key, name] : keys) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(moves[m], name)))
                    << m << static_cast<int>(key);
            }
        }
    }

    void afterAPostByAMove() {
        QFETCH(int, move);
        QFETCH(int, key);
        KeysDialog d("xcbkeysmove");
        SeenAfterKey seen;
        bool editorCarried = false;
        QString nextRow;
        int typedElsewhere = 0;
        QString findText;
        QVERIFY(d.run([&](TFormPlusItem& f) {
            DataGrid* grid = f.wwDBGrid1;
            auto& cds = f.data().CDS_PlusItem;
            // The write Ctrl+Z takes back is the post the move makes.
            const char* field = move == 2 ? "ITEM_REMARK" : "ITEM_NAME";
            cds.Next();  // on B2
            grid->setCurrentColumn(grid->columnIndex(field));
            grid->setFocus();
            QTRY_VERIFY(grid->view()->hasFocus());
            typeAscii(*x_, "new");
            QTRY_COMPARE(grid->cellEditor()->text(), QStringLiteral("new"));
            x_->key(move == 0 ? XK_Down : move == 1 ? XK_Up : XK_Tab);
            const int next = move == 1 ? 0 : 2;
            QTRY_COMPARE(cds.recordIndex(), next);
            QTRY_COMPARE(d.db.stored("B2", field), std::string("new"));
            editorCarried = grid->cellEditor()->isVisible() && grid->cellEditor()->hasFocus();
            nextRow = next == 0 ? QStringLiteral("A1") : QStringLiteral("C3");
            const QString before = f.bsSkinStatusPanel1->text();
            pressListKey(*x_, static_cast<ListKey>(key));
            waitForListKey(f, static_cast<ListKey>(key), before);
            seen = seenAfterKey(f);
            if (static_cast<ListKey>(key) == ListKey::Find) {
                // What is typed next, meant for the find line, never reaches the next item.
                typeAscii(*x_, "0300");
                x_->key(XK_Escape);
                x_->key(XK_Down);
                x_->settle();
                typedElsewhere = static_cast<int>(
                    d.db.link()
                        .query("select ITEM_ID from PLUS_ITEM where ITEM_ID = '0300' or "
                               "ITEM_NAME = '0300' or ITEM_REMARK = '0300'")
                        .size());
                findText = f.wwDBGrid1->findLine()->text();
            }
        }));
        QVERIFY(editorCarried);
        if (static_cast<ListKey>(key) == ListKey::Undo) {
            // The post was the last write: taken back, the row holds its old name again.
            QVERIFY2(seen.status.startsWith(QStringLiteral("已復原：")), qPrintable(seen.status));
            QCOMPARE(seen.state, DataSetState::Browse);
            QCOMPARE(d.db.stored("B2", move == 2 ? "ITEM_REMARK" : "ITEM_NAME"),
                     std::string(move == 2 ? "<null>" : "乙項"));
        } else {
            verify(static_cast<ListKey>(key), seen, nextRow, d);
        }
        if (static_cast<ListKey>(key) == ListKey::Find) {
            QCOMPARE(findText, QStringLiteral("0300"));
            QCOMPARE(typedElsewhere, 0);
        }
    }

    // The keyboard starts in the grid's current cell: the list's keys and typing work at once,
    // with no click and no Tab past the navigator's buttons.
    void theDialogOpensInTheGrid() {
        KeysDialog d("xcbkeysopen");
        bool inGrid = false;
        SeenAfterKey seen;
        QVERIFY(d.run([&](TFormPlusItem& f) {
            inGrid = QTest::qWaitFor(
                [&] { return QApplication::focusWidget() == f.wwDBGrid1->view(); }, 2000);
            pressListKey(*x_, ListKey::Find);
            waitForListKey(f, ListKey::Find, QString());
            seen = seenAfterKey(f);
        }));
        QVERIFY(inGrid);
        QVERIFY(seen.findOpen);
    }

    // From a navigator button, and from an editor the user opened but typed nothing in, the
    // list's keys act on the list as they do from the grid; the row never enters edit mode.
    void fromWhereTheKeyboardIs_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("key");
        for (const char* place : {"grid", "navigator button", "cell editor", "account editor"}) {
            for (const auto& [key, name] :
                 {std::pair{ListKey::Find, "Ctrl+F"}, std::pair{ListKey::FindAgain, "F3"},
                  std::pair{ListKey::Copy, "Ctrl+C"}, std::pair{ListKey::CopyAll, "Ctrl+Shift+C"},
                  std::pair{ListKey::Undo, "Ctrl+Z"}, std::pair{ListKey::Redo, "Ctrl+Y"},
                  std::pair{ListKey::RedoShift, "Ctrl+Shift+Z"}}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(place, name)))
                    << QString::fromUtf8(place) << static_cast<int>(key);
            }
        }
    }

    void fromWhereTheKeyboardIs() {
        QFETCH(QString, place);
        QFETCH(int, key);
        KeysDialog d("xcbkeysplace");
        SeenAfterKey seen;
        bool placed = false;
        QVERIFY(d.run([&](TFormPlusItem& f) {
            DataGrid* grid = f.wwDBGrid1;
            writeA1Remark(f);
            f.data().CDS_PlusItem.Next();  // on B2
            grid->setFocus();
            QTRY_VERIFY(grid->view()->hasFocus());
            const auto k = static_cast<ListKey>(key);
            if (k == ListKey::Redo || k == ListKey::RedoShift) {
                // Something to do again: the write taken back from the grid.
                pressListKey(*x_, ListKey::Undo);
                QTRY_VERIFY(f.bsSkinStatusPanel1->text().startsWith(QStringLiteral("已復原：")));
                f.data().CDS_PlusItem.First();
                f.data().CDS_PlusItem.Next();  // on B2 again
            }
            QWidget* target = grid->view();
            if (place == QLatin1String("navigator button")) {
                target = f.bsSkinDBNavigator1->button(NavigatorButton::Next);
                target->setFocus(Qt::TabFocusReason);
            } else if (place == QLatin1String("cell editor")) {
                grid->setCurrentColumn(grid->columnIndex("ITEM_NAME"));
                x_->key(XK_F2);
                target = grid->cellEditor();
            } else if (place == QLatin1String("account editor")) {
                grid->setCurrentColumn(grid->columnIndex("ACC_NO"));
                x_->key(XK_F2);
                target = f.wwDBLookupCombo1;
            }
            placed = QTest::qWaitFor([&] { return target->hasFocus(); }, 2000);
            const QString before = f.bsSkinStatusPanel1->text();
            pressListKey(*x_, static_cast<ListKey>(key));
            waitForListKey(f, static_cast<ListKey>(key), before);
            seen = seenAfterKey(f);
        }));
        QVERIFY(placed);
        verify(static_cast<ListKey>(key), seen, QStringLiteral("B2"), d);
    }

    // In an editor holding the user's typing, Ctrl+Z and Ctrl+C keep their text-field meaning;
    // Ctrl+F and Ctrl+Shift+C post the row first, as a move does, and a refused post stops there
    // (its message shown, the row still being edited, the find line closed, nothing copied).
    void inAnEditorHoldingTyping_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");  // B2's, in the cell editor or the account editor
        QTest::addColumn<QString>("typed");  // replacing the field's text; "" clears it
        const int undo = static_cast<int>(ListKey::Undo);
        const int copy = static_cast<int>(ListKey::Copy);
        const int find = static_cast<int>(ListKey::Find);
        const int copyAll = static_cast<int>(ListKey::CopyAll);
        const int redo = static_cast<int>(ListKey::Redo);
        const QString name = QStringLiteral("ITEM_NAME");
        const QString account = QStringLiteral("ACC_NO");
        QTest::newRow("Ctrl+Z undoes the typing") << undo << name << "xy";
        QTest::newRow("Ctrl+C copies the selection") << copy << name << "xy";
        QTest::newRow("Ctrl+Y redoes in the text") << redo << name << "xy";
        QTest::newRow("Ctrl+F posts first") << find << name << "xy";
        QTest::newRow("Ctrl+Shift+C posts first") << copyAll << name << "xy";
        QTest::newRow("Ctrl+F, the post refused") << find << name << "";
        QTest::newRow("Ctrl+Shift+C, the post refused") << copyAll << name << "";
        QTest::newRow("account editor: Ctrl+Z undoes the typing") << undo << account << "1102";
        QTest::newRow("account editor: Ctrl+C copies the selection") << copy << account << "1102";
        QTest::newRow("account editor: Ctrl+F posts first") << find << account << "1102";
    }

    void inAnEditorHoldingTyping() {
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        const std::string column = field.toStdString();
        const std::string original = field == QLatin1String("ACC_NO") ? "2101" : "乙項";
        KeysDialog d("xcbkeystyped");
        SeenAfterKey seen;
        QString editorText;
        QStringList boxes;
        QVERIFY(d.run([&](TFormPlusItem& f) {
            DataGrid* grid = f.wwDBGrid1;
            writeA1Remark(f);
            f.data().CDS_PlusItem.Next();  // on B2
            grid->setCurrentColumn(grid->columnIndex(field));
            grid->setFocus();
            QTRY_VERIFY(grid->view()->hasFocus());
            if (typed.isEmpty()) {
                x_->key(XK_Delete);  // the whole name, selected as the editor opens
            } else {
                typeAscii(*x_, qPrintable(typed));
            }
            QLineEdit* editor = field == QLatin1String("ACC_NO")
                                    ? static_cast<QLineEdit*>(f.wwDBLookupCombo1)
                                    : grid->cellEditor();
            QTRY_VERIFY(editor->hasFocus());
            QTRY_COMPARE(editor->text(), typed);
            x_->key(XK_a, {XK_Control_L});
            const QString before = f.bsSkinStatusPanel1->text();
            plusitem::test::BoxCatcher catcher;
            pressListKey(*x_, static_cast<ListKey>(key));
            if (typed.isEmpty()) {
                static_cast<void>(QTest::qWaitFor([&] { return !catcher.errors.isEmpty(); }, 2000));
            } else if (static_cast<ListKey>(key) == ListKey::Undo) {
                static_cast<void>(QTest::qWaitFor([&] { return editor->text() != typed; }, 2000));
            } else if (static_cast<ListKey>(key) == ListKey::Redo) {
                x_->settle();  // the key handled: a wrong redo is on the status line by now
            } else if (static_cast<ListKey>(key) == ListKey::Copy) {
                static_cast<void>(QTest::qWaitFor(
                    [&] { return clipboardNow() != QStringLiteral("<before>"); }, 2000));
            } else {
                waitForListKey(f, static_cast<ListKey>(key), before);
            }
            x_->settle();
            seen = seenAfterKey(f);
            editorText = editor->text();
            boxes = catcher.errors;
        }));
        const auto k = static_cast<ListKey>(key);
        if (typed.isEmpty()) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(seen.state, DataSetState::Edit);
            QVERIFY(!seen.findOpen);
            QCOMPARE(seen.clipboard, QStringLiteral("<before>"));
            QCOMPARE(d.db.stored("B2", column), original);
            return;
        }
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        switch (k) {
            case ListKey::Undo:
                // The text's own undo: nothing taken back in the database.
                QVERIFY2(editorText != typed, qPrintable(editorText));
                QVERIFY(!seen.status.startsWith(QStringLiteral("已復原")));
                QCOMPARE(d.db.stored("A1", "ITEM_REMARK"), std::string("w"));
                break;
            case ListKey::Copy:
                QCOMPARE(seen.clipboard, typed);
                QCOMPARE(d.db.stored("B2", column), original);
                break;
            case ListKey::Redo:
                // Nothing to redo in the text; the list's redo is not asked either.
                QCOMPARE(editorText, typed);
                QVERIFY2(!seen.status.contains(QStringLiteral("重做")), qPrintable(seen.status));
                QCOMPARE(seen.state, DataSetState::Edit);
                break;
            default:
                verify(k, seen, QString(), d);
                QCOMPARE(d.db.stored("B2", column), typed.toStdString());
                if (k == ListKey::CopyAll) {
                    QVERIFY2(seen.clipboard.contains(QStringLiteral("\r\nB2\txy\t")),
                             qPrintable(seen.clipboard));
                }
                break;
        }
    }
};

int runListKeysTest(int argc, char** argv) {
    ListKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ListKeysTest.moc"

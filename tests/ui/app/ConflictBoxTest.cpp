// The conflict box: its texts, its table of the three versions, its layout at 96 dpi and the ways
// of answering it.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "plusitem/ui/ConflictBox.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/Placement.h"

using plusitem::db::ChangeKind;
using plusitem::db::ConflictAnswer;
using plusitem::db::ConflictLine;
using plusitem::db::ConflictReason;
using plusitem::ui::ConflictBox;
using plusitem::ui::Cp950Text;

// Lets ConflictAnswer be a QTest column type in answers_data and be read back with QFETCH.
Q_DECLARE_METATYPE(ConflictAnswer)

namespace {

// The box's Content holds Cp950 byte strings, so readable UTF-8 literals are converted here.
// value() is read directly, so each text passed in is expected to convert.
std::string b5(const char* utf8) {
    return Cp950Text::fromUnicode(QString::fromUtf8(utf8)).value();
}

// A row changed by another user (name) and by us (remark), as the item dialog shows it.
ConflictBox::Content changedRow() {
    ConflictBox::Content c;
    c.reason = ConflictReason::Changed;
    c.kind = ChangeKind::Modify;
    // The engine's message stays plain text, unlike reasonText and goneText; texts() expects the
    // label to show it unchanged.
    c.message = "Record not found or changed by another user";
    c.reasonText = b5("這筆資料在您載入之後已被其他使用者修改。");
    c.goneText = b5("（已刪除）");
    c.lines = {
        {b5("項目代號"), "B", "B", "B"},
        {b5("項目名稱"), b5("運費"), b5("運費"), b5("外送運費")},
        {b5("加減項+/-"), "+", "+", "+"},
        {b5("會計科目"), "6131", "6131", "6131"},
        {b5("科目名稱"), b5("運費"), b5("運費"), b5("運費")},
        {b5("沖帳帶出"), "N", "N", "N"},
        {b5("折扣率%"), "0", "0", "0"},
        {b5("備註"), "", b5("夜間加收"), ""},
    };
    return c;
}

// Runs act once the box is up and active, inside its modal run.
void whenShown(ConflictBox& box, std::function<void()> act) {
    // Same pattern as the confirmation tests: the act runs inside exec() once the box is active,
    // and is dropped if the box is destroyed first.
    QTimer::singleShot(0, &box, [&box, act] {
        if (!QTest::qWaitForWindowActive(&box))
            qWarning("conflict box not active");
        act();
    });
}

// QStandardItemModel::item gives null for a cell never filled, so this helper is used only on
// cells the box sets.
QString cell(const ConflictBox& box, int line, int column) {
    return box.model()->item(line, column)->text();
}

}  // namespace

// ConflictBox tests. Each builds a box from changedRow() with one field changed, and checks its
// texts, table, layout or answers.
class ConflictBoxTest : public QObject {
    Q_OBJECT
  private slots:
    // The reason travels as an int, since only ConflictAnswer is declared a metatype here, and is
    // cast back in texts(). Only the Duplicate row turns keepMine off.
    void texts_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("keepMine");
        QTest::newRow("changed") << int(ConflictReason::Changed)
                                 << QString::fromUtf8("這筆資料在您載入之後已被其他使用者修改。")
                                 << true;
        QTest::newRow("deleted") << int(ConflictReason::Deleted)
                                 << QString::fromUtf8("這筆資料在您載入之後已被其他使用者刪除。")
                                 << true;
        QTest::newRow("duplicate")
            << int(ConflictReason::Duplicate) << QString::fromUtf8("項目代號已經存在。") << false;
        QTest::newRow("locked") << int(ConflictReason::Locked)
                                << QString::fromUtf8("這筆資料正由其他使用者修改中，尚未存檔。")
                                << true;
    }

    // The engine's message is never cut off, however long, and can be selected and copied.
    void engineMessageWholeAndSelectable() {
        ConflictBox::Content content = changedRow();
        content.message =
            "SQL Server Error: deadlock\r\nupdate conflicts with concurrent update\r\n"
            "concurrent transaction number is 14 attempt to store duplicate value (visible to "
            "active transactions) in unique index \"PLUS_ITEM_ITEM_ID\" Problematic key value is "
            "(\"ITEM_ID\" = 'E01')";
        ConflictBox box(content);
        QLabel* label = box.messageLabel();
        // With the label's width and no height, boundingRect gives the space the wrapped text
        // needs. Both sides fitting inside the label means no part is clipped.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->width(), 0), Qt::AlignLeft | Qt::TextWordWrap, label->text());
        QVERIFY(needed.height() <= label->height());
        QVERIFY(needed.width() <= label->width());
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        // The label stretched downwards instead of running under the table.
        QVERIFY(box.table()->geometry().top() > label->geometry().bottom());
    }

    void texts() {
        QFETCH(int, reason);
        QFETCH(QString, second);
        QFETCH(bool, keepMine);
        ConflictBox::Content content = changedRow();
        content.reason = ConflictReason(reason);
        // The reason goes in as Cp950 bytes, and the label must show the same Unicode text again.
        content.reasonText = Cp950Text::fromUnicode(second).value();
        content.keepMine = keepMine;
        ConflictBox box(content);
        QCOMPARE(box.windowTitle(), QString::fromUtf8("資料衝突"));
        QCOMPARE(box.windowModality(), Qt::ApplicationModal);
        QCOMPARE(box.captionButton(plusitem::ui::CaptionButton::Kind::Close), nullptr);
        QVERIFY(!box.isResizable());
        QCOMPARE(box.messageLabel()->text(),
                 QStringLiteral("Record not found or changed by another user"));
        QCOMPARE(box.reasonLabel()->text(), second);

        const QList<QPushButton*> buttons = {box.keepMineButton(), box.takeDatabaseButton(),
                                             box.goBackButton()};
        const QStringList names = {QString::fromUtf8("保留我的"), QString::fromUtf8("採用資料庫的"),
                                   QString::fromUtf8("返回修改")};
        // Each button's accessible name matches its visible text, so screen readers read the same
        // words.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons[i]->text(), names[i]);
            QCOMPARE(buttons[i]->accessibleName(), names[i]);
        }
        QCOMPARE(box.keepMineButton()->isEnabled(), keepMine);
        QVERIFY(box.takeDatabaseButton()->isEnabled());
        QVERIFY(box.goBackButton()->isDefault());
        QVERIFY(!box.keepMineButton()->isDefault());
        QVERIFY(!box.takeDatabaseButton()->isDefault());
    }

    void table() {
        ConflictBox box(changedRow());
        const QStandardItemModel* m = box.model();
        QCOMPARE(m->columnCount(), 3);
        QCOMPARE(m->horizontalHeaderItem(0)->text(), QString::fromUtf8("載入時"));
        QCOMPARE(m->horizontalHeaderItem(1)->text(), QString::fromUtf8("您的修改"));
        QCOMPARE(m->horizontalHeaderItem(2)->text(), QString::fromUtf8("目前資料庫"));
        QCOMPARE(m->rowCount(), 8);
        QCOMPARE(m->verticalHeaderItem(0)->text(), QString::fromUtf8("項目代號"));
        QCOMPARE(m->verticalHeaderItem(7)->text(), QString::fromUtf8("備註"));
        QCOMPARE(cell(box, 1, 0), QString::fromUtf8("運費"));
        QCOMPARE(cell(box, 1, 2), QString::fromUtf8("外送運費"));
        QCOMPARE(cell(box, 7, 1), QString::fromUtf8("夜間加收"));
        // Theirs and ours stand out where they differ from the row as loaded; nothing else does.
        for (int line = 0; line < 8; ++line) {
            for (int column = 0; column < 3; ++column) {
                const bool expected = (line == 1 && column == 2) || (line == 7 && column == 1);
                QVERIFY2(box.standsOut(line, column) == expected,
                         qPrintable(QStringLiteral("line %1 column %2").arg(line).arg(column)));
            }
        }
        // Bold is how a standing-out cell is shown.
        QVERIFY(box.model()->item(1, 2)->font().bold());
        QVERIFY(!box.model()->item(1, 1)->font().bold());
        // Read-only, and read by screen readers as an item view.
        QCOMPARE(box.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(m->item(1, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(box.table()->accessibleName(), QString::fromUtf8("資料衝突"));
    }

    void tableOfARowThatIsGone() {
        ConflictBox::Content content = changedRow();
        content.reason = ConflictReason::Deleted;
        content.gone = true;
        // A deleted row has no database values; the box shows goneText instead.
        for (ConflictLine& line : content.lines) line.current.clear();
        ConflictBox box(content);
        QCOMPARE(cell(box, 0, 2), QString::fromUtf8("（已刪除）"));
        // The one gone cell spans all 8 lines of the database column.
        QCOMPARE(box.table()->rowSpan(0, 2), 8);
        QCOMPARE(cell(box, 7, 1), QString::fromUtf8("夜間加收"));
        QVERIFY(box.standsOut(7, 1));
        // The spanned cells no longer compare, so their changed name does not stand out here.
        QVERIFY(!box.standsOut(1, 2));
    }

    void tableOfANewRowAndOfADelete() {
        // A new row: nothing as loaded; ours against the row that holds its key.
        ConflictBox::Content insert = changedRow();
        insert.reason = ConflictReason::Duplicate;
        insert.kind = ChangeKind::Insert;
        insert.keepMine = false;
        for (ConflictLine& line : insert.lines) line.loaded.clear();
        ConflictBox newRow(insert);
        QCOMPARE(cell(newRow, 1, 0), QString());
        QVERIFY(newRow.standsOut(1, 1) && newRow.standsOut(1, 2));
        QVERIFY(!newRow.standsOut(0, 1) && !newRow.standsOut(0, 2));

        // Our delete: nothing of ours; theirs against the row as loaded.
        ConflictBox::Content del = changedRow();
        del.kind = ChangeKind::Delete;
        // Our delete leaves our column empty. Our remark no longer stands out, but their changed
        // name still does against the row as loaded.
        for (ConflictLine& line : del.lines) line.mine.clear();
        ConflictBox deleting(del);
        QCOMPARE(cell(deleting, 7, 1), QString());
        QVERIFY(!deleting.standsOut(7, 1));
        QVERIFY(deleting.standsOut(1, 2));
    }

    void layoutAt96Dpi() {
        ConflictBox box(changedRow());
        // The fixed pixel margins below hold only at 96 logical dpi, so the test first requires
        // that.
        QCOMPARE(qRound(box.screen()->logicalDotsPerInch()), 96);
        const QSize inner = box.clientSize();
        // The reason first, in the window's font; the engine's message below it, smaller.
        QCOMPARE(box.reasonLabel()->geometry().topLeft(), QPoint(12, 12));
        QVERIFY(box.messageLabel()->geometry().top() > box.reasonLabel()->geometry().bottom());
        QVERIFY(box.table()->geometry().top() > box.messageLabel()->geometry().bottom());
        QVERIFY(box.messageLabel()->font().pointSizeF() < box.reasonLabel()->font().pointSizeF());
        QCOMPARE(box.table()->geometry().left(), 12);
        // right() is left + width - 1, so width - 13 leaves a 12-pixel margin, matching the left
        // one.
        QCOMPARE(box.table()->geometry().right(), inner.width() - 13);
        // Every line shown at once, every column whole.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // A maximum of 0 means all 8 lines fit with no scrolling.
        QCOMPARE(box.table()->verticalScrollBar()->maximum(), 0);
        QVERIFY(!box.table()->verticalScrollBar()->isVisible());
        const QHeaderView* header = box.table()->horizontalHeader();
        // The columns together are no wider than the viewport, so no horizontal scrolling is
        // needed either.
        QVERIFY(header->length() <= box.table()->viewport()->width());
        const QFontMetrics metrics(box.table()->font());
        for (int c = 0; c < 3; ++c)
            QVERIFY(header->sectionSize(c) >=
                    metrics.horizontalAdvance(box.model()->horizontalHeaderItem(c)->text()));
        // The buttons along the bottom right, 8 apart, their texts whole.
        const QList<QPushButton*> buttons = {box.keepMineButton(), box.takeDatabaseButton(),
                                             box.goBackButton()};
        for (int i = 0; i < 3; ++i) {
            const QRect r = buttons[i]->geometry();
            QCOMPARE(r.height(), 25);
            QCOMPARE(r.bottom(), inner.height() - 13);
            QVERIFY(r.width() >= buttons[i]->fontMetrics().horizontalAdvance(buttons[i]->text()));
            QVERIFY(r.top() > box.table()->geometry().bottom());
            if (i > 0)
                QCOMPARE(r.left() - buttons[i - 1]->geometry().right() - 1, 8);
        }
        QCOMPARE(box.goBackButton()->geometry().right(), inner.width() - 13);
        // Within the work area, centred on the screen.
        const QScreen* screen = box.screen();
        // frameGeometry includes the window frame, so the whole window, not just its client area,
        // fits in the work area.
        QVERIFY(screen->availableGeometry().contains(box.frameGeometry()));
        QCOMPARE(box.pos(), plusitem::ui::Placement::screenCentre(
                                screen->geometry(), screen->availableGeometry(), box.size()));
    }

    // keys is a space-separated script that answers() plays step by step. Shift+Tab from the
    // default "go back" lands on the button before it, "take the database's".
    void answers_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<ConflictAnswer>("answer");
        QTest::newRow("Enter") << "enter" << ConflictAnswer::GoBack;
        QTest::newRow("Esc") << "esc" << ConflictAnswer::GoBack;
        QTest::newRow("closed by the window system") << "close" << ConflictAnswer::GoBack;
        QTest::newRow("closed by a program") << "program-close" << ConflictAnswer::GoBack;
        QTest::newRow("Alt+F4") << "alt+f4" << ConflictAnswer::GoBack;
        // From the default, Tab goes to the table, then to the first button.
        QTest::newRow("Tab, Tab, Space") << "tab tab space" << ConflictAnswer::KeepMine;
        QTest::newRow("Tab, Tab, Tab, Space")
            << "tab tab tab space" << ConflictAnswer::TakeDatabase;
        QTest::newRow("Shift+Tab, Space") << "backtab space" << ConflictAnswer::TakeDatabase;
        // Enter goes back, wherever the focus is.
        QTest::newRow("Tab, Enter in the table") << "tab enter" << ConflictAnswer::GoBack;
        QTest::newRow("Tab, Tab, Enter") << "tab tab enter" << ConflictAnswer::GoBack;
        QTest::newRow("click 保留我的") << "click keep" << ConflictAnswer::KeepMine;
        QTest::newRow("click 採用資料庫的") << "click take" << ConflictAnswer::TakeDatabase;
        QTest::newRow("click 返回修改") << "click back" << ConflictAnswer::GoBack;
    }

    void answers() {
        QFETCH(QString, keys);
        QFETCH(ConflictAnswer, answer);
        ConflictBox box(changedRow());
        QStringList focusPath;
        whenShown(box, [&] {
            // The box opens with the focus on its default button.
            QCOMPARE(QApplication::focusWidget(), box.goBackButton());
            const QStringList steps = keys.split(' ');
            for (int i = 0; i < steps.size(); ++i) {
                const QString& step = steps[i];
                QWidget* focus = QApplication::focusWidget();
                if (step == "enter") {
                    QTest::keyClick(focus, Qt::Key_Return);
                } else if (step == "esc") {
                    QTest::keyClick(focus, Qt::Key_Escape);
                } else if (step == "space") {
                    QTest::keyClick(focus, Qt::Key_Space);
                } else if (step == "tab") {
                    QTest::keyClick(focus, Qt::Key_Tab);
                    focusPath << QApplication::focusWidget()->metaObject()->className();
                } else if (step == "backtab") {
                    QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
                } else if (step == "close") {
                    plusitem::ui::test::sendWindowSystemClose(&box);
                } else if (step == "program-close") {
                    box.close();
                } else if (step == "alt+f4") {
                    QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
                } else if (step == "click") {
                    // "click" takes the next word as its button. Any word other than keep or take
                    // clicks "go back".
                    const QString which = steps[++i];
                    QPushButton* b = which == "keep"   ? box.keepMineButton()
                                     : which == "take" ? box.takeDatabaseButton()
                                                       : box.goBackButton();
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
            // Clicking "go back" ends exec() so the test cannot hang; the comma runs both the
            // click and the warning.
            if (box.isVisible())  // a key that did nothing: end the run all the same
                box.goBackButton()->click(), qWarning("box still up");
        });
        QCOMPARE(box.exec(), answer);
        QVERIFY(!box.isVisible());
        // Only scripts that begin with Tab check that the table follows the default button in the
        // focus chain.
        if (keys.startsWith("tab")) {
            QCOMPARE(focusPath.value(0), QStringLiteral("QTableView"));
        }
    }

    void keepMineDisabledCannotBeChosen() {
        ConflictBox::Content content = changedRow();
        content.reason = ConflictReason::Duplicate;
        content.keepMine = false;
        ConflictBox box(content);
        whenShown(box, [&] {
            // A disabled button ignores the click, so the box stays up.
            QTest::mouseClick(box.keepMineButton(), Qt::LeftButton);
            QVERIFY(box.isVisible());
            // Tab passes over the disabled button.
            QTest::keyClick(box.goBackButton(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box.takeDatabaseButton());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        });
        QCOMPARE(box.exec(), ConflictAnswer::TakeDatabase);
    }

    // A plain window is made active first, so the test can show that ending the box hands
    // activation back to it.
    void activationGoesBackToTheWindowThatHadIt() {
        QWidget owner;
        owner.resize(200, 100);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        ConflictBox box(changedRow());
        whenShown(box, [&] {
            QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&box));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QCOMPARE(box.exec(), ConflictAnswer::GoBack);
        // The change of active window is awaited, because the window system may hand activation
        // back only after exec() has returned.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QCOMPARE(QApplication::activeWindow(), &owner);
    }
};

// Runs every test slot of ConflictBoxTest with this command line and returns QTest's result.
int runConflictBoxTest(int argc, char** argv) {
    ConflictBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ConflictBoxTest.moc"

// The dialog as a window over a real database, shown modally and driven from inside its run: the
// window's settings, the bars and margins around the grid, placement, every way of closing, the
// close button and the keyboard, tooltips, the status line and the busy cursor.
#include <QtTest/qtestspontaneevent.h>

#include <QAccessible>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/Error.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/CaptionButton.h"
#include "plusitem/ui/CloseButton.h"
#include "plusitem/ui/ConfirmBox.h"
#include "plusitem/ui/ConflictBox.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/Look.h"
#include "plusitem/ui/PlainPanel.h"
#include "plusitem/ui/StatusPanel.h"

using plusitem::dialog::TFormPlusItem;
using plusitem::test::big5;
using Kind = plusitem::ui::CaptionButton::Kind;

namespace {

const QString browseText = QStringLiteral("資料檢視模式");
const QString editText = QStringLiteral("資料異動模式");
const QString insertText = QStringLiteral("資料新增模式");

// Three items, A, B and C.
std::string threeItems() {
    std::string sql;
    for (const char* id : {"A", "B", "C"}) {
        sql += "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M) VALUES ('" + std::string(id) +
               "', '" + big5("運費") + id + "', '+');\n";
    }
    return sql;
}

// A dialog over its own database: created, run modally with a step inside the run, and the item
// IDs its close step records.
class Dialog {
  public:
    explicit Dialog(const std::string& name, const std::string& rows = threeItems())
        : db_(name, rows), config_(name) {
        config_.writeStandard(db_.path());
        form = TFormPlusItem::create(config_.locator());
        form->setLastItemIdSink([this](const std::string& id) { recorded.push_back(id); });
    }

    plusitem::db::ClientDataSet& cds() { return form->data().CDS_PlusItem; }
    const std::string& path() const { return db_.path(); }

    // Shows the dialog modally and runs step inside the run once the window is active. If step
    // did not ask the dialog to close, the test closes it (closedByTest). A modal window that
    // opens during step (a question, an error box) is noted in asked and dismissed; the question
    // at closing is counted in unsavedAsked and answered "不存檔".
    int runModal(const std::function<void()>& step) {
        QSignalSpy requested(form.get(), &plusitem::ui::SkinFrame::closeRequested);
        closedByTest = false;
        asked = false;
        plusitem::test::whenNotWaiting(form.get(), form->databaseWait(), [&] {
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            // Looks for a question as long as the step runs: the step may wait for the
            // database (the events go on meanwhile) before anything asks.
            QTimer dismisser;
            dismisser.setInterval(10);
            QObject::connect(&dismisser, &QTimer::timeout, form.get(), [this] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal != nullptr && modal != form.get() && modal->isVisible()) {
                    asked = true;
                    modal->close();
                }
            });
            dismisser.start();
            try {
                step();
            } catch (const std::exception& e) {
                QTest::qFail(e.what(), __FILE__, __LINE__);
            }
            dismisser.stop();
            if (requested.isEmpty()) {
                closedByTest = true;
                form->Close();
            }
        });
        const plusitem::test::DropUnsavedOnClose dropUnsaved;
        const int result = form->showModal();
        unsavedAsked = dropUnsaved.asked;
        return result;
    }

    std::unique_ptr<TFormPlusItem> form;
    std::vector<std::string> recorded;
    bool closedByTest = false;
    bool asked = false;
    int unsavedAsked = 0;  // the question at closing, answered "不存檔"

  private:
    plusitem::test::TestDatabase db_;
    plusitem::test::TestConfig config_;
};

QRect inClient(const TFormPlusItem& form, const QWidget* w) {
    return QRect(w->mapTo(form.clientWidget(), QPoint(0, 0)), w->size());
}

// The geometry of the window's parts in the client area, in the order of the columns below.
QList<QRect> partsOf(const TFormPlusItem& form) {
    return {inClient(form, form.bsSkinPanel1),       inClient(form, form.bsSkinDBNavigator1),
            inClient(form, form.SpeedButton1),       inClient(form, form.bsSkinPanel3),
            inClient(form, form.bsSkinPanel4),       inClient(form, form.bsSkinPanel2),
            inClient(form, form.bsSkinStatusPanel1), inClient(form, form.wwDBGrid1)};
}

// Parts for a client area of the given size: bars and margins keep their sizes, the grid gets
// the rest.
QList<QRect> expectedParts(QSize client) {
    const int w = client.width();
    const int h = client.height();
    return {QRect(0, 0, w, 40),       QRect(12, 8, 300, 24),         QRect(321, 8, 48, 25),
            QRect(0, 40, 11, h - 71), QRect(w - 11, 40, 11, h - 71), QRect(0, h - 31, w, 11),
            QRect(0, h - 20, w, 20),  QRect(11, 40, w - 22, h - 71)};
}

void sendWindowSystemClose(QWidget* window) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window, &event);
}

// Runs what follows once the popup that the next action opens is up.
void whenMenuOpens(std::function<void(QMenu*)> act) {
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        act(menu);
        if (menu != nullptr && menu->isVisible()) {
            menu->close();
        }
    });
}

enum class CloseWay { Button, Caption, WindowMenu, AltF4, WindowSystem, CloseCall };

void closeBy(TFormPlusItem& form, CloseWay way) {
    switch (way) {
        case CloseWay::Button:
            QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
            return;
        case CloseWay::Caption:
            QTest::mouseClick(form.captionButton(Kind::Close), Qt::LeftButton);
            return;
        case CloseWay::WindowMenu:
            whenMenuOpens([](QMenu* menu) {
                QVERIFY(menu != nullptr);
                QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("&Close"));
                menu->setActiveAction(menu->actions().constLast());
                QTest::keyClick(menu, Qt::Key_Return);
            });
            QTest::mouseClick(form.captionButton(Kind::SystemMenu), Qt::LeftButton);
            return;
        case CloseWay::AltF4: {
            QWidget* target = form.focusWidget() != nullptr ? form.focusWidget() : &form;
            QTest::keyClick(target, Qt::Key_F4, Qt::AltModifier);
            return;
        }
        case CloseWay::WindowSystem:
            sendWindowSystemClose(&form);
            return;
        case CloseWay::CloseCall:
            form.close();
            return;
    }
}

// The widgets that Tab visits, in the window's focus chain order.
QList<QWidget*> tabStops(QWidget* window) {
    QList<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window) && w->isEnabled()) {
            stops << w;
        }
    }
    return stops;
}

}  // namespace

Q_DECLARE_METATYPE(CloseWay)

class DialogWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void windowSettings() {
        Dialog d("window-settings");
        TFormPlusItem& form = *d.form;
        d.runModal([&] {
            QCOMPARE(form.objectName(), QStringLiteral("FormPlusItem"));
            QCOMPARE(form.windowTitle(), QStringLiteral("加減項目"));
            QCOMPARE(form.clientSize(), QSize(777, 456));
            QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(QFontInfo(form.font()).family().startsWith(QStringLiteral("Noto Sans CJK")));

            // Button face everywhere between the bars; the panels have a raised 1-pixel bevel
            // and no caption.
            const QImage client = form.clientWidget()->grab().toImage();
            QCOMPARE(client.pixelColor(600, 20), plusitem::ui::Look::buttonFace());
            QCOMPARE(client.pixelColor(5, 200), plusitem::ui::Look::buttonFace());
            QCOMPARE(client.pixelColor(0, 0), plusitem::ui::Look::highlight());
            QCOMPARE(client.pixelColor(776, 39), plusitem::ui::Look::shadow());
            QCOMPARE(client.pixelColor(400, 430), plusitem::ui::Look::buttonFace());
        });
    }

    // A Qt host's application font, palette and style sheet stay out of the dialog and its
    // boxes: every widget has the same font, colours and place as under an application that sets
    // none, and the windows' pixels are the same.
    void looksTheSameWhateverTheHostsLook_data() {
        QTest::addColumn<QString>("font");  // empty: the application's own
        QTest::addColumn<bool>("palette");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("application font") << "Liberation Serif,15" << false << "";
        QTest::newRow("application palette") << "" << true << "";
        QTest::newRow("a rule for another kind of widget")
            << "" << false << "QMainWindow { margin: 3px; }";
        QTest::newRow("a rule for buttons") << "" << false << "QPushButton { color: red; }";
        QTest::newRow("all three")
            << "Liberation Serif,15" << true << "QPushButton { color: red; }";
    }
    void looksTheSameWhateverTheHostsLook() {
        QFETCH(QString, font);
        QFETCH(bool, palette);
        QFETCH(QString, sheet);
        // Each widget of a window as a line, and the window's pixels.
        using Look = std::pair<QStringList, QImage>;
        const auto look = [](QWidget& window) {
            window.show();
            (void)QTest::qWaitForWindowExposed(&window);
            QStringList widgets;
            for (const QWidget* w : window.findChildren<QWidget*>()) {
                const QPalette& p = w->palette();
                widgets << QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(w->metaObject()->className(), w->objectName(),
                                    QFontInfo(w->font()).family(),
                                    QString::number(QFontInfo(w->font()).pixelSize()))
                               .arg(QVariant(w->geometry()).toString(),
                                    p.color(QPalette::Button).name() +
                                        p.color(QPalette::Base).name() +
                                        p.color(QPalette::Text).name() +
                                        p.color(QPalette::ButtonText).name());
            }
            widgets.sort();  // Qt may make a scroll area's parts in another order
            return Look{widgets, window.grab().toImage()};
        };
        const auto looks = [&] {
            std::vector<Look> all;
            Dialog d("host-look");
            all.push_back(look(*d.form));
            plusitem::ui::ConfirmBox error(
                QStringLiteral("錯誤"), QStringLiteral("資料庫無法連線。"),
                plusitem::ui::ConfirmBox::Icon::Critical, {QStringLiteral("OK")});
            all.push_back(look(error));
            plusitem::ui::ConflictBox::Content c;
            c.message = "Record not found or changed by another user";
            c.reasonText = big5("這筆資料在您載入之後已被其他使用者修改。");
            c.lines = {{big5("項目代號"), "B", "B", "B"},
                       {big5("項目名稱"), big5("運費"), big5("運費"), big5("外送運費")}};
            plusitem::ui::ConflictBox conflict(c);
            all.push_back(look(conflict));
            return all;
        };
        const std::vector<Look> own = looks();

        const QFont appFont = QApplication::font();
        const QPalette appPalette = QApplication::palette();
        if (!font.isEmpty()) {
            QApplication::setFont(QFont(font.section(',', 0, 0), font.section(',', 1).toInt()));
        }
        if (palette) {
            QPalette colours = appPalette;
            colours.setColor(QPalette::Window, QColor(40, 40, 90));
            colours.setColor(QPalette::Base, QColor(255, 255, 200));
            colours.setColor(QPalette::Button, QColor(90, 40, 40));
            colours.setColor(QPalette::Text, QColor(0, 90, 0));
            colours.setColor(QPalette::ButtonText, QColor(200, 0, 0));
            QApplication::setPalette(colours);
        }
        qApp->setStyleSheet(sheet);
        const auto restore = qScopeGuard([&] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(appFont);
            QApplication::setPalette(appPalette);
        });
        const std::vector<Look> hosted = looks();

        for (std::size_t window = 0; window < own.size(); ++window) {
            const QStringList& a = own[window].first;
            const QStringList& b = hosted[window].first;
            QCOMPARE(b.size(), a.size());
            for (qsizetype i = 0; i < a.size(); ++i) {
                QCOMPARE(b[i], a[i]);
            }
            QVERIFY2(hosted[window].second == own[window].second,
                     qPrintable(QString("the pixels of window %1 differ").arg(window)));
        }
    }

    void layout_data() {
        QTest::addColumn<QSize>("clientSize");  // empty: maximised
        QTest::addColumn<QList<QRect>>("expected");
        // The stored layout at 96 dpi, with the status line and navigator bar at the heights of
        // our own drawing.
        QTest::newRow("as stored")
            << QSize(777, 456)
            << QList<QRect>{{0, 0, 777, 40},   {12, 8, 300, 24},   {321, 8, 48, 25},
                            {0, 40, 11, 385},  {766, 40, 11, 385}, {0, 425, 777, 11},
                            {0, 436, 777, 20}, {11, 40, 755, 385}};
        QTest::newRow("wider and taller") << QSize(900, 520) << expectedParts(QSize(900, 520));
        QTest::newRow("smaller") << QSize(420, 200) << expectedParts(QSize(420, 200));
        QTest::newRow("maximised") << QSize() << QList<QRect>();
    }

    void layout() {
        QFETCH(QSize, clientSize);
        QFETCH(QList<QRect>, expected);
        Dialog d("layout");
        TFormPlusItem& form = *d.form;
        d.runModal([&] {
            QCOMPARE(form.logicalDpiY(), 96);
            if (clientSize.isValid()) {
                form.setClientSize(clientSize);
            } else {
                form.maximize();
                QCOMPARE(form.geometry(), form.screen()->availableGeometry());
                expected = expectedParts(form.clientSize());
            }
            QCOMPARE(form.clientWidget()->size(), form.clientSize());
            QCOMPARE(partsOf(form), expected);
        });
    }

    void placedOnTheDesktopEachTimeItIsShown() {
        Dialog d("placement");
        TFormPlusItem& form = *d.form;
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        // The outer size, frame included.
        const QPoint centre = desktop.topLeft() + QPoint(qMax(0, (desktop.width() - 785) / 2),
                                                         qMax(0, (desktop.height() - 486) / 2));
        for (int run = 0; run < 2; ++run) {
            d.runModal([&] {
                QCOMPARE(form.frameGeometry(), QRect(centre, QSize(785, 486)));
                form.move(centre + QPoint(3, 4));
            });
        }
    }

    void everyWayOfClosingEndsTheRunAlike_data() {
        QTest::addColumn<CloseWay>("way");
        QTest::addColumn<bool>("inserting");
        const std::pair<const char*, CloseWay> ways[] = {
            {"close button", CloseWay::Button},        {"caption close button", CloseWay::Caption},
            {"window menu", CloseWay::WindowMenu},     {"Alt+F4", CloseWay::AltF4},
            {"window system", CloseWay::WindowSystem}, {"close()", CloseWay::CloseCall}};
        for (const auto& [name, way] : ways) {
            QTest::addRow("%s", name) << way << false;
            QTest::addRow("%s while inserting", name) << way << true;
        }
    }

    void everyWayOfClosingEndsTheRunAlike() {
        QFETCH(CloseWay, way);
        QFETCH(bool, inserting);
        Dialog d("closing");
        TFormPlusItem& form = *d.form;
        const int result = d.runModal([&] {
            if (inserting) {
                d.cds().Insert();
                form.data().CDS_PlusItemITEM_ID.setAsString("Z9");
            }
            closeBy(form, way);
        });
        QVERIFY(!d.closedByTest);
        QVERIFY(!d.asked);
        // A new item with a value typed in is asked about first; "不存檔" closes as before.
        QCOMPARE(d.unsavedAsked, inserting ? 1 : 0);
        QCOMPARE(result, 2);
        QVERIFY(!form.isVisible());
        QCOMPARE(d.recorded, std::vector<std::string>{inserting ? "Z9" : "A"});

        // The unposted item is dropped with the dialog.
        d.form.reset();
        plusitem::test::DirectLink link(d.path());
        QCOMPARE(link.query("SELECT ITEM_ID FROM PLUS_ITEM").size(), size_t(3));
    }

    // The open account list has the keyboard; Alt+F4 closes it and then the dialog, as it
    // closes the dialog without the list.
    void altF4WithTheAccountListOpen() {
        Dialog d("altf4list",
                 threeItems() +
                     "INSERT INTO ACC_KIND (ACC_NO, ACC_NAME) VALUES ('1101', 'a');\n"
                     "INSERT INTO ACC_KIND (ACC_NO, ACC_NAME) VALUES ('1102', 'b');\n");
        TFormPlusItem& form = *d.form;
        bool listWasOpen = false;
        bool listClosed = false;
        const int result = d.runModal([&] {
            form.wwDBGrid1->setFocus();
            form.wwDBGrid1->setCurrentColumn(form.wwDBGrid1->columnIndex("ACC_NO"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
            listWasOpen = form.wwDBLookupCombo1->listVisible();
            QWidget* list = QApplication::activePopupWidget();
            QTest::keyClick(list != nullptr ? list : QApplication::focusWidget(), Qt::Key_F4,
                            Qt::AltModifier);
            listClosed = !form.wwDBLookupCombo1->listVisible();
        });
        QVERIFY(listWasOpen);
        QVERIFY(listClosed);
        QVERIFY(!d.closedByTest);
        QCOMPARE(result, 2);
        QVERIFY(!form.isVisible());
    }

    void closeButtonTakesNoFocus() {
        Dialog d("close-button-focus");
        TFormPlusItem& form = *d.form;
        d.runModal([&] {
            QCOMPARE(form.SpeedButton1->focusPolicy(), Qt::NoFocus);
            QVERIFY(form.SpeedButton1->accessibleName() == QStringLiteral("Close"));
            QVERIFY(form.SpeedButton1->text().isEmpty());
            QVERIFY(form.SpeedButton1->toolTip().isEmpty());

            // Pressed and released elsewhere: no click, and the focus stays where it was.
            QWidget* focused = QApplication::focusWidget();
            QTest::mousePress(form.SpeedButton1, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), focused);
            QTest::mouseRelease(form.SpeedButton1, Qt::LeftButton, {},
                                form.SpeedButton1->rect().bottomRight() + QPoint(20, 20));
            QVERIFY(form.isVisible());

            // Tab visits neither the close button nor the panels and the status line.
            const QList<QWidget*> stops = tabStops(&form);
            for (QWidget* never : {static_cast<QWidget*>(form.SpeedButton1),
                                   static_cast<QWidget*>(form.bsSkinPanel1),
                                   static_cast<QWidget*>(form.bsSkinPanel2),
                                   static_cast<QWidget*>(form.bsSkinPanel3),
                                   static_cast<QWidget*>(form.bsSkinPanel4),
                                   static_cast<QWidget*>(form.bsSkinStatusPanel1)}) {
                QVERIFY2(!stops.contains(never), qPrintable(never->objectName()));
            }
        });
        QVERIFY(d.closedByTest);
    }

    void tabOrder() {
        Dialog d("tab-order");
        TFormPlusItem& form = *d.form;
        // The navigator bar's stops come first, then the grid's editors and the grid in their
        // stored order.
        const QList<QWidget*> owners = {form.bsSkinDBNavigator1, form.wwDBLookupCombo1,
                                        form.wwDBGrid1, form.wwDBComboBox1};
        int last = -1;
        for (QWidget* stop : tabStops(&form)) {
            int owner = -1;
            for (int i = 0; i < owners.size(); ++i) {
                if (owners[i] == stop || owners[i]->isAncestorOf(stop)) {
                    owner = i;
                }
            }
            QVERIFY2(owner >= 0, qPrintable(stop->objectName()));
            QVERIFY2(owner >= last, qPrintable(stop->objectName()));
            last = owner;
        }
    }

    void noTooltipsWhileRunning() {
        Dialog d("tooltips");
        TFormPlusItem& form = *d.form;
        // A control that turned hints on still shows none.
        form.bsSkinStatusPanel1->setToolTip(QStringLiteral("hint"));
        auto askForTip = [&] {
            QWidget* w = form.bsSkinStatusPanel1;
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w, &help);
        };
        d.runModal([&] {
            askForTip();
            QVERIFY(!QToolTip::isVisible());
        });
        // Outside the run the same request would show it: the check above can see a tooltip.
        form.show();
        askForTip();
        QVERIFY(QToolTip::isVisible());
        QToolTip::hideText();
        form.hide();
    }

    // The one tooltip of a cell: a value that does not fit its cell shows whole, while the dialog
    // runs.
    void gridCellShowsItsWholeValueWhileRunning() {
        Dialog d("celltooltip",
                 "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME, U_RATE) VALUES ('A', 'a', "
                 "33.3333333333333);\n");
        TFormPlusItem& form = *d.form;
        QString shown;
        d.runModal([&] {
            plusitem::ui::DataGrid* grid = form.wwDBGrid1;
            grid->setCurrentColumn(grid->columnIndex("U_RATE"));
            QWidget* viewport = grid->view()->viewport();
            const QPoint at = grid->cellRect(0, grid->columnIndex("U_RATE")).center();
            QVERIFY(viewport->rect().contains(at));
            QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &help);
            shown = QToolTip::isVisible() ? QToolTip::text() : QString();
            QToolTip::hideText();
        });
        QCOMPARE(shown, QStringLiteral("33.3333333333333"));
    }

    void statusLine_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("opened") << QStringList{} << browseText;
        QTest::newRow("edit") << QStringList{"Edit"} << editText;
        QTest::newRow("edit, post") << QStringList{"Edit", "Post"} << browseText;
        QTest::newRow("edit, cancel") << QStringList{"Edit", "Cancel"} << browseText;
        QTest::newRow("insert") << QStringList{"Insert"} << insertText;
        QTest::newRow("insert, post") << QStringList{"Insert", "Post"} << browseText;
        QTest::newRow("insert, cancel") << QStringList{"Insert", "Cancel"} << browseText;
        QTest::newRow("insert, edit another") << QStringList{"Insert", "Post", "Edit"} << editText;
        QTest::newRow("delete in browse") << QStringList{"Delete"} << browseText;
        QTest::newRow("delete every item")
            << QStringList{"Delete", "Delete", "Delete"} << browseText;
        QTest::newRow("refresh in browse") << QStringList{"Refresh"} << browseText;
        // Closed: any other state leaves the text as it was.
        QTest::newRow("closed from browse") << QStringList{"Close"} << browseText;
        QTest::newRow("closed while editing") << QStringList{"Edit", "Close"} << editText;
        QTest::newRow("closed while inserting") << QStringList{"Insert", "Close"} << insertText;
    }

    void statusLine() {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        Dialog d("status-line");
        TFormPlusItem& form = *d.form;
        plusitem::db::ClientDataSet& cds = d.cds();
        d.runModal([&] {
            QCOMPARE(form.bsSkinStatusPanel1->text(), browseText);
            for (const QString& step : steps) {
                if (step == "Edit") {
                    cds.Edit();
                    form.data().CDS_PlusItemITEM_NAME.setAsString(big5("折扣"));
                } else if (step == "Insert") {
                    cds.Insert();
                    form.data().CDS_PlusItemITEM_ID.setAsString("N1");
                    form.data().CDS_PlusItemITEM_NAME.setAsString(big5("折扣"));
                } else if (step == "Post") {
                    cds.Post();
                } else if (step == "Cancel") {
                    cds.Cancel();
                } else if (step == "Delete") {
                    cds.Delete();
                } else if (step == "Refresh") {
                    cds.Refresh();
                } else if (step == "Close") {
                    cds.close();
                }
            }
            QCOMPARE(form.bsSkinStatusPanel1->text(), shown);
            // Screen readers read the same text.
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(form.bsSkinStatusPanel1);
            QVERIFY(a != nullptr);
            QCOMPARE(a->text(QAccessible::Name), shown);
        });
        QCOMPARE(d.cds().changeCount(), 0);
    }

    void busyCursorIsRestored_data() {
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("fails");
        QTest::newRow("statement refused") << "statement" << true;
        QTest::newRow("write-through refused") << "write-through" << true;
        QTest::newRow("write-through") << "edit" << false;
    }

    // While the connection works the dialog shows the wait cursor over whatever cursor was
    // there; afterwards that cursor is back, also when the work failed.
    void busyCursorIsRestored() {
        QFETCH(QString, work);
        QFETCH(bool, fails);
        Dialog d("busy-cursor");
        QVERIFY(QApplication::overrideCursor() == nullptr);
        TFormPlusItem& form = *d.form;
        bool failed = false;
        int shapeAfter = -1;
        d.runModal([&] {
            QApplication::setOverrideCursor(Qt::CrossCursor);
            try {
                if (work == "statement") {
                    // Prepared fine, refused when it runs: item A exists.
                    form.data().SQLConnection1.execute("INSERT INTO PLUS_ITEM (ITEM_ID) VALUES (?)",
                                                       {plusitem::db::Value::text("A")});
                } else {
                    // A second item A is refused by the database and stays pending.
                    if (work == "write-through") {
                        d.cds().Insert();
                        form.data().CDS_PlusItemITEM_ID.setAsString("A");
                    } else {
                        d.cds().Edit();
                    }
                    form.data().CDS_PlusItemITEM_NAME.setAsString(big5("折扣"));
                    d.cds().Post();
                }
            } catch (const plusitem::db::Error&) {
                failed = true;
            }
            if (QApplication::overrideCursor() != nullptr) {
                shapeAfter = QApplication::overrideCursor()->shape();
            }
            while (QApplication::overrideCursor() != nullptr) {
                QApplication::restoreOverrideCursor();
            }
        });
        QCOMPARE(failed, fails);
        QCOMPARE(shapeAfter, int(Qt::CrossCursor));
        QCOMPARE(d.cds().changeCount(), work == "write-through" ? 1 : 0);
    }

    void waitCursorWhileEveryReadRuns_data() {
        QTest::addColumn<QString>("work");
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("account list") << "account list";
        QTest::newRow("window re-read") << "last";
    }

    // Reads show the wait cursor as writes do, from the first statement to the end of the
    // operation, and leave no cursor behind.
    void waitCursorWhileEveryReadRuns() {
        QFETCH(QString, work);
        // More items than the grid shows, each with an account of its own: the window read anew
        // at the end looks up names it has not seen.
        std::string rows;
        for (int i = 10; i < 60; ++i) {
            rows += "INSERT INTO ACC_KIND (ACC_NO, ACC_NAME) VALUES ('" + std::to_string(i) +
                    "', 'a');\nINSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) VALUES ('" +
                    std::to_string(i) + "', 'n', '" + std::to_string(i) + "');\n";
        }
        Dialog d("wait-cursor", rows);
        TFormPlusItem& form = *d.form;
        int statements = 0;
        int withoutWaitCursor = 0;
        std::atomic<bool> counting{false};
        form.data().SQLConnection1.setTraceHandler(
            [&](const std::string&, const std::vector<plusitem::db::Value>&) {
                if (!counting) {
                    return;
                }
                ++statements;
                const QCursor* cursor = QApplication::overrideCursor();
                withoutWaitCursor += cursor != nullptr && cursor->shape() == Qt::WaitCursor ? 0 : 1;
            });
        bool cursorLeft = true;
        d.runModal([&] {
            // A check for other tills' changes (the window's activation starts one) reads in
            // the background, without the wait cursor: only the work's own statements count.
            QTRY_VERIFY(!form.data().liveView().reading());
            counting = true;
            if (work == "refresh") {
                d.cds().Refresh();
            } else if (work == "account list") {
                form.data().wwDBLookupCombo1BeforeDropDown();
            } else {
                d.cds().Last();
            }
            counting = false;
            cursorLeft = QApplication::overrideCursor() != nullptr;
        });
        QVERIFY(statements > 0);
        QCOMPARE(withoutWaitCursor, 0);
        QVERIFY(!cursorLeft);
    }

    void busyCursorIsRestoredWhenTheConnectFails() {
        plusitem::test::TestConfig config("busy-cursor-connect");
        config.writeStandard(plusitem::test::freshDir("busy-cursor-connect") + "/missing.fdb");
        QVERIFY_THROWS_EXCEPTION(plusitem::db::Error, TFormPlusItem::create(config.locator()));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

int runDialogWindowTest(int argc, char** argv) {
    DialogWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogWindowTest.moc"

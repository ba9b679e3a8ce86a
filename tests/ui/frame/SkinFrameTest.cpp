// Our window frame: window menu, caption buttons, double click, moving, resizing, placement and
// every way of closing.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "plusitem/ui/CaptionBar.h"
#include "plusitem/ui/EdgeDrag.h"
#include "plusitem/ui/FrameMetrics.h"
#include "plusitem/ui/Placement.h"
#include "plusitem/ui/SkinFrame.h"

using namespace plusitem::ui;
using Kind = CaptionButton::Kind;

// Lets FrameState and Kind serve as test-data columns fetched with QFETCH.
Q_DECLARE_METATYPE(plusitem::ui::FrameState)
Q_DECLARE_METATYPE(plusitem::ui::CaptionButton::Kind)

namespace {

// A frame whose close operation only counts, as the dialog's does (it sets a result instead).
class CountingFrame : public SkinFrame {
  public:
    // How many times the close operation ran; because the override only counts, the frame is never
    // hidden by a close.
    int closes = 0;

  protected:
    void closeOperation() override { ++closes; }
};

// The client size every prepared frame asks for; the outer size is this grown by the frame
// margins.
const QSize clientSize(777, 456);

// Gives a frame a title, a label as its client, the fixed client size and the position (20, 30),
// then shows it; most tests start here.
void prepare(SkinFrame& frame) {
    frame.setWindowTitle(QString::fromUtf8("加減項目"));
    frame.setClientWidget(new QLabel(QStringLiteral("client")));
    frame.setClientSize(clientSize);
    frame.move(20, 30);
    frame.show();
}

// Normal needs no call; the other states use the frame's own method, and the resulting state is
// checked at once.
void putInState(SkinFrame& frame, FrameState state) {
    switch (state) {
        case FrameState::Normal:
            break;
        case FrameState::Maximized:
            frame.maximize();
            break;
        case FrameState::Minimized:
            frame.minimize();
            break;
        case FrameState::RolledUp:
            frame.rollUp();
            break;
    }
    QCOMPARE(frame.frameState(), state);
}

// Lists the menu's action texts, mnemonics included, with each separator written as "-".
QStringList menuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Runs what follows once the popup that the next action opens is up.
void whenMenuOpens(std::function<void(QMenu*)> act) {
    // A zero-delay timer runs act once control is back in an event loop, which happens while the
    // popup from the following click is open. act gets null when no popup is up, and the menu is
    // closed afterwards unless act already closed it.
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        act(menu);
        if (menu && menu->isVisible())
            menu->close();
    });
}

// The screen's available area; maximised and minimised geometries are measured against it.
QRect workArea(const SkinFrame& frame) {
    return frame.screen()->availableGeometry();
}

}  // namespace

// Each test prepares its own frames on the stack, so every frame is destroyed when its test
// function returns.
class SkinFrameTest : public QObject {
    Q_OBJECT
  private slots:
    // The client sits below the border and caption, at (border, border + captionHeight), and the
    // whole frame is the client grown by the frame margins, with no native frame.
    void clientArea() {
        SkinFrame frame;
        prepare(frame);
        QCOMPARE(frame.clientSize(), clientSize);
        QCOMPARE(
            frame.clientWidget()->geometry(),
            QRect(QPoint(FrameMetrics::border, FrameMetrics::border + FrameMetrics::captionHeight),
                  clientSize));
        QCOMPARE(frame.size(), clientSize.grownBy(SkinFrame::frameMargins()));
        QVERIFY(frame.windowFlags() & Qt::FramelessWindowHint);
    }

    // Each state leaves out the actions that do not apply: maximised swaps Maximize for Restore,
    // minimised drops Minimize and RollUp, and rolled up drops RollUp. Close stays last, after a
    // separator.
    void windowMenu_data() {
        QTest::addColumn<FrameState>("state");
        QTest::addColumn<QStringList>("items");
        const QString sep = QStringLiteral("-");
        QTest::newRow("normal") << FrameState::Normal
                                << QStringList{"Mi&nimize", "Ma&ximize", "Ro&llUp", sep, "&Close"};
        QTest::newRow("maximised")
            << FrameState::Maximized
            << QStringList{"Mi&nimize", "&Restore", "Ro&llUp", sep, "&Close"};
        QTest::newRow("minimised")
            << FrameState::Minimized << QStringList{"Ma&ximize", "&Restore", sep, "&Close"};
        QTest::newRow("rolled up")
            << FrameState::RolledUp
            << QStringList{"Mi&nimize", "Ma&ximize", "&Restore", sep, "&Close"};
    }

    void windowMenu() {
        QFETCH(FrameState, state);
        QFETCH(QStringList, items);
        SkinFrame frame;
        prepare(frame);
        putInState(frame, state);
        const auto menu = frame.createWindowMenu();
        QCOMPARE(menuTexts(*menu), items);
        // Close is the last action, so its Alt+F4 shortcut is checked there and must also be shown
        // in the menu.
        const QAction* close = menu->actions().constLast();
        QCOMPARE(close->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Alt+F4"));
        QVERIFY(close->isShortcutVisibleInContextMenu());
    }

    // The menu is built each time the system menu button is clicked, so after maximize it offers
    // Restore instead of Maximize.
    void windowMenuIsRebuiltFromTheSystemMenuButton() {
        SkinFrame frame;
        prepare(frame);
        QStringList seen;
        whenMenuOpens([&](QMenu* menu) {
            QVERIFY(menu);
            seen = menuTexts(*menu);
        });
        QTest::mouseClick(frame.captionButton(Kind::SystemMenu), Qt::LeftButton);
        QCOMPARE(seen.first(), QStringLiteral("Mi&nimize"));
        QVERIFY(seen.contains(QStringLiteral("Ma&ximize")));

        frame.maximize();
        whenMenuOpens([&](QMenu* menu) {
            QVERIFY(menu);
            seen = menuTexts(*menu);
        });
        QTest::mouseClick(frame.captionButton(Kind::SystemMenu), Qt::LeftButton);
        QVERIFY(!seen.contains(QStringLiteral("Ma&ximize")));
        QVERIFY(seen.contains(QStringLiteral("&Restore")));
    }

    void rightClickOnCaptionOpensWindowMenu() {
        SkinFrame frame;
        prepare(frame);
        // Highlights RollUp and presses Return, as a user would pick it.
        whenMenuOpens([](QMenu* menu) {
            QVERIFY(menu);
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Ro&llUp"))
                    menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // A right click at (60, 10) on the caption opens the window menu; RollUp chosen from it
        // rolls the frame up.
        QTest::mouseClick(frame.captionBar(), Qt::RightButton, {}, QPoint(60, 10));
        QCOMPARE(frame.frameState(), FrameState::RolledUp);
    }

    void captionButtonAndBack_data() {
        QTest::addColumn<Kind>("button");
        QTest::addColumn<FrameState>("state");
        QTest::newRow("maximise") << Kind::Maximize << FrameState::Maximized;
        QTest::newRow("minimise") << Kind::Minimize << FrameState::Minimized;
        QTest::newRow("roll up") << Kind::RollUp << FrameState::RolledUp;
    }

    // One click puts the frame in the button's state, and a second click on the same button
    // returns it to Normal with its earlier geometry.
    void captionButtonAndBack() {
        QFETCH(Kind, button);
        QFETCH(FrameState, state);
        SkinFrame frame;
        prepare(frame);
        const QRect before = frame.geometry();
        const int strip = FrameMetrics::stripHeight;

        QTest::mouseClick(frame.captionButton(button), Qt::LeftButton);
        QCOMPARE(frame.frameState(), state);
        const QRect area = workArea(frame);
        switch (state) {
            case FrameState::Maximized:
                QCOMPARE(frame.geometry(), area);
                QVERIFY(frame.clientWidget()->isVisible());
                QCOMPARE(frame.clientSize(), area.size().shrunkBy(SkinFrame::frameMargins()));
                break;
            case FrameState::Minimized:
                // QRect's bottom() is the last row inside, so the strip's top is bottom() + 1 -
                // strip; a work area ending at 1039 with a strip of 24 gives top 1016. The strip
                // sits at the work area's left edge at the minimum width.
                QCOMPARE(frame.geometry(), QRect(area.left(), area.bottom() + 1 - strip,
                                                 FrameMetrics::minimumWidth(true), strip));
                QVERIFY(!frame.clientWidget()->isVisible());
                break;
            case FrameState::RolledUp:
                // Rolling up keeps the top-left corner and the width, leaving only the strip's
                // height.
                QCOMPARE(frame.geometry(), QRect(before.topLeft(), QSize(before.width(), strip)));
                QVERIFY(!frame.clientWidget()->isVisible());
                break;
            case FrameState::Normal:
                // No data row names Normal, so reaching this case means the table is wrong.
                QFAIL("not a row");
        }

        QTest::mouseClick(frame.captionButton(button), Qt::LeftButton);
        QCOMPARE(frame.frameState(), FrameState::Normal);
        QCOMPARE(frame.geometry(), before);
        QVERIFY(frame.clientWidget()->isVisible());
    }

    void closeButtonOfTheCaption() {
        SkinFrame frame;
        prepare(frame);
        // A plain frame emits closeRequested once and hides.
        QSignalSpy requested(&frame, &SkinFrame::closeRequested);
        QTest::mouseClick(frame.captionButton(Kind::Close), Qt::LeftButton);
        QCOMPARE(requested.count(), 1);
        QVERIFY(!frame.isVisible());
    }

    void rollUpIsNotOfferedWhileMinimised() {
        SkinFrame frame;
        prepare(frame);
        frame.minimize();
        QVERIFY(!frame.captionButton(Kind::RollUp)->isEnabled());
        frame.restore();
        QVERIFY(frame.captionButton(Kind::RollUp)->isEnabled());
    }

    // Restore undoes one state at a time: the first call unrolls back to maximised, and the second
    // returns to the geometry from before maximize.
    void restoringAMaximisedWindowThatWasRolledUp() {
        SkinFrame frame;
        prepare(frame);
        const QRect before = frame.geometry();
        frame.maximize();
        frame.rollUp();
        QCOMPARE(frame.height(), FrameMetrics::stripHeight);
        frame.restore();
        QCOMPARE(frame.frameState(), FrameState::Maximized);
        QCOMPARE(frame.geometry(), workArea(frame));
        frame.restore();
        QCOMPARE(frame.geometry(), before);
    }

    // Minimised frames line up along the bottom of the work area, the second one frame width to
    // the right of the first.
    void minimisedWindowsParkSideBySide() {
        SkinFrame first, second, third;
        for (SkinFrame* f : {&first, &second, &third}) prepare(*f);
        first.minimize();
        second.minimize();
        QCOMPARE(second.geometry(), first.geometry().translated(first.width(), 0));
        // A place given up is taken again by the next one.
        first.restore();
        third.minimize();
        QCOMPARE(third.x(), workArea(third).left());
        QCOMPARE(third.geometry().bottom(), workArea(third).bottom());
    }

    void doubleClickOnCaption_data() {
        QTest::addColumn<FrameState>("from");
        QTest::addColumn<FrameState>("to");
        QTest::newRow("normal maximises") << FrameState::Normal << FrameState::Maximized;
        QTest::newRow("maximised restores") << FrameState::Maximized << FrameState::Normal;
        QTest::newRow("minimised restores") << FrameState::Minimized << FrameState::Normal;
        QTest::newRow("rolled up unrolls") << FrameState::RolledUp << FrameState::Normal;
    }

    void doubleClickOnCaption() {
        QFETCH(FrameState, from);
        QFETCH(FrameState, to);
        SkinFrame frame;
        prepare(frame);
        // The normal geometry is taken before the state change, to compare with the result of a
        // restore.
        const QRect normal = frame.geometry();
        putInState(frame, from);
        QTest::mouseDClick(frame.captionBar(), Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(frame.frameState(), to);
        // A double click toggles between normal and maximised; from minimised or rolled up it
        // restores.
        if (to == FrameState::Normal)
            QCOMPARE(frame.geometry(), normal);
        else
            QCOMPARE(frame.geometry(), workArea(frame));
    }

    void draggingTheCaptionMovesTheWindow() {
        SkinFrame frame;
        prepare(frame);
        const QPoint start = frame.pos();
        CaptionBar* bar = frame.captionBar();
        const QPoint grip(60, 10);
        // The grip is kept in global coordinates because the bar moves with the window during the
        // drag, so each move is mapped back from the bar's current position.
        const QPoint gripGlobal = bar->mapToGlobal(grip);
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        for (const QPoint step : {QPoint(10, 5), QPoint(35, 25)})
            QTest::mouseMove(bar, bar->mapFromGlobal(gripGlobal + step));
        QTest::mouseRelease(bar, Qt::LeftButton, {},
                            bar->mapFromGlobal(gripGlobal + QPoint(35, 25)));
        // Moves are offsets from the press point, not steps added up, so the frame ends 35, 25
        // from where it began.
        QCOMPARE(frame.pos(), start + QPoint(35, 25));

        // A maximised frame does not move when dragged; its geometry stays the work area.
        frame.maximize();
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(bar, grip + QPoint(40, 40));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(40, 40));
        QCOMPARE(frame.geometry(), workArea(frame));
    }

    void draggingAnEdgeResizes_data() {
        QTest::addColumn<QPoint>(
            "grip");  // from the window's bottom right, or top left if negative
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QMargins>("change");  // left, top, right, bottom moved by
        // A grip coordinate of -1 means the last pixel from the right or bottom. Only the part of
        // the delta along a dragged edge counts: the right edge ignores the row's 9 pixels of
        // vertical motion.
        QTest::newRow("right edge") << QPoint(-1, 200) << QPoint(40, 9) << QMargins(0, 0, 40, 0);
        QTest::newRow("bottom right corner")
            << QPoint(-1, -1) << QPoint(40, 30) << QMargins(0, 0, 40, 30);
        QTest::newRow("left edge") << QPoint(1, 200) << QPoint(25, 9) << QMargins(25, 0, 0, 0);
        QTest::newRow("top edge") << QPoint(300, 1) << QPoint(3, -20) << QMargins(0, -20, 0, 0);
    }

    void draggingAnEdgeResizes() {
        QFETCH(QPoint, grip);
        QFETCH(QPoint, delta);
        QFETCH(QMargins, change);
        SkinFrame frame;
        prepare(frame);
        const QRect before = frame.geometry();
        // Turns negative grip coordinates into offsets from the bottom right, so -1 becomes width
        // - 1 or height - 1.
        const QPoint local(grip.x() < 0 ? frame.width() + grip.x() : grip.x(),
                           grip.y() < 0 ? frame.height() + grip.y() : grip.y());
        QTest::mousePress(&frame, Qt::LeftButton, {}, local);
        const QPoint to = frame.mapToGlobal(local) + delta;
        QTest::mouseMove(&frame, frame.mapFromGlobal(to));
        QTest::mouseRelease(&frame, Qt::LeftButton, {}, frame.mapFromGlobal(to));
        QCOMPARE(frame.geometry(),
                 before.adjusted(change.left(), change.top(), change.right(), change.bottom()));
        // After resizing, the client still fills the frame less its margins.
        QCOMPARE(frame.clientSize(), frame.size().shrunkBy(SkinFrame::frameMargins()));
    }

    // The hit test sees a 200 by 100 frame with a 4-pixel border and 12-pixel corners. A point
    // within the border of a side hits it, so y 3 still counts as top. A corner reaches 12 pixels
    // along each side: (11, 0) is both top and left, while (12, 0) is top only. (200, 50) lies
    // past the last pixel at 199 and hits nothing.
    void edgeHits_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPoint(50, 50) << 0;
        QTest::newRow("left") << QPoint(0, 50) << int(Qt::LeftEdge);
        QTest::newRow("right") << QPoint(199, 50) << int(Qt::RightEdge);
        QTest::newRow("top") << QPoint(50, 3) << int(Qt::TopEdge);
        QTest::newRow("bottom") << QPoint(50, 99) << int(Qt::BottomEdge);
        QTest::newRow("top left along top") << QPoint(11, 0) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("top left along left") << QPoint(0, 11) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("just past the corner") << QPoint(12, 0) << int(Qt::TopEdge);
        QTest::newRow("bottom right") << QPoint(199, 99) << int(Qt::BottomEdge | Qt::RightEdge);
        QTest::newRow("outside") << QPoint(200, 50) << 0;
    }

    void edgeHits() {
        QFETCH(QPoint, pos);
        QFETCH(int, edges);
        QCOMPARE(int(EdgeDrag::hit(QSize(200, 100), pos, 4, 12)), edges);
    }

    void resizingStopsAtTheSmallestFrame() {
        // Dragging the top-left corner 500 pixels inward clamps the size to the 150 by 30 minimum
        // while the right and bottom stay fixed: the right side at 400 gives left 250, and the
        // bottom at 300 gives top 270. Dragging the right edge 500 pixels left keeps left at 100
        // and stops at width 150.
        const QRect start(100, 100, 300, 200);
        const QSize minimum(150, 30);
        QCOMPARE(EdgeDrag::resized(start, Qt::LeftEdge | Qt::TopEdge, QPoint(500, 500), minimum),
                 QRect(250, 270, 150, 30));
        QCOMPARE(EdgeDrag::resized(start, Qt::RightEdge, QPoint(-500, 0), minimum),
                 QRect(100, 100, 150, 200));
    }

    // Centres the outer size with halves truncated: (1920 - 785) / 2 = 567.5 gives 567. A desktop
    // narrower than the frame gives x 0 while y is still centred, (1000 - 486) / 2 = 257. A
    // desktop off the origin adds its left edge: -1280 + (3200 - 800) / 2 = -80.
    void desktopCentre_data() {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("larger") << QRect(0, 0, 1920, 1080) << QSize(785, 486) << QPoint(567, 297);
        QTest::newRow("two screens side by side")
            << QRect(0, 0, 3840, 1080) << QSize(785, 486) << QPoint(1527, 297);
        QTest::newRow("odd differences truncate")
            << QRect(0, 0, 1001, 601) << QSize(100, 100) << QPoint(450, 250);
        QTest::newRow("smaller") << QRect(0, 0, 640, 480) << QSize(785, 486) << QPoint(0, 0);
        QTest::newRow("narrower only")
            << QRect(0, 0, 700, 1000) << QSize(785, 486) << QPoint(0, 257);
        QTest::newRow("desktop not at the origin")
            << QRect(-1280, 0, 3200, 1080) << QSize(800, 480) << QPoint(-80, 300);
    }

    void desktopCentre() {
        QFETCH(QRect, desktop);
        QFETCH(QSize, outer);
        QFETCH(QPoint, expected);
        QCOMPARE(Placement::desktopCentre(desktop, outer), expected);
    }

    void placedOnTheDesktopWhenShown() {
        SkinFrame frame;
        frame.setClientSize(clientSize);
        // With DesktopCentre placement, a show ignores the earlier move and centres the frame on
        // the virtual desktop spanning all screens.
        frame.setShowPlacement(SkinFrame::ShowPlacement::DesktopCentre);
        frame.move(3, 4);
        frame.show();
        QCOMPARE(frame.pos(),
                 Placement::desktopCentre(frame.screen()->virtualGeometry(), frame.size()));
        // The user's move stands until the next show.
        frame.move(5, 6);
        // Hiding and showing again re-centres the frame, discarding the move to (5, 6).
        frame.hide();
        frame.show();
        QCOMPARE(frame.pos(),
                 Placement::desktopCentre(frame.screen()->virtualGeometry(), frame.size()));
    }

    void everyWayOfClosingReachesTheCloseOperation_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("caption close button") << 0;
        QTest::newRow("window menu") << 1;
        QTest::newRow("Alt+F4") << 2;
        QTest::newRow("window system") << 3;
    }

    void everyWayOfClosingReachesTheCloseOperation() {
        QFETCH(int, way);
        CountingFrame frame;
        prepare(frame);
        // The frame must be the active window so that Alt+F4 reaches it.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QSignalSpy requested(&frame, &SkinFrame::closeRequested);
        switch (way) {
            case 0:
                QTest::mouseClick(frame.captionButton(Kind::Close), Qt::LeftButton);
                break;
            case 1:
                whenMenuOpens([](QMenu* menu) {
                    QVERIFY(menu);
                    menu->setActiveAction(menu->actions().constLast());
                    QTest::keyClick(menu, Qt::Key_Return);
                });
                QTest::mouseClick(frame.captionButton(Kind::SystemMenu), Qt::LeftButton);
                break;
            case 2:
                QTest::keyClick(frame.clientWidget(), Qt::Key_F4, Qt::AltModifier);
                break;
            case 3:
                test::sendWindowSystemClose(&frame);
                break;
        }
        // Each way runs the overridden close operation exactly once and emits closeRequested once.
        QCOMPARE(frame.closes, 1);
        QCOMPARE(requested.count(), 1);
        // The close operation decided to keep the window.
        QVERIFY(frame.isVisible());
    }

    // Without an overridden close operation, a close from the window system hides the frame.
    void windowSystemCloseClosesAPlainFrame() {
        SkinFrame frame;
        prepare(frame);
        test::sendWindowSystemClose(&frame);
        QVERIFY(!frame.isVisible());
    }

    // Checks each of the five caption button kinds for no focus policy and an empty tooltip.
    void captionButtonsNeverTakeTheFocusNorShowTips() {
        SkinFrame frame;
        prepare(frame);
        for (Kind kind :
             {Kind::SystemMenu, Kind::RollUp, Kind::Minimize, Kind::Maximize, Kind::Close}) {
            QCOMPARE(frame.captionButton(kind)->focusPolicy(), Qt::NoFocus);
            QVERIFY(frame.captionButton(kind)->toolTip().isEmpty());
        }
    }
};

// Runs the frame tests with the given command-line options and returns QTest's result.
int runSkinFrameTest(int argc, char** argv) {
    SkinFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SkinFrameTest.moc"

// The close button, the status line and the plain panels.
#include <QAccessible>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "UiTestSupport.h"
#include "plusitem/ui/CloseButton.h"
#include "plusitem/ui/ExitGlyph.h"
#include "plusitem/ui/Fonts.h"
#include "plusitem/ui/Look.h"
#include "plusitem/ui/PlainPanel.h"
#include "plusitem/ui/StatusPanel.h"

using namespace plusitem::ui;

namespace {

// An opaque colour the widgets are rendered on, so any pixel that differs from it was drawn by the
// widget itself.
const QColor ground(0x12, 0x34, 0x56);

// Bounding box of the pixels that differ from the ground.
QRect inkBox(const QImage& image, const QColor& ground, const QRect& within) {
    // The box starts null and grows by each differing pixel, so a region with no ink yields
    // QRect(); ink at (12,1) and (35,23) alone gives QRect(12, 1, 24, 23).
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.pixelColor(x, y) != ground)
                box |= QRect(x, y, 1, 1);
    return box;
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // With no accessible interface the name is an empty QString, so the comparison fails instead
    // of dereferencing null.
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A shown window holding a line edit that can take focus next to the close button, for the focus
// and click tests.
struct TopBar {
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    CloseButton* button = new CloseButton(&window);

    TopBar() {
        window.resize(400, 60);
        edit->setGeometry(10, 10, 100, 25);
        // At x 321 the 48-pixel-wide button ends at 368, inside the 400-pixel window.
        button->move(321, 8);
        window.show();
        // Activation is needed before focus can be given; the focus test waits for it.
        window.activateWindow();
    }
};

}  // namespace

class WindowPiecesTest : public QObject {
    Q_OBJECT
  private slots:
    void closeButtonSettings() {
        CloseButton button;
        QCOMPARE(button.size(), QSize(48, 25));
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(button.text().isEmpty());
        QVERIFY(button.toolTip().isEmpty());
        QVERIFY(button.shortcut().isEmpty());
        // With no text or tooltip, the accessible name is the only name a screen reader gets.
        QCOMPARE(accessibleName(&button), QStringLiteral("Close"));
        QCOMPARE(button.glyphSize(), QSize(24, 23));
    }

    void clickingTheCloseButtonLeavesTheFocusWhereItWas() {
        TopBar bar;
        // Focus set on an inactive window would not take, so the test waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&bar.window));
        bar.edit->setFocus();
        QSignalSpy clicked(bar.button, &QAbstractButton::clicked);
        QTest::mouseClick(bar.button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // The button's NoFocus policy means a mouse click leaves the focus on the edit.
        QCOMPARE(QApplication::focusWidget(), bar.edit);
        // Tab from the edit must not land on the button either, since it is left out of the focus
        // chain.
        QTest::keyClick(&bar.window, Qt::Key_Tab);
        QVERIFY(!bar.button->hasFocus());
    }

    // The press is always at the centre (24,12); where the release lands decides the click.
    // (47,24) is the last pixel of the 48×25 button, while (60,12) and (24,-3) lie outside it.
    void clickOnlyOnReleaseOverTheButton_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("clicks");
        QTest::newRow("released over it") << Qt::LeftButton << QPoint(24, 12) << 1;
        QTest::newRow("released on its last pixel") << Qt::LeftButton << QPoint(47, 24) << 1;
        QTest::newRow("dragged off and released") << Qt::LeftButton << QPoint(60, 12) << 0;
        QTest::newRow("dragged above and released") << Qt::LeftButton << QPoint(24, -3) << 0;
        QTest::newRow("right button") << Qt::RightButton << QPoint(24, 12) << 0;
    }

    void clickOnlyOnReleaseOverTheButton() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, releaseAt);
        QFETCH(int, clicks);
        TopBar bar;
        QSignalSpy clicked(bar.button, &QAbstractButton::clicked);
        // A press alone emits nothing; clicked comes only on release.
        QTest::mousePress(bar.button, button, {}, QPoint(24, 12));
        QCOMPARE(clicked.count(), 0);
        // The pointer is moved first so that the button sees it at the release point before the
        // release arrives.
        QTest::mouseMove(bar.button, releaseAt);
        QTest::mouseRelease(bar.button, button, {}, releaseAt);
        QCOMPARE(clicked.count(), clicks);
    }

    void closeButtonLook() {
        CloseButton button;
        const QRect glyphArea(12, 1, 24, 23);  // (48 - 24) / 2, (25 - 23) / 2

        // At rest: no border, the ground shows all round the glyph.
        const QImage rest = test::renderOn(&button, ground);
        // Both opposite corners show the ground, so no border is drawn at rest.
        QCOMPARE(rest.pixelColor(0, 0), ground);
        QCOMPARE(rest.pixelColor(47, 24), ground);
        QVERIFY(glyphArea.contains(inkBox(rest, ground, rest.rect())));
        // The glyph's white ground is transparent: its corners show the ground.
        QCOMPARE(rest.pixelColor(glyphArea.bottomLeft()), ground);

        // Under the pointer: a raised edge.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // A synthetic enter event makes the button hot without moving the real pointer.
        QApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHot());
        const QImage hot = test::renderOn(&button, ground);
        // Raised edge: highlight at the top-left corner, shadow at the bottom-right.
        QCOMPARE(hot.pixelColor(0, 0), Look::highlight());
        QCOMPARE(hot.pixelColor(47, 24), Look::shadow());

        // Pressed: a sunken edge and the glyph one pixel right and down.
        button.setDown(true);
        const QImage pressed = test::renderOn(&button, ground);
        // Sunken edge: the two colours swap corners.
        QCOMPARE(pressed.pixelColor(0, 0), Look::shadow());
        QCOMPARE(pressed.pixelColor(47, 24), Look::highlight());
        // (The glyph's last row would land on the sunken edge.)
        for (int y = glyphArea.top(); y < glyphArea.bottom(); ++y)
            for (int x = glyphArea.left(); x <= glyphArea.right(); ++x)
                QCOMPARE(pressed.pixelColor(x + 1, y + 1), hot.pixelColor(x, y));

        QEvent leave(QEvent::Leave);
        button.setDown(false);
        QApplication::sendEvent(&button, &leave);
        // Once it is released and the pointer has left, the rendering matches the rest image pixel
        // for pixel, so no hot or pressed drawing lingers.
        QCOMPARE(test::renderOn(&button, ground), rest);
    }

    void statusLine() {
        StatusPanel status;
        status.setFont(Fonts::window());
        status.resize(777, 100);
        // The height stays 20 although 100 was asked for, so the panel's height is fixed.
        QCOMPARE(status.height(), 20);
        QCOMPARE(status.focusPolicy(), Qt::NoFocus);
        QVERIFY(status.text().isEmpty());

        // Non-ASCII text checks that the accessible name carries the shown text unchanged.
        const QString browse = QString::fromUtf8("資料檢視模式");
        status.setText(browse);
        QCOMPARE(accessibleName(&status), browse);

        // Text left-aligned and vertically centred in the 20 px.
        const QImage image = test::renderOn(&status, ground);
        const QColor face = Look::buttonFace();
        // Inside the sunken well, whose edges lie 2 px in.
        const QRect ink = inkBox(image, face, image.rect().adjusted(3, 3, -3, -3));
        QVERIFY2(ink.left() >= 4 && ink.left() <= 12, qPrintable(QString::number(ink.left())));
        QVERIFY(ink.right() < 200);
        // The centre of 20 rows is 9.5, so twice the centre is 19; a difference of up to 2 allows
        // one pixel of font rounding.
        const int middle = ink.top() + ink.bottom();  // twice the ink's centre
        QVERIFY2(std::abs(middle - 19) <= 2, qPrintable(QString::number(middle)));
    }

    void plainPanel() {
        PlainPanel panel;
        panel.resize(777, 40);
        QCOMPARE(panel.focusPolicy(), Qt::NoFocus);
        const QImage image = test::renderOn(&panel, ground);
        // Raised panel: highlight on the left and top edges, shadow on the right and bottom, face
        // inside.
        QCOMPARE(image.pixelColor(0, 0), Look::highlight());
        QCOMPARE(image.pixelColor(0, 20), Look::highlight());
        QCOMPARE(image.pixelColor(400, 39), Look::shadow());
        QCOMPARE(image.pixelColor(776, 20), Look::shadow());
        QCOMPARE(image.pixelColor(400, 20), Look::buttonFace());
        // No caption, whatever the panel is called.
        QCOMPARE(inkBox(image, Look::buttonFace(), image.rect().adjusted(1, 1, -1, -1)), QRect());
    }
};

// Runs each private slot as a test and returns QTest's result, non-zero when any test fails.
int runWindowPiecesTest(int argc, char** argv) {
    WindowPiecesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowPiecesTest.moc"

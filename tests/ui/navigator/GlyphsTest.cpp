// The navigator's pictures and the close button's picture.
#include <QPainter>
#include <QtTest>

#include "NavigatorButtonMetaType.h"
#include "plusitem/ui/ExitGlyph.h"
#include "plusitem/ui/NavigatorGlyphs.h"

using namespace plusitem::ui;

namespace {

// The colour at a point given in the picture's 16 x 16 grid.
QColor at(const QPixmap& picture, QPointF logical) {
    const QImage image = picture.toImage();
    // The logical point is scaled to device pixels and then truncated: at dpr 1.5, (4.9, 8)
    // becomes (7.35, 12) and is read as pixel (7, 12).
    const QPointF device = logical * picture.devicePixelRatio();
    return image.pixelColor(int(device.x()), int(device.y()));
}

bool isWhite(const QColor& c) {
    // A pixel counts as white only when it is fully opaque and every channel is above 235, so
    // antialiased edges and pale coloured shades fall short.
    return c.alpha() == 255 && c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

}  // namespace

class GlyphsTest : public QObject {
    Q_OBJECT
  private slots:
    void navigatorPictures_data() {
        QTest::addColumn<NavigatorButton>("button");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPointF>("white");     // on the glyph
        QTest::addColumn<QPointF>("notWhite");  // off it, where a neighbour's glyph would be
        QTest::addColumn<qreal>("dpr");
        const QColor blue(0x2A, 0x66, 0xC8), green(0x2C, 0x9A, 0x3A), red(0xCC, 0x33, 0x2B),
            orange(0xEE, 0x86, 0x14);
        const struct {
            const char* name;
            NavigatorButton button;
            QColor colour;
            QPointF white, notWhite;
        } rows[] = {
            {"First", NavigatorButton::First, blue, {4.9, 8}, {13.5, 8}},
            {"Prior", NavigatorButton::Prior, green, {7, 8}, {11.5, 8}},
            {"Next", NavigatorButton::Next, green, {8, 8}, {4.5, 8}},
            {"Last", NavigatorButton::Last, blue, {11.1, 8}, {13.5, 8}},
            {"Insert", NavigatorButton::Insert, red, {8, 5}, {5, 5}},
            {"Delete", NavigatorButton::Delete, red, {5, 8}, {8, 5}},
            {"Edit", NavigatorButton::Edit, red, {8, 9}, {8, 12.5}},
            {"Post", NavigatorButton::Post, orange, {6.8, 10.6}, {5, 5}},
            {"Cancel", NavigatorButton::Cancel, orange, {8, 8}, {8, 4.5}},
            {"Refresh", NavigatorButton::Refresh, orange, {8, 3.8}, {8, 8}},
        };
        // Each of the ten buttons is checked at three device pixel ratios, which gives thirty rows
        // named like "Next at 1.5".
        for (qreal dpr : {1.0, 1.5, 2.0})
            for (const auto& r : rows)
                QTest::addRow("%s at %g", r.name, dpr)
                    << r.button << r.colour << r.white << r.notWhite << dpr;
    }

    void navigatorPictures() {
        QFETCH(NavigatorButton, button);
        QFETCH(QColor, colour);
        QFETCH(QPointF, white);
        QFETCH(QPointF, notWhite);
        QFETCH(qreal, dpr);
        QCOMPARE(NavigatorGlyphs::colourOf(button), colour);

        const QPixmap enabled = NavigatorGlyphs::pixmap(button, true, dpr);
        // The pixel size grows with dpr while the logical size stays 16 x 16: at 1.5 the pixmap is
        // 24 x 24 pixels.
        QCOMPARE(enabled.size(), QSize(16, 16) * dpr);
        QCOMPARE(enabled.deviceIndependentSize(), QSizeF(16, 16));
        // Soft corners: the very corner is left transparent.
        QVERIFY(at(enabled, {0.2, 0.2}).alpha() < 128);
        // The square's own colour, shaded, near its middle left.
        const QColor body = at(enabled, {2.5, 8});
        // Only the hue is compared, within 0.05, so shading may change lightness and saturation
        // without failing the check.
        QVERIFY2(std::abs(body.hueF() - colour.hueF()) < 0.05,
                 qPrintable(body.name() + " " + colour.name()));
        QVERIFY(isWhite(at(enabled, white)));
        QVERIFY(!isWhite(at(enabled, notWhite)));

        // The disabled twin is the same picture, paler.
        const QPixmap disabled = NavigatorGlyphs::pixmap(button, false, dpr);
        QCOMPARE(disabled.size(), enabled.size());
        // Paler means at least 0.15 more lightness than the enabled body at the same point; the
        // point off the glyph must still not read as white.
        QVERIFY(at(disabled, {2.5, 8}).lightnessF() > body.lightnessF() + 0.15);
        QVERIFY(!isWhite(at(disabled, notWhite)));
    }

    void exitPicture() {
        // A 48 x 46 pixel image at ratio 2 gives the painter 24 x 23 logical units, so pixel (17,
        // 33) is the logical point (8.5, 16.5).
        QImage image(QSize(24, 23) * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ExitGlyph::paint(painter, QRectF(QPointF(0, 0), QSizeF(ExitGlyph::size())));
        painter.end();
        // Transparent ground; the green ball low at the left, the orange arrow above it.
        QCOMPARE(image.pixelColor(0, 45).alpha(), 0);
        QCOMPARE(image.pixelColor(47, 45).alpha(), 0);
        const QColor ball = image.pixelColor(17, 33);
        // Green must exceed both red and blue by more than 60.
        QVERIFY2(ball.green() > ball.red() + 60 && ball.green() > ball.blue() + 60,
                 qPrintable(ball.name()));
        const QColor arrow = image.pixelColor(17, 17);
        // Strong red, middling green and little blue make an orange pixel.
        QVERIFY2(arrow.red() > 200 && arrow.green() > 100 && arrow.blue() < 80,
                 qPrintable(arrow.name()));
    }
};

int runGlyphsTest(int argc, char** argv) {
    GlyphsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GlyphsTest.moc"

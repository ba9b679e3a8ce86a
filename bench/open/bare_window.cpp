// The yardstick: a bare Qt Widgets program showing one window with a Chinese label, titled as the
// dialog is, in the dialog's font.

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("加減項目：代號、名稱、會計科目"));
    label.setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 10));
    label.setWindowTitle(QStringLiteral("加減項目"));
    label.resize(777, 456);
    label.show();
    return app.exec();
}

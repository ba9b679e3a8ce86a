// plusitem-qt-host PLUGIN [OPTIONS] [--styled | --font --palette --sheet]: a Qt Widgets host. One
// window with one large "open" button; the dialogs run from the host's event loop. With --styled
// the host sets its own application font, palette and style sheet first, as a till program may.
// Clicks on the button and keys on the window are counted as the host's input. Other options and
// the output are HostHarness.h's.

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <string>
#include <vector>

#include "HostHarness.h"

namespace {

namespace host = plusitem::test::host;

class KeyCounter : public QObject {
  public:
    explicit KeyCounter(int& count) : count_(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }

  private:
    int& count_;
};

void drainEvents() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        QThread::msleep(30);
    }
}

}  // namespace

int main(int argc, char** argv) {
    host::listDescriptorsIfAsked(argc, argv);
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: plusitem-qt-host PLUGIN [OPTIONS] [--styled | --font --palette --sheet]\n");
        return 2;
    }
    std::vector<char*> args(argv, argv + argc);
    // --styled sets all three; --font, --palette, --sheet one each.
    bool font = false, palette = false, sheet = false;
    for (auto it = args.begin() + 2; it != args.end();) {
        const std::string a = *it;
        if (a == "--styled" || a == "--font" || a == "--palette" || a == "--sheet") {
            font = font || a == "--styled" || a == "--font";
            palette = palette || a == "--styled" || a == "--palette";
            sheet = sheet || a == "--styled" || a == "--sheet";
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    const host::Options options = host::parseOptions(static_cast<int>(args.size()), args.data(), 2);
    QApplication app(argc, argv);
    host::setOwnSignals();
    host::prepareProbes(options);
    if (font) {
        QApplication::setFont(QFont("Liberation Serif", 15));
    }
    if (palette) {
        QPalette colours = QApplication::palette();
        colours.setColor(QPalette::Window, QColor(40, 40, 90));
        colours.setColor(QPalette::Base, QColor(255, 255, 200));
        colours.setColor(QPalette::Button, QColor(90, 40, 40));
        QApplication::setPalette(colours);
    }
    if (sheet) {
        app.setStyleSheet("QPushButton { color: red; }");
    }
    QPushButton open("open");
    open.setWindowTitle("till");
    open.setGeometry(0, 0, 1000, 700);
    int input = 0;
    QObject::connect(&open, &QPushButton::clicked, [&input] { ++input; });
    KeyCounter keys(input);
    open.installEventFilter(&keys);
    open.show();

    host::report(options, "start");
    host::Plugin plugin(args[1]);
    host::report(options, "loaded");
    QTimer::singleShot(300, [&] {
        if (options.firstThread) {
            host::say("first-thread " + std::to_string(plugin.showFromThread()));
        }
        for (int n = 1; n <= options.dialogs; ++n) {
            if (options.nested && n == 1) {
                QTimer::singleShot(
                    1500, [&plugin] { host::say("nested " + std::to_string(plugin.show())); });
            }
            host::report(options, "before " + std::to_string(n));
            input = 0;
            const std::int32_t shown = plugin.show();
            host::report(options, "after " + std::to_string(n));
            host::say(host::dialogLine(n, shown));
            drainEvents();
            host::say("input " + std::to_string(input));
        }
        if (options.thread) {
            host::say("thread " + std::to_string(plugin.showFromThread()));
        }
        host::say(std::string("ITEM_ID: ") + plugin.newId());
        if (options.waitTerm) {
            host::say("waiting");
        } else {
            QCoreApplication::quit();
        }
    });
    const int result = app.exec();
    plugin.unload();
    host::report(options, "unloaded");
    host::finish(options);
    return result;
}

// A host that is not a Qt program, with windows of its own drawn with plain xcb, runs the dialog
// through the plug-in: the dialog's window is the modal transient of the host's active top-level
// window, as a window manager reads it (WM_TRANSIENT_FOR, _NET_WM_STATE_MODAL), and of no window
// when the host has none of its own. Looked at from outside, as a window manager would.
#include <QProcess>
#include <QtTest>

#include "TestSupport.h"
#include "X11Client.h"

using plusitem::test::TestConfig;
using plusitem::test::TestDatabase;
using plusitem::test::X11Client;

class HostTransientTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(
            "host-transient", "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A01', 'x');");
        config_ = std::make_unique<TestConfig>("host-transient");
        config_->writeStandard(db_->path());
        // The per-user settings name the test's configuration files, as a till's would.
        home_ = config_->writeUserSettings();
    }

    void dialogIsTheTransientOfTheActiveHostWindow_data() {
        QTest::addColumn<QString>("arrangement");
        // The host's environment: its Qt platform, and a Wayland display beside the X server.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("wayland");
        QTest::newRow("one window with the focus") << "one"
                                                   << "xcb" << false;
        QTest::newRow("the focus on the lower of two") << "focus-lower"
                                                       << "xcb" << false;
        QTest::newRow("the window manager's active window") << "wm-active"
                                                            << "xcb" << false;
        QTest::newRow("inside a window manager's frame") << "framed"
                                                         << "xcb" << false;
        QTest::newRow("the focused window is another process's") << "other-process"
                                                                 << "xcb" << false;
        QTest::newRow("the same process number on another machine") << "other-machine"
                                                                    << "xcb" << false;
        QTest::newRow("no window of its own") << "none"
                                              << "xcb" << false;
        // A Wayland session: the dialog is an X11 window all the same (through XWayland).
        QTest::newRow("a Wayland display named beside X") << "one"
                                                          << "" << true;
        QTest::newRow("the host names the wayland platform") << "one"
                                                             << "wayland" << true;
    }

    // With no display the dialog can use, ShowDlg returns 0 at once with one line on standard
    // error, whatever the environment names; the host goes on.
    void noUsableDisplayReturnsAtOnce_data() {
        QTest::addColumn<QString>("display");  // "-": not set
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("platform");
        QTest::newRow("no DISPLAY") << "-"
                                    << "-"
                                    << "-";
        QTest::newRow("a dead DISPLAY") << ":4711"
                                        << "-"
                                        << "-";
        QTest::newRow("a Wayland display and no DISPLAY") << "-"
                                                          << "wayland-plusitem-none"
                                                          << "-";
        QTest::newRow("a dead DISPLAY beside a Wayland display") << ":4711"
                                                                 << "wayland-plusitem-none"
                                                                 << "-";
        QTest::newRow("the wayland platform with no compositor") << "-"
                                                                 << "wayland-plusitem-none"
                                                                 << "wayland";
    }
    void noUsableDisplayReturnsAtOnce() {
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, platform);
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home_));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(config_->dir()));
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        const auto set = [&env](const char* name, const QString& value) {
            if (value == "-") {
                env.remove(name);
            } else {
                env.insert(name, value);
            }
        };
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("QT_QPA_PLATFORM", platform);
        host.setProcessEnvironment(env);
        host.start(PLUSITEM_WINDOWED_HOST, {PLUSITEM_LIBRARY, "no-x"});
        QVERIFY2(host.waitForStarted(), qPrintable(host.errorString()));
        if (!host.waitForFinished(30000)) {
            host.kill();
            host.waitForFinished();
            QFAIL("ShowDlg did not return");
        }
        const QString err = QString::fromUtf8(host.readAllStandardError()).trimmed();
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
                 qPrintable("the host did not go on: " + err));
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        QVERIFY2(out.contains("ShowDlg: 0"), qPrintable(out));
        QVERIFY2(err.startsWith("Plus_item: ") && !err.contains('\n'), qPrintable(err));
    }

    void dialogIsTheTransientOfTheActiveHostWindow() {
        QFETCH(QString, arrangement);
        QFETCH(QString, platform);
        QFETCH(bool, wayland);
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home_));
        if (platform.isEmpty()) {
            env.remove("QT_QPA_PLATFORM");
        } else {
            env.insert("QT_QPA_PLATFORM", platform);
        }
        if (wayland) {
            env.insert("WAYLAND_DISPLAY", "wayland-plusitem-none");
            env.insert("XDG_RUNTIME_DIR", QString::fromStdString(config_->dir()));
        }
        // In the sanitizer build LeakSanitizer's tracer crashes at this host's exit (a plain host
        // that leaves the plug-in loaded); the plug-in's leaks are checked by the load cycles.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        host.setProcessEnvironment(env);
        host.start(PLUSITEM_WINDOWED_HOST, {PLUSITEM_LIBRARY, arrangement});
        QVERIFY2(host.waitForStarted(), qPrintable(host.errorString()));
        QVERIFY2(host.waitForReadyRead(20000), host.readAllStandardError().constData());
        const QString expect = QString::fromUtf8(host.readLine()).trimmed();
        QVERIFY2(expect.startsWith("expect "), qPrintable(expect));

        X11Client x;
        const auto dialog = x.waitForWindow("加減項目", std::chrono::seconds(30));
        if (!dialog) {
            host.kill();
            host.waitForFinished();
            QFAIL(qPrintable("the dialog did not show: " + host.readAllStandardError()));
        }
        const std::vector<std::uint32_t> transientFor = x.values(*dialog, "WM_TRANSIENT_FOR");
        const std::vector<std::uint32_t> state = x.values(*dialog, "_NET_WM_STATE");
        const bool modal =
            std::find(state.begin(), state.end(), x.atom("_NET_WM_STATE_MODAL")) != state.end();

        // Closed by the window manager's close command, asked again until it is gone.
        for (int i = 0; i < 30 && host.state() != QProcess::NotRunning; ++i) {
            x.sendDeleteWindow(*dialog);
            host.waitForFinished(1000);
        }
        QVERIFY2(host.state() == QProcess::NotRunning, "the dialog did not close");
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
                 qPrintable("the host failed: " + host.readAllStandardError()));
        QCOMPARE(QString::fromUtf8(host.readAllStandardOutput()).trimmed(),
                 QStringLiteral("ITEM_ID: A01"));

        QVERIFY2(modal, "the dialog's window is not marked modal");
        if (expect == "expect none") {
            QVERIFY2(transientFor.empty(), "the dialog is tied to a window that is not the host's");
        } else {
            QCOMPARE(transientFor.size(), std::size_t{1});
            QCOMPARE(QString::number(transientFor.front()), expect.mid(7));
        }
    }

  private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestConfig> config_;
    std::string home_;
};

int runHostTransientTest(int argc, char** argv) {
    HostTransientTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HostTransientTest.moc"

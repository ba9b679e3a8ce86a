// A host that is not a Qt program, with windows of its own drawn with plain xcb, runs the dialog
// through the plug-in: the dialog's window is the modal transient of the host's active top-level
// window, as a window manager reads it (WM_TRANSIENT_FOR, _NET_WM_STATE_MODAL), and of no window
// when the host has none of its own. Looked at from outside, as a window manager would.
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <fstream>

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
        home_ = config_->dir() + "/xdg";
        std::filesystem::create_directories(home_ + "/Borland");
        std::ofstream(home_ + "/Borland/DBExpress.conf")
            << "[DBExpress]\nConnection Registry File=" << config_->dir()
            << "/dbxconnections.ini\nDriver Registry File=" << config_->dir()
            << "/dbxdrivers.ini\n";
    }

    void dialogIsTheTransientOfTheActiveHostWindow_data() {
        QTest::addColumn<QString>("arrangement");
        QTest::newRow("one window with the focus") << "one";
        QTest::newRow("the focus on the lower of two") << "focus-lower";
        QTest::newRow("the window manager's active window") << "wm-active";
        QTest::newRow("inside a window manager's frame") << "framed";
        QTest::newRow("the focused window is another process's") << "other-process";
        QTest::newRow("the same process number on another machine") << "other-machine";
        QTest::newRow("no window of its own") << "none";
    }

    void dialogIsTheTransientOfTheActiveHostWindow() {
        QFETCH(QString, arrangement);
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home_));
        env.insert("QT_QPA_PLATFORM", "xcb");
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

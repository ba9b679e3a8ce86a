// The plug-in as a host sees it: loaded with dlopen, its three exports, the dialog over the
// database named by the host's configuration, failures that stay inside, and unloading.

#include <dlfcn.h>

#include <QtTest>
#include <fstream>

#include "DialogTestSupport.h"
#include "PlugInHost.h"
#include "TestSupport.h"

using namespace plusitem::test;

namespace {

bool pluginLoaded() {
    void* h = dlopen(PLUSITEM_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) {
        dlclose(h);
    }
    return h != nullptr;
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// Opens the dialog through the export and closes it, as soon as it shows, with a close request.
int32_t showAndClose(const PlugIn& p) {
    whenDialogShows([](QWidget& dialog) { dialog.close(); });
    return p.showDlg();
}

}  // namespace

class PlugInTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

    void getNewIdBeforeAnyDialogIsAnEmptyTextNotNull() {
        PlugIn p;
        QVERIFY(p.load());
        const char* id = p.getNewId();
        QVERIFY(id != nullptr);
        QCOMPARE(id[0], '\0');
        QCOMPARE(p.getNewId2(), id);
        p.unload();
        QVERIFY(!pluginLoaded());
    }

    void showDlgReturnsFalseAndHandsOutTheIdBytesExactly() {
        const std::string chineseId = big5("加一");  // 4 bytes of code page 950
        TestDatabase db("plugin");
        DirectLink(db.path()).exec(
            "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values (?, ?)",
            {plusitem::db::Value::text(chineseId), plusitem::db::Value::text("x")});
        TestConfig config("plugin");
        config.writeStandard(db.path());
        useConfiguration(config);

        PlugIn p;
        QVERIFY(p.load());
        QCOMPARE(showAndClose(p), 0);
        QCOMPARE(std::string(p.getNewId()), chineseId);
        QCOMPARE(p.getNewId2(), p.getNewId());
        p.unload();
        QVERIFY2(!pluginLoaded(), "the plug-in stayed loaded after a dialog");
    }

    void unreachableDatabaseShowsWhyAndKeepsTheId() {
        TestDatabase db("keep", "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('K1', 'k');");
        TestConfig config("keep");
        config.writeStandard(db.path());
        useConfiguration(config);
        PlugIn p;
        QVERIFY(p.load());
        QCOMPARE(showAndClose(p), 0);
        QCOMPARE(std::string(p.getNewId()), std::string("K1"));

        config.writeStandard("127.0.0.1/3999:/nowhere.fdb", "", "SYSDBA", "x");
        QString shown;
        QString title;
        whenMessageBoxShows([&](QWidget& box) {
            shown = plusitem::ui::test::boxText(&box);
            title = box.windowTitle();
            plusitem::ui::test::clickBoxButton(&box, QStringLiteral("OK"));
        });
        QCOMPARE(p.showDlg(), 0);
        QVERIFY2(
            shown.startsWith("dbExpress Error: [0x0015]: Connection failed\r\nSQL Server Error: "),
            qPrintable(shown));
        QCOMPARE(title, QStringLiteral("dialog_tests"));
        QCOMPARE(visibleDialog(), nullptr);
        QCOMPARE(std::string(p.getNewId()), std::string("K1"));
        p.unload();
        QVERIFY2(!pluginLoaded(), "the plug-in stayed loaded after an error box");
    }

    void unloadsAndLoadsAgainWithBoundedMemory() {
        TestDatabase db("cycles", "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('C1', 'c');");
        TestConfig config("cycles");
        config.writeStandard(db.path());
        useConfiguration(config);

        long afterWarmUp = 0;
        // The sanitizer run asks for many more cycles: its leak check sees what each one leaves.
        const int cycles = qEnvironmentVariableIntValue("PLUSITEM_PLUGIN_CYCLES") > 0
                               ? qEnvironmentVariableIntValue("PLUSITEM_PLUGIN_CYCLES")
                               : 12;
        for (int i = 0; i < cycles; ++i) {
            PlugIn p;
            QVERIFY(p.load());
            QCOMPARE(p.getNewId()[0], '\0');  // a fresh load starts empty
            QCOMPARE(showAndClose(p), 0);
            QCOMPARE(std::string(p.getNewId()), std::string("C1"));
            p.unload();
            QVERIFY2(!pluginLoaded(), "the plug-in stayed loaded after dlclose");
            if (i == 3) {
                afterWarmUp = residentKiB();
            }
        }
#ifndef __SANITIZE_ADDRESS__
        // Under AddressSanitizer freed memory waits in its quarantine: the leak check, not the
        // resident size, tells there.
        const long growth = residentKiB() - afterWarmUp;
        QVERIFY2(growth < 8 * 1024, qPrintable(QString("grew by %1 KiB").arg(growth)));
#else
        (void)afterWarmUp;
#endif
    }
};

int runPlugInTest(int argc, char** argv) {
    PlugInTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PlugInTest.moc"

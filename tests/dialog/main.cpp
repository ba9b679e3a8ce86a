// One executable for every dialog-level test class; each class runs through QTest::qExec in turn.
#include <QApplication>
#include <utility>

#include "../support/TestClasses.h"

int runDialogLifeTest(int argc, char** argv);
int runPlugInTest(int argc, char** argv);
int runDialogWindowTest(int argc, char** argv);
int runDialogLayoutTest(int argc, char** argv);
int runFaultInjectionTest(int argc, char** argv);
int runDialogConflictTest(int argc, char** argv);
int runDialogPendingTest(int argc, char** argv);
int runServerStopTest(int argc, char** argv);

int main(int argc, char** argv) {
    if (plusitem::test::needsMissingDisplay()) {
        return plusitem::test::skippedExitCode;
    }
    QApplication app(argc, argv);
    int failures = 0;
    const std::pair<const char*, int (*)(int, char**)> classes[] = {
        {"PlugInTest", runPlugInTest},
        {"DialogLifeTest", runDialogLifeTest},
        {"DialogWindowTest", runDialogWindowTest},
        {"DialogLayoutTest", runDialogLayoutTest},
        {"FaultInjectionTest", runFaultInjectionTest},
        {"DialogConflictTest", runDialogConflictTest},
        {"DialogPendingTest", runDialogPendingTest},
    };
    for (const auto& [name, run] : classes) {
        if (plusitem::test::classSelected(name)) {
            failures += run(argc, argv);
        }
    }
    // It ends the test server and starts it again: ctest runs it on its own, never beside others.
    if (plusitem::test::classNamed("ServerStopTest")) {
        failures += runServerStopTest(argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

// One executable for every dialog-level test class; each class runs through QTest::qExec in turn.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <utility>

int runDialogLifeTest(int argc, char** argv);
int runPlugInTest(int argc, char** argv);
int runDialogWindowTest(int argc, char** argv);
int runFaultInjectionTest(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    // PLUSITEM_TEST_CLASS=Name runs that class alone (by hand, while working on it).
    const char* only = std::getenv("PLUSITEM_TEST_CLASS");
    const std::pair<const char*, int (*)(int, char**)> classes[] = {
        {"PlugInTest", runPlugInTest},
        {"DialogLifeTest", runDialogLifeTest},
        {"DialogWindowTest", runDialogWindowTest},
        {"FaultInjectionTest", runFaultInjectionTest},
    };
    for (const auto& [name, run] : classes) {
        if (only == nullptr || std::strcmp(only, name) == 0) {
            failures += run(argc, argv);
        }
    }
    return failures == 0 ? 0 : 1;
}

// The window tests that need a real X server: activation, focus and input sent through the
// server (XTEST). Without a display they are skipped; the test script starts a bare Xvfb.
#include <QApplication>

#include "../support/TestClasses.h"

int runWindowInputTest(int argc, char** argv);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (plusitem::test::needsMissingDisplay()) {
        return plusitem::test::skippedExitCode;
    }
    QApplication app(argc, argv);
    return runWindowInputTest(argc, argv) == 0 ? 0 : 1;
}

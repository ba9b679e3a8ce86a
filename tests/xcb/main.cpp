// The window tests that need a real X server: activation, focus and input sent through the
// server (XTEST). Without a display they are skipped; the test script starts a bare Xvfb.
#include <QApplication>

#include "../support/TestClasses.h"

// Each suite runner returns a count that is added to failures. Only zero versus nonzero reaches
// the exit code.
int runWindowInputTest(int argc, char** argv);
int runHostTransientTest(int argc, char** argv);
int runTwoTillsTest(int argc, char** argv);
int runGuestHostTest(int argc, char** argv);
int runGridCopyTest(int argc, char** argv);
int runFindLineTest(int argc, char** argv);
int runListKeysTest(int argc, char** argv);
int runCodeInSightTest(int argc, char** argv);
int runItemHistoryTest(int argc, char** argv);

int main(int argc, char** argv) {
    // Set before QApplication exists, so Qt uses the X11 platform plugin whatever the environment
    // said.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Checked before QApplication is built. The distinct exit code lets the test script report a
    // skip instead of a failure.
    if (plusitem::test::needsMissingDisplay()) {
        return plusitem::test::skippedExitCode;
    }
    // One application is shared by every suite, and the suites run in sequence in this process.
    QApplication app(argc, argv);
    int failures = 0;
    // A suite whose class name classSelected rejects is not run and adds nothing to failures.
    if (plusitem::test::classSelected("WindowInputTest")) {
        failures += runWindowInputTest(argc, argv);
    }
    if (plusitem::test::classSelected("HostTransientTest")) {
        failures += runHostTransientTest(argc, argv);
    }
    if (plusitem::test::classSelected("TwoTillsTest")) {
        failures += runTwoTillsTest(argc, argv);
    }
    if (plusitem::test::classSelected("GuestHostTest")) {
        failures += runGuestHostTest(argc, argv);
    }
    if (plusitem::test::classSelected("GridCopyTest")) {
        failures += runGridCopyTest(argc, argv);
    }
    if (plusitem::test::classSelected("FindLineTest")) {
        failures += runFindLineTest(argc, argv);
    }
    if (plusitem::test::classSelected("ListKeysTest")) {
        failures += runListKeysTest(argc, argv);
    }
    if (plusitem::test::classSelected("CodeInSightTest")) {
        failures += runCodeInSightTest(argc, argv);
    }
    if (plusitem::test::classSelected("ItemHistoryTest")) {
        failures += runItemHistoryTest(argc, argv);
    }
    // Collapses the total to 0 or 1, so three failing suites still exit with 1.
    return failures == 0 ? 0 : 1;
}

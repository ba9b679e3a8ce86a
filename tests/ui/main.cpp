// One executable for every widget test class; each class runs through QTest::qExec in turn.
#include <QApplication>
#include <utility>

#include "../support/TestClasses.h"

int runCp950TextTest(int argc, char** argv);
int runSkinFrameTest(int argc, char** argv);
int runWindowPiecesTest(int argc, char** argv);
int runGlyphsTest(int argc, char** argv);
int runBoxesTest(int argc, char** argv);
int runConflictBoxTest(int argc, char** argv);
int runNavigatorBarTest(int argc, char** argv);
int runItemGridTest(int argc, char** argv);
int runItemEditorsTest(int argc, char** argv);
int runSpreadsheetCopyTest(int argc, char** argv);
int runGridFitTest(int argc, char** argv);

int main(int argc, char** argv) {
    // When needsMissingDisplay reports true, the whole executable ends with the skipped code
    // before a QApplication is made, so no test class runs at all.
    if (plusitem::test::needsMissingDisplay()) {
        return plusitem::test::skippedExitCode;
    }
    QApplication app(argc, argv);
    int failures = 0;
    // SpreadsheetCopyTest is left out of this table, so the selection loop below never runs it;
    // only the branch that checks for it by name does.
    const std::pair<const char*, int (*)(int, char**)> classes[] = {
        {"Cp950TextTest", runCp950TextTest},
        {"SkinFrameTest", runSkinFrameTest},
        {"WindowPiecesTest", runWindowPiecesTest},
        {"GlyphsTest", runGlyphsTest},
        {"BoxesTest", runBoxesTest},
        {"ConflictBoxTest", runConflictBoxTest},
        {"NavigatorBarTest", runNavigatorBarTest},
        {"ItemGridTest", runItemGridTest},
        {"ItemEditorsTest", runItemEditorsTest},
        {"GridFitTest", runGridFitTest},
    };
    for (const auto& [name, run] : classes) {
        if (plusitem::test::classSelected(name)) {
            // Each class's qExec result is added up, and only whether the sum is zero decides the
            // exit code.
            failures += run(argc, argv);
        }
    }
    // Runs LibreOffice Calc: only when named, in a ctest entry of its own.
    if (plusitem::test::classNamed("SpreadsheetCopyTest")) {
        const int result = runSpreadsheetCopyTest(argc, argv);
        if (result == plusitem::test::skippedExitCode) {
            // A skipped Calc run passes the skipped code on only when every other selected class
            // passed; after any failure the exit is 1, so the skip cannot hide that failure.
            return failures == 0 ? result : 1;
        }
        failures += result;
    }
    return failures == 0 ? 0 : 1;
}

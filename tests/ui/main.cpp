// One executable for every widget test class; each class runs through QTest::qExec in turn.
#include <QApplication>

int runSkinFrameTest(int argc, char** argv);
int runWindowPiecesTest(int argc, char** argv);
int runGlyphsTest(int argc, char** argv);
int runBoxesTest(int argc, char** argv);
int runNavigatorBarTest(int argc, char** argv);
int runItemGridTest(int argc, char** argv);
int runItemEditorsTest(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {runSkinFrameTest, runWindowPiecesTest, runGlyphsTest, runBoxesTest,
                     runNavigatorBarTest, runItemGridTest, runItemEditorsTest})
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}

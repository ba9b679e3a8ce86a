// A deliberate data race, for the ThreadSanitizer run only: a worker thread (the connection's,
// as it were) writes a plain value, and the application's thread reads it in a queued call, with
// nothing between the two that orders them. The read's stack runs through Qt's event dispatch,
// as every handler of the dialog's does, so a suppression that matched Qt anywhere on a stack
// would hide it. The test command runs this program under the project's suppressions and fails
// unless the race is reported.
#include <QCoreApplication>
#include <QMetaObject>
#include <thread>

namespace {

int handedOver = 0;

void readIt() {
    volatile int seen = handedOver;
    static_cast<void>(seen);
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::thread worker([] { handedOver = 42; });
    QMetaObject::invokeMethod(
        &app, [] { readIt(); }, Qt::QueuedConnection);
    const int result = QCoreApplication::exec();
    worker.join();
    return result;
}

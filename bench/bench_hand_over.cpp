// What handing the database calls to the connection's own thread costs: one empty hand-over with
// the window's waiter (the waiting loop of the dialog's thread, under a Qt application), and
// posting one change and re-reading the window of 20 records (with its look-ups, the names not yet
// known) with the calls on the caller's thread and with them handed over. Embedded database.
// Usage: bench_hand_over [rounds]

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/CallThread.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/ui/DatabaseWait.h"

using namespace plusitem;

namespace {

class TwentyRows : public db::DataLink {
  public:
    TwentyRows() { setBufferCount(20); }
};

struct Figures {
    std::vector<double> wall, cpu;
};

template <typename Work>
Figures measure(int rounds, int per, Work work) {
    Figures f;
    for (int r = 0; r < rounds; ++r) {
        const bench::Stopwatch watch;
        for (int i = 0; i < per; ++i) {
            work(i);
        }
        f.wall.push_back(watch.wallMs() * 1000.0 / per);
        f.cpu.push_back(watch.cpuMs() * 1000.0 / per);
    }
    return f;
}

void row(const char* what, const Figures& f) {
    std::printf("| %s | %s | %s |\n", what, bench::spread(f.wall, 1).c_str(),
                bench::spread(f.cpu, 1).c_str());
    std::fflush(stdout);
}

// Posts a change: its write-through and the window read again after it.
Figures postAndReread(const test::TestConfig& config, db::CallWaiter* waiter, int rounds) {
    data::PlusItemData data(config.locator());
    TwentyRows grid;
    grid.setDataSource(&data.DataSource1);
    data.SQLConnection1.setCallWaiter(waiter);
    data.loaded();
    data.CDS_PlusItem.First();
    return measure(rounds, 10, [&](int i) {
        data.CDS_PlusItem.Edit();
        data.CDS_PlusItemITEM_REMARK.setAsString("rep " + std::to_string(i));
        data.CDS_PlusItem.Post();
    });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    QWidget window;
    ui::DatabaseWait wait(window);
    db::CallThread thread;

    std::printf("| per operation | wall µs | CPU µs (all threads) |\n|---|---|---|\n");
    row("empty hand-over, waiting loop of the window's thread",
        measure(rounds, 1000, [&](int) { thread.run([] {}, wait); }));

    test::TestDatabase database("handover", bench::itemRowsSql(1000));
    test::TestConfig config("handover");
    config.writeStandard(database.path());
    row("post one change with its re-reads, on the caller's thread",
        postAndReread(config, nullptr, rounds));
    row("post one change with its re-reads, handed over", postAndReread(config, &wait, rounds));
    return 0;
}

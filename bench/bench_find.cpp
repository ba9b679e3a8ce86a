// Finding an item as the user types, in the record set's rows of 100,000 items (embedded): the
// time one keystroke's search takes when the item lies at the end of the list or nowhere (every
// row looked at), for a code's start, a Chinese part of a name or account name, Latin letters and
// full-width ones.
// Usage: bench_find [items]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/RecordFinder.h"

using namespace plusitem;

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    test::TestDatabase database("bench-find", bench::itemRowsSql(items));
    test::TestConfig config("bench-find");
    config.writeStandard(database.path());
    data::PlusItemData data(config.locator());
    data.loaded();
    // As the dialog searches: the account name each item shows too, through the account list.
    const db::RecordFinder finder(data.CDS_PlusItem, {&data.CDS_PlusItemITEM_ID},
                                  {&data.CDS_PlusItemITEM_NAME, &data.CDS_PlusItemITEM_REMARK},
                                  {{&data.CDS_PlusItemACC_NO, [&data](const std::string& text) {
                                        return data.accountsWhoseNameHolds(text);
                                    }}});
    const std::string last = std::to_string(items - 1);
    struct Search {
        const char* what;
        std::string text;
    };
    const Search searches[] = {
        {"the last item's code", std::string(5 - last.size(), '0') + last},
        {"a code that no item has", "Z9"},
        {"Chinese that no name or remark holds", test::big5("找不到的字")},
        {"Latin letters that nothing holds", "xyz"},
        {"full-width letters that nothing holds", test::big5("ｘｙｚ")},
    };
    std::printf("%d items.\n\n| search | ms per keystroke | found |\n|---|---|---|\n", items);
    for (const Search& s : searches) {
        std::vector<double> ms;
        int found = -1;
        for (int i = 0; i < 30; ++i) {
            const bench::Stopwatch watch;
            const auto f = finder.find(s.text, 0, db::RecordFinder::Direction::Forward);
            ms.push_back(watch.wallMs());
            found = f ? f->record : -1;
        }
        std::printf("| %s | %s | %s |\n", s.what, bench::spread(ms, 2).c_str(),
                    found < 0 ? "none" : std::to_string(found).c_str());
    }
    return 0;
}

// Find by Name over a list of 20,000 systems: a name of 32,767 characters (the longest an
// input box takes), which no system holds, so the whole list is searched; then the name of the
// last system and a text of no system, as a user types them.
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue.h"
#include "sample_list.h"
#include "starlist.h"
#include "startup.h"

int main() {
    zb::RunStartup({ZORBET_DATA_DIR});
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList list(catalogue, view);
    bench::AddSampleSystems(list);
    const std::string last = list.SystemAt(list.SystemCount() - 1)->MainName();
    struct Search {
        const char* what;
        std::string text;
    } searches[] = {{"32,767-character name", std::string(32'767, 'x')},
                    {"name of the last system", last},
                    {"text of no system", "Nowhere 12345"}};
    for (const Search& s : searches) {
        std::vector<double> times;
        int found = -1;
        for (int run = 0; run < bench::kSampleRuns; ++run) {
            int component = -1;
            const auto start = bench::Clock::now();
            found = list.FindByName(s.text, component);
            times.push_back(bench::SecondsSince(start));
        }
        std::printf("Find by Name, %s, %d systems: %.4f s (median of %d), found at %d\n", s.what,
                    list.SystemCount(), bench::Median(times), bench::kSampleRuns, found);
    }
    return 0;
}

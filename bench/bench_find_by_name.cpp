// Find by Name over a list of 20,000 systems: a name of 32,767 characters (the longest an
// input box takes), which no system holds, so the whole list is searched; then the name of the
// last system and a text of no system, as a user types them.
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue.h"
#include "failure.h"
#include "sample_list.h"
#include "starlist.h"
#include "startup.h"

namespace {

int Run() {
    zb::RunStartup({ZORBET_DATA_DIR});
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList list(catalogue, view);
    bench::AddSampleSystems(list);
    const std::string last = list.SystemAt(list.SystemCount() - 1)->MainName();
    // Whether a system holds the text: a search that ends elsewhere has not searched what it says.
    struct Search {
        const char* what;
        std::string text;
        bool held;
    } searches[] = {{"32,767-character name", std::string(32'767, 'x'), false},
                    {"name of the last system", last, true},
                    {"text of no system", "Nowhere 12345", false}};
    for (const Search& s : searches) {
        std::vector<double> times;
        int found = -1;
        for (int run = 0; run < bench::kSampleRuns; ++run) {
            int component = -1;
            const auto start = bench::Clock::now();
            found = list.FindByName(s.text, component);
            times.push_back(bench::SecondsSince(start));
        }
        if ((found >= 0) != s.held) {
            const std::string outcome =
                s.held ? "not found" : "found at " + std::to_string(found) + ", though no system holds it";
            return bench::Failed("bench_find_by_name", std::string(s.what) + ": " + outcome);
        }
        std::printf("Find by Name, %s, %d systems: %.4f s (median of %d), found at %d\n", s.what,
                    list.SystemCount(), bench::Median(times), bench::kSampleRuns, found);
    }
    return 0;
}

}  // namespace

int main() { return bench::Guarded("bench_find_by_name", Run); }

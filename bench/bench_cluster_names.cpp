// Lists with many cluster names on header line 5: loading, then saving and loading again.
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue.h"
#include "failure.h"
#include "sample_list.h"
#include "starlist.h"

namespace {

// A list of the Sun alone whose header names count clusters ("Group 1", quoted for its blank).
std::string ListWithClusters(int count) {
    // Each name is written as "Group N" in double quotes.
    std::string names;
    for (int i = 1; i <= count; ++i) {
        // A semicolon goes between names but not before the first, so a count of 3 gives "Group
        // 1";"Group 2";"Group 3".
        if (i > 1) names += ';';
        names += "\"Group " + std::to_string(i) + "\"";
    }
    // The names follow the marker of the fifth header line, and the one system line is the Sun's,
    // so the text grows almost entirely with the count; every line ends in \r\n.
    return "@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@" + names +
           "\r\n@@@ 0.00;False;-1;-1;-1\r\n###1;1;Sol;1;1;0;0;The Sun;F;False;False;False;\r\n"
           "No Nameset for the Solar System\r\nAll positions are relative to the Solar System\r\n\r\n\r\n;;;\r\n";
}

int Run() {
    // One view serves every list made in the loop.
    static zb::NoListView view;
    for (const int count : {10000, 20000, 40000}) {
        const std::string text = ListWithClusters(count);
        zb::Catalogue catalogue;
        zb::StarList list(catalogue, view);
        auto start = bench::Clock::now();
        list.LoadFromText(text, "clusters.zbl2");
        const double load = bench::SecondsSince(start);
        // The second figure covers building the file text and reading it into a fresh catalogue,
        // so writing and reloading are timed as one.
        start = bench::Clock::now();
        const std::string saved = list.FileText();
        zb::Catalogue other;
        zb::StarList again(other, view);
        again.LoadFromText(saved, "clusters.zbl2");
        const double saveAndReload = bench::SecondsSince(start);
        // Counting the names in the second catalogue shows they survived the write; a shortfall
        // ends the run as a failure instead of printing a time.
        if (other.Clusters().Count() != count) {
            return bench::Failed("bench_cluster_names", std::to_string(other.Clusters().Count()) + " of " +
                                                            std::to_string(count) + " cluster names read back");
        }
        // The KB figure is the size of the text first made, not of the saved text.
        std::printf("%d cluster names (%.0f KB): load %.3f s, write and load again %.3f s, %d clusters read back\n", count,
                    text.size() / 1024.0, load, saveAndReload, other.Clusters().Count());
    }
    return 0;
}

}  // namespace

int main() { return bench::Guarded("bench_cluster_names", Run); }

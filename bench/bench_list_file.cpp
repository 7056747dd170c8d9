// The whole star-list file with 20,000 systems: saving (temporary file, .old copy, rename),
// loading in the running program, and a first load in a fresh process with its memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "first_load.h"
#include "sample_list.h"
#include "startup.h"
#include "starlist.h"

namespace {

constexpr int kSystems = bench::kSampleSystems;
constexpr unsigned kSeed = bench::kSampleSeed;
constexpr int kRuns = bench::kSampleRuns;
using bench::Clock;
using bench::Median;
using bench::SecondsSince;

// The sample systems in a list, their cluster names made clusters first so they join them.
void Fill(zb::StarList& list, zb::Catalogue& catalogue) {
    auto systems = bench::MakeSampleSystems(kSystems, kSeed);
    std::set<std::string> clusters;
    for (const auto& system : systems) {
        if (system->ClusterNames()) clusters.insert(system->ClusterNames()->begin(), system->ClusterNames()->end());
    }
    for (const std::string& name : clusters) catalogue.Clusters().AddCluster(name);
    for (std::size_t k = 1; k < systems.size(); ++k) list.AddSystem(std::move(systems[k]));
}

}  // namespace

int main(int argc, char** argv) {
    zb::RunStartup({ZORBET_DATA_DIR});
    static zb::NoListView view;
    if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0) {
        // Kept alive past the measurement: what the program holds after opening the file.
        static zb::Catalogue catalogue;
        static std::unique_ptr<zb::StarList> list;
        return bench::RunChild([&] {
            list = std::make_unique<zb::StarList>(catalogue, view);
            list->LoadFromFile(argv[2]);
            return static_cast<long>(list->SystemCount());
        });
    }

    zb::Catalogue catalogue;
    zb::StarList list(catalogue, view);
    Fill(list, catalogue);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zorbet_bench_list_" + std::to_string(::getpid()) + ".zbl2");

    std::vector<double> saves;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        list.SaveToFile(file.string());
        saves.push_back(SecondsSince(start));
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    const std::string saved = list.FileText();

    std::vector<double> loads;
    bool same = true;
    for (int run = 0; run < kRuns; ++run) {
        zb::Catalogue other;
        zb::StarList loaded(other, view);
        const auto start = Clock::now();
        loaded.LoadFromFile(file.string());
        loads.push_back(SecondsSince(start));
        same = same && loaded.FileText() == saved;
    }

    std::printf("Star list of %d systems, %.1f MB (%d clusters); load then save gives %s\n", list.SystemCount(),
                fileBytes / 1.0e6, catalogue.Clusters().Count(), same ? "the same bytes" : "DIFFERENT BYTES");
    std::printf("Save (temporary file, .old copy, rename): median %.3f s, best %.3f s over %d runs\n", Median(saves),
                *std::min_element(saves.begin(), saves.end()), kRuns);
    std::printf("Load (in the running program): median %.3f s, best %.3f s over %d runs\n", Median(loads),
                *std::min_element(loads.begin(), loads.end()), kRuns);
    bench::FirstLoad first;
    if (bench::SpawnFirstLoad("--first-load '" + file.string() + "'", first)) {
        std::printf("First load in a fresh process: %.3f s; peak resident growth %.1f MB = %.0f B per system, "
                    "%.0f B per system beyond the file's own size; kept resident %.0f B and malloc heap %.0f B per system\n",
                    first.seconds, first.peakBytes / 1.0e6, first.peakBytes / first.rows,
                    (first.peakBytes - fileBytes) / first.rows, first.residentBytes / first.rows,
                    first.heapBytes / first.rows);
    } else {
        std::printf("First load in a fresh process: could not run\n");
    }
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".old");
    return same ? 0 : 1;
}

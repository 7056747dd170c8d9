// A catalogue import run of 15,000 rows against the list of 20,000 sample systems, with a
// SIMBAD that answers at once (half the rows are new objects, half are not found): the run's
// own cost apart from the network, the worker's main-thread calls served in 15 ms slices as the
// dialog serves them.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "df_strings.h"
#include "failure.h"
#include "importmodel.h"
#include "importrun.h"
#include "lookupfetcher.h"
#include "sample_list.h"
#include "startup.h"
#include "starlist.h"

namespace {

constexpr int kRows = 15'000;

// "name|parallax|error|RA degrees|Dec degrees".
std::unique_ptr<zb::ImportedData> BenchLine(std::string_view line) {
    // SplitStrict on '|'; a line with fewer than five fields gives no row.
    const zb::StringList f = zb::SplitStrict(line, '|');
    if (f.size() < 5) return nullptr;
    auto row = std::make_unique<zb::ImportedData>();
    row->names.push_back(f[0]);
    // A parallax or error that does not parse is not reported; RA and Dec are set only when they
    // parse.
    zb::ParseReal(f[1], row->parallax);
    zb::ParseReal(f[2], row->parallaxError);
    double ra = 0.0;
    double dec = 0.0;
    if (zb::ParseReal(f[3], ra)) row->SetRADegrees(ra);
    if (zb::ParseReal(f[4], dec)) row->SetDecDegrees(dec);
    return row;
}

class InstantSimbad final : public zb::LookupFetcher {
public:
    // Only addresses entered here answer Found; any other address gets NotFound at once.
    std::map<std::string, std::string> known;  // address -> LP identifier
    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>&) override {
        zb::SimbadLookup reply;
        reply.status = zb::SimbadLookupStatus::NotFound;
        const auto found = known.find(url);
        if (found == known.end()) return reply;
        const std::string& id = found->second;
        auto object = std::make_unique<zb::SimbadData>();
        // The reply's identifiers are "LP" and the number, and BuildCatalogMap runs on them so the
        // import can match by catalogue.
        object->rawIdentifiers = zb::StringList{"LP", id};
        object->BuildCatalogMap();
        reply.status = zb::SimbadLookupStatus::Found;
        reply.data = std::move(object);
        return reply;
    }
    // The VizieR look-ups return empty, default-built results, so the run's cost comes from SIMBAD
    // and the list alone.
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override { return {}; }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override { return {}; }
};

int Run(int argc, char** argv) {
    // A smaller row count may be given, to see how the cost grows.
    const int rowCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRows;
    zb::RunStartup({ZORBET_DATA_DIR});
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList list(catalogue, view);
    bench::AddSampleSystems(list);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorbet-bench-import-" + std::to_string(::getpid()));
    const bench::Scratch scratch(dir);
    std::filesystem::create_directories(dir);
    zb::ImportParameters source;
    source.idHeader = "ID";
    source.lineParser = BenchLine;
    source.shortName = "Bench";
    source.leftoverCSVName = (dir / "leftover.csv").string();
    InstantSimbad simbad;
    std::string text;
    for (int i = 0; i < rowCount; ++i) {
        const std::string name = "LP " + std::to_string(9000 + i) + "-1";
        // Only even rows are known to SIMBAD, so half are found and half are not; for example, row
        // 0 is "LP 9000-1" and answers with identifier 9000-1.
        if (i % 2 == 0) simbad.known[zb::MakeSimbadIDURL(name)] = std::to_string(9000 + i) + "-1";
        // Parallax runs 40.0 to 439.0, RA is i × 0.023 degrees (under 345 for 15,000 rows), and
        // Dec runs -80 to 79.
        text += name + "|" + zb::FormatReal(40.0 + (i % 400), 1) + "|1.0|" + zb::FormatReal((i * 0.023), 3) + "|" +
                zb::FormatReal(-80.0 + (i % 160), 1) + "\n";
    }
    zb::ImportedDataList rows(&source);
    zb::TextLines lines(text);
    rows.LoadFromLines(lines);
    // Every generated line has five fields, so any dropped row means the parser refused one.
    if (rows.Count() != rowCount) {
        throw std::runtime_error("the source kept " + std::to_string(rows.Count()) + " of " +
                                 std::to_string(rowCount) + " rows");
    }
    zb::HandleImportParams settings;
    settings.source = &source;
    zb::QueuedMainThreadCalls calls;
    zb::NoEditCycle noWindow;
    // The run's main-thread work is queued in calls and served only inside Step, as the dialog
    // serves it.
    zb::ImportRun run(list, rows, settings, false, simbad, zb::SimbadSettings{}, calls, noWindow);
    const auto start = bench::Clock::now();
    run.Start();
    // A run that pauses itself (a failed look-up) would wait for the user for ever.
    while (run.Step(std::chrono::milliseconds(15)) && !run.IsPaused()) {
    }
    const double seconds = bench::SecondsSince(start);
    // A paused run is an error here, because there is no user to resume it.
    if (run.IsPaused()) throw std::runtime_error("the run paused itself: " + run.PauseReason());
    if (run.GetState() != zb::JobState::Finished || run.IsCancelled()) {
        throw std::runtime_error("the run did not finish: " + run.EndMessage());
    }
    std::printf("bench_importrun: %d rows against %d systems in %.2f s (%.0f rows/s): %d added, %d updated, "
                "%d skipped\n",
                rows.Count(), bench::kSampleSystems, seconds, rows.Count() / seconds, run.Added(), run.Updated(),
                run.Skipped());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded("bench_importrun", [&] { return Run(argc, argv); });
}

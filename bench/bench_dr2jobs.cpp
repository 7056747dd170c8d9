// The Gaia DR2 jobs at full size, through their job bodies with progress reports: storing and
// loading a collection of 1,000,000 sources in the chunks the workers use, and matching a list
// of 20,000 systems against it with the decisions answered at once (half the systems are found
// by their Hipparcos number and accepted automatically, half by position and put to the
// decision, which skips them). Prints seconds.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "dr2iothreads.h"
#include "dr2matchthread.h"
#include "failure.h"
#include "gaiadr2collection.h"
#include "newlocation.h"
#include "star_names.h"
#include "starlist.h"
#include "starsystem.h"
#include "startup.h"

namespace {

constexpr int kSources = 1'000'000;
constexpr int kSystems = 20'000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Counts progress reports, automatic matches and decisions; any ending other than Finished stores
// its text in end, which Check puts into the exception it throws.
class CountingSink final : public zb::DR2MatchSink {
public:
    void Started() override {}
    void Progress(std::int64_t, std::int64_t) override { ++progress; }
    void Finished(const std::string&) override { finished = true; }
    void Failed(const std::string& text) override { end = "failed: " + text; }
    void OpenFailed(const std::string& text) override { end = "open failed: " + text; }
    void Refused(const std::string& text) override { end = "refused: " + text; }
    void AutoMatched() override { ++automatic; }
    // Only the count is kept; the candidate data is released when the call returns.
    void Candidates(std::unique_ptr<zb::DR2MatchData>) override { ++decisions; }
    // Throws how the job ended unless it finished.
    void Check(const char* job) const {
        if (!finished) throw std::runtime_error(std::string(job) + " " + (end.empty() ? "did not finish" : end));
    }
    int progress = 0, automatic = 0, decisions = 0;
    bool finished = false;
    std::string end;
};

// Runs each call at once on the calling thread, so the jobs need no main-thread event loop here.
class NowRunner final : public zb::MainThreadRunner {
public:
    void RunAndWait(const std::function<void()>& call) override { call(); }
};

class SkipAll final : public zb::DR2DecisionProvider {
public:
    // Answers every decision at once with true, without waiting and without looking at the stop
    // flag.
    bool AwaitDecision(const std::atomic<bool>&) override { return true; }
};

// Builds one stored source line from the identifier, a Hipparcos field (empty when hip is 0), RA
// and Dec, with fixed values for every other field; RA 5.5 prints as 005.5000000 and Dec 4.5 as
// +04.5000000.
std::string Line(long long id, int hip, double ra, double dec) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "%lld;F;F;F;F;F;;%s;;;;;;;;;;%011.7f;0.033;%+011.7f;0.026;12.3456;0.0401;-801.551;0.064;10362.394;"
                  "0.054;;;031.0087000;+14.0626000;+15.0000;0.0002;+15.5000;0.0005;+14.4000;0.0004;;;;;;",
                  id, hip > 0 ? std::to_string(hip).c_str() : "", ra, dec);
    return text;
}

int Run() {
    zb::RunStartup({ZORBET_DATA_DIR});
    // The fixed seed draws the same positions on every run, so timings compare between runs.
    std::mt19937_64 random(1804);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    auto collection = std::make_unique<zb::GaiaDR2Collection>();
    std::vector<std::pair<double, double>> places;
    for (int i = 0; i < kSources; ++i) {
        const double ra = uniform(random) * 360.0;
        // Taking the arcsine of a uniform value in [-1, 1] spreads the sources evenly over the
        // sphere instead of bunching them at the poles: 0.5 gives 0 degrees, 1 gives 90.
        const double dec = std::asin(2.0 * uniform(random) - 1.0) * 180.0 / M_PI;
        // The first sources belong to the list's systems: the even ones carry a Hipparcos number.
        const int hip = i < kSystems && i % 2 == 0 ? i + 1 : 0;
        zb::GaiaDR2Star star;
        // A refused line throws, since the store would otherwise be timed on a smaller collection
        // than kSources.
        if (!star.FromLine(Line(i + 1, hip, ra, dec))) {
            throw std::runtime_error("a made source line was refused: " + Line(i + 1, hip, ra, dec));
        }
        collection->AddStar(std::move(star));
        // The first kSystems positions are kept so that each system made below sits exactly on its
        // source.
        if (i < kSystems) places.emplace_back(ra, dec);
    }

    const std::string file = (std::filesystem::temp_directory_path() / "zb_bench_dr2jobs.txt").string();
    const bench::Scratch scratch(file);
    NowRunner calls;
    std::atomic<bool> stop{false};
    CountingSink storeSink;
    auto start = std::chrono::steady_clock::now();
    // stop is never set anywhere in this run, so every job runs to its end.
    zb::RunDR2Store(file, *collection, calls, stop, storeSink);
    const double store = Seconds(start);
    storeSink.Check("the store");

    // Empty until the load fills it with the collection it builds.
    std::unique_ptr<zb::GaiaDR2Collection> slot;
    CountingSink loadSink;
    start = std::chrono::steady_clock::now();
    zb::RunDR2StoredLoad(file, slot, calls, stop, loadSink);
    const double load = Seconds(start);
    loadSink.Check("the load");
    if (!slot || slot->StarCount() != kSources) {
        throw std::runtime_error("the load read " + std::to_string(slot ? slot->StarCount() : 0) + " of " +
                                 std::to_string(kSources) + " sources");
    }
    // The made collection is freed once the load is checked, so the matching runs with only the
    // loaded copy in memory.
    collection.reset();

    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList list(catalogue, view);
    for (int k = 0; k < kSystems; ++k) {
        list.AddNewSystem(false);
        zb::StarSystem& s = *list.SystemAt(list.SystemCount() - 1);
        s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, places[k].first, places[k].second);
        s.GetLocation()->SetParallax(12.0, 1.0);
        // Even systems get the name of the number their source carries: system 4 and source 4 are
        // both Hip 5.
        if (k % 2 == 0) s.GetNames()->Add("Hip " + std::to_string(k + 1));
    }
    zb::NoEditCycle noWindow;
    zb::DR2Context context{list, slot, noWindow};
    zb::DR2MatchParams params;
    SkipAll decisions;
    CountingSink matchSink;
    start = std::chrono::steady_clock::now();
    zb::RunDR2Matching(context, params, 1, calls, decisions, stop, matchSink);
    const double match = Seconds(start);
    matchSink.Check("the matching");
    // A match that found nothing by either path would time no real work.
    if (matchSink.automatic + matchSink.decisions == 0) {
        throw std::runtime_error("the matching found a source for none of the systems");
    }

    std::printf("Gaia DR2 jobs, %d sources: store %.3f s (%d progress reports), load %.3f s (%d progress reports)\n",
                kSources, store, storeSink.progress, load, loadSink.progress);
    std::printf("matching %d systems: %.3f s, %d accepted automatically, %d put to a decision (skipped)\n", kSystems,
                match, matchSink.automatic, matchSink.decisions);
    return 0;
}

}  // namespace

int main() { return bench::Guarded("bench_dr2jobs", Run); }

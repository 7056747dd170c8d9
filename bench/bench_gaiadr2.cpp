// The Gaia DR2 collection at the size of a large archive query: building the identifier and
// sky indexes for 1,000,000 sources, 20,000 cone searches of 3.7', and storing and loading the
// collection file in the chunks the workers use. Prints seconds and bytes per source.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "gaiadr2collection.h"

namespace {

constexpr int kSources = 1000000;
constexpr int kSearches = 20000;
constexpr int kBatch = 20000;

// Wall-clock seconds from since to now, on the steady clock, so changes to the system time cannot
// skew a timing.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads the second field of /proc/self/statm, the resident size in pages, and turns it into bytes;
// if the file cannot be read, both fields stay 0 and the result is 0.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Galactic (l, b) to equatorial J2000 (ra, dec), degrees, through the north galactic pole
// (RA 192.85948, Dec 27.12825) and the longitude of the north celestial pole (122.93192).
void GalacticToEquatorial(double l, double b, double& ra, double& dec) {
    const double d2r = M_PI / 180.0;
    const double decPole = 27.12825 * d2r, raPole = 192.85948 * d2r, lPole = 122.93192 * d2r;
    const double sinDec = std::sin(b * d2r) * std::sin(decPole) +
                          std::cos(b * d2r) * std::cos(decPole) * std::cos(lPole - l * d2r);
    // Rounding can push sinDec a hair past ±1, where asin would give NaN; the clamp keeps the pole
    // cases finite.
    dec = std::asin(std::max(-1.0, std::min(1.0, sinDec)));
    const double y = std::cos(b * d2r) * std::sin(lPole - l * d2r);
    const double x = std::sin(b * d2r) * std::cos(decPole) - std::cos(b * d2r) * std::sin(decPole) * std::cos(lPole - l * d2r);
    // fmod keeps the angle within (-2π, 2π); the next line moves negative results into [0, 2π).
    ra = std::fmod(raPole + std::atan2(y, x), 2.0 * M_PI);
    if (ra < 0.0) ra += 2.0 * M_PI;
    ra /= d2r;
    dec /= d2r;
    // Rounding in the conversion back to degrees can give exactly 360, which is folded to 0 so ra
    // stays in [0, 360).
    if (ra >= 360.0) ra = 0.0;
}

// Sources denser toward the galactic plane: half spread evenly over the sky, half within a
// few degrees of the plane. About a third carry a 2MASS designation, a few a Tycho-2 or
// Hipparcos identifier.
class SourceMaker {
public:
    // A fixed seed makes every run build the same million sources, so timings compare across runs.
    SourceMaker() : random_(1804) {}
    zb::GaiaDR2Star Next(std::int64_t id) {
        double l = uniform_(random_) * 360.0, b;
        if (uniform_(random_) < 0.5) {
            // asin(2u - 1) makes sin b uniform, which spreads sources evenly by area rather than
            // bunching them at the poles.
            b = std::asin(2.0 * uniform_(random_) - 1.0) * 180.0 / M_PI;
        } else {
            // An exponential draw with a mean of 4 degrees gets a random sign; for example, u =
            // 0.5 gives -ln 0.5 × 4 ≈ 2.77 degrees. The next line clamps the rare draws beyond
            // ±90.
            b = -std::log(1.0 - uniform_(random_)) * 4.0 * (uniform_(random_) < 0.5 ? -1.0 : 1.0);
            b = std::max(-90.0, std::min(90.0, b));
        }
        double ra = 0.0, dec = 0.0;
        GalacticToEquatorial(l, b, ra, dec);
        // One draw decides all three identifiers, and the thresholds nest: every source with a
        // Hipparcos number also has a Tycho-2 one and a 2MASS one.
        const double pick = uniform_(random_);
        std::string twoMass, tycho, hip;
        if (pick < 0.33) {
            char text[32];
            // Both parts come from the identifier; for example, id 42 gives "J00000042+0000042".
            std::snprintf(text, sizeof text, "J%08lld+%07lld", static_cast<long long>(id % 100000000),
                          static_cast<long long>(id % 10000000));
            twoMass = text;
        }
        if (pick < 0.03) tycho = std::to_string(id % 9000 + 1) + "-" + std::to_string(id % 12000 + 1) + "-1";
        if (pick < 0.005) hip = std::to_string(id % 120000 + 1);
        // Only the identifier fields change between sources; the remaining fields are the same
        // text every time, so each line must still pass FromLine.
        const std::string line = std::to_string(id) + ";F;F;F;F;F;" + twoMass + ";" + hip + ";" + tycho +
                                 ";;;;;;;;;000.0000000;0.033;+00.0000000;0.026;12.3456;0.0401;-801.551;0.064;"
                                 "10362.394;0.054;;;031.0087000;+14.0626000;+15.0000;0.0002;+15.5000;0.0005;"
                                 "+14.4000;0.0004;;;;;;";
        zb::GaiaDR2Star star;
        if (!star.FromLine(line)) throw std::runtime_error("a made source line was refused: " + line);
        // The parsed line carries placeholder coordinates, so the position computed above replaces
        // them after parsing.
        star.Astrometry()->ra = ra;
        star.Astrometry()->dec = dec;
        return star;
    }

private:
    std::mt19937_64 random_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

void BM_GaiaDR2Collection(benchmark::State& state) {
    for (auto _ : state) {
        const std::string file = (std::filesystem::temp_directory_path() / "zb_bench_gaiadr2.txt").string();
        double build = 0.0, search = 0.0, store = 0.0, load = 0.0;
        long before = 0, after = 0, found = 0;
        std::string failure;
        {
            SourceMaker maker;
            std::vector<zb::GaiaDR2Star> batch;
            batch.reserve(kBatch);
            before = ResidentBytes();
            zb::GaiaDR2Collection collection;
            // Stars are made in 50 batches of 20,000 with identifiers 1 to 1,000,000; making them
            // is outside the clock, so build_s times only AddStar.
            for (int made = 0; made < kSources; made += kBatch) {
                batch.clear();
                for (int k = 0; k < kBatch; ++k) batch.push_back(maker.Next(made + k + 1));
                const auto start = std::chrono::steady_clock::now();
                for (zb::GaiaDR2Star& star : batch) collection.AddStar(std::move(star));
                build += Seconds(start);
            }
            batch.clear();
            // Releases the batch's own buffer before the second reading, so the memory growth per
            // source reflects what the collection holds.
            batch.shrink_to_fit();
            after = ResidentBytes();

            // A separate fixed seed gives the same 20,000 search centres every run, spread evenly
            // over the sphere as the sources above are.
            std::mt19937_64 random(2018);
            std::uniform_real_distribution<double> uniform(0.0, 1.0);
            zb::DR2SearchOptions options;
            options.maxSeparation = 3.7f;
            std::vector<std::pair<double, double>> places;
            for (int k = 0; k < kSearches; ++k) {
                places.emplace_back(uniform(random) * 360.0, std::asin(2.0 * uniform(random) - 1.0) * 180.0 / M_PI);
            }
            auto start = std::chrono::steady_clock::now();
            for (const auto& [ra, dec] : places) {
                found += static_cast<long>(collection.FindByPosition(ra, dec, options).size());
            }
            search = Seconds(start);

            std::string error;
            bool finished = false;
            start = std::chrono::steady_clock::now();
            // Stores in chunks of 4,000 sources until finished is set or StoreNext returns false;
            // if StartStore fails, finished stays false and the error is recorded as a store
            // failure.
            if (collection.StartStore(file, error)) {
                while (!finished && collection.StoreNext(4000, finished, error)) {
                }
            }
            store = Seconds(start);
            if (!finished) failure = "store: " + error;
        }
        // The scope above has ended, so the built collection is gone before a fresh one loads the
        // file back in chunks of 1,000.
        if (failure.empty()) {
            zb::GaiaDR2Collection loaded;
            std::string error;
            bool finished = false;
            const auto start = std::chrono::steady_clock::now();
            if (loaded.StartLoad(file, error)) {
                while (!finished && loaded.LoadNext(1000, finished, error)) {
                }
            }
            load = Seconds(start);
            if (!finished) {
                failure = "load: " + error;
            } else if (loaded.StarCount() != kSources) {
                failure = "load: " + std::to_string(loaded.StarCount()) + " of " + std::to_string(kSources) +
                          " sources read back";
            }
        }
        // The temporary file is removed whether or not the store or load succeeded.
        std::filesystem::remove(file);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
        state.counters["build_s"] = build;
        state.counters["searches_s"] = search;
        state.counters["found"] = static_cast<double>(found);
        state.counters["store_s"] = store;
        state.counters["load_s"] = load;
        // Memory growth over the whole build divided by the source count; for example, 200,000,000
        // bytes of growth gives 200 bytes per source.
        state.counters["rss_bytes_per_source"] = static_cast<double>(after - before) / kSources;
        state.counters["record_bytes"] = static_cast<double>(sizeof(zb::GaiaDR2Star));
        std::printf("build %.3f s, %d searches %.3f s (%ld found), store %.3f s, load %.3f s, %.1f bytes/source "
                    "(record itself %zu)\n",
                    build, kSearches, search, found, store, load, static_cast<double>(after - before) / kSources,
                    sizeof(zb::GaiaDR2Star));
    }
}

BENCHMARK(BM_GaiaDR2Collection)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks("bench_gaiadr2", argc, argv); }

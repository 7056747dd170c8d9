// Astrometry of one location: J2000 equatorial to galactic, propagation to J2015.5 and the
// separation of two locations. Prints ns per call and heap allocations per call (allocs/call).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "benchmark_main.h"
#include "newlocation.h"

// Every allocation of the process goes through here, so that a call's allocations can be
// counted. Relaxed: only the benchmark thread reads the figure. g++ sees malloc in the inlined
// operator new and free in operator delete and takes them for a mismatch; they are a pair here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::size_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Barnard's Star-like motion and parallax; a J2000 position, or a B1950 one that has to be
// turned to the J2000 equinox first. Throws when a value is refused: nothing would be measured.
zb::Location MovingStar(bool b1950 = false) {
    zb::Location loc;
    const bool placed = b1950 ? loc.SetRADecText(zb::Epoch::B1950, "17 55 22.700", "+04 33 00.00")
                              : loc.SetRADecText(zb::Epoch::J2000, "17 57 48.500", "+04 41 36.20");
    if (!placed || !loc.SetParallax(548.31, 1.51) ||
        !loc.SetProperMotion(10358.0, 355.6)) {
        throw std::runtime_error("the moving star's position, parallax or motion was refused");
    }
    return loc;
}

zb::Location Neighbour() {
    zb::Location loc;
    if (!loc.SetRADecText(zb::Epoch::J2000, "18 05 27.300", "+02 30 00.00") || !loc.SetParallax(196.6, 0.5)) {
        throw std::runtime_error("the neighbour's position or parallax was refused");
    }
    return loc;
}

// Allocations per iteration over the timed loop.
class AllocationCounter {
public:
    AllocationCounter() : start_(g_allocations.load(std::memory_order_relaxed)) {}
    void Report(benchmark::State& state) const {
        const double count = static_cast<double>(g_allocations.load(std::memory_order_relaxed) - start_);
        state.counters["allocs/call"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
    }

private:
    std::size_t start_;
};

void BM_J2000ToGalactic(benchmark::State& state) {
    const zb::Location loc = MovingStar();
    const AllocationCounter counter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loc.GalacticLatLong());
    }
    counter.Report(state);
}
BENCHMARK(BM_J2000ToGalactic);

void BM_PositionJ2015_5(benchmark::State& state) {
    const zb::Location loc = MovingStar(state.range(0) != 0);
    const AllocationCounter counter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loc.PositionJ2015_5());
    }
    counter.Report(state);
}
BENCHMARK(BM_PositionJ2015_5)->ArgName("fromB1950")->Arg(0)->Arg(1);

void BM_Separation(benchmark::State& state) {
    const zb::Location a = MovingStar(state.range(0) != 0);
    const zb::Location b = Neighbour();
    const AllocationCounter counter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Separation(&b));
    }
    counter.Report(state);
}
BENCHMARK(BM_Separation)->ArgName("fromB1950")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks("bench_astrometry", argc, argv); }

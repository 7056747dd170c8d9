// Collection files from arbitrary bytes: loading in small steps never crashes; it either
// finishes with the announced count (sources kept and lines skipped) or fails with one of the
// reader's texts, keeping the sources read before the failure; every source kept is found at
// its own position, and the collection then stores a file that loads back to the same sources.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gaiadr2collection.h"

namespace {

constexpr std::size_t kMaxInput = 4096;

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string ScratchName(const char* what) {
    return "/tmp/zb_fuzz_gaia_" + std::to_string(::getpid()) + "_" + what + ".txt";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A few sources exercise every path of the reader; longer inputs only cost time.
    if (size > kMaxInput) return 0;
    const std::string in = ScratchName("in");
    if (std::FILE* file = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    zb::GaiaDR2Collection collection;
    std::string error;
    bool finished = false;
    bool ok = collection.StartLoad(in, error);
    if (!ok) {
        Check(error == "First line is not a number!" || error == "First line is negative!");
        Check(collection.State() == zb::GaiaDR2Collection::IOState::idle);
        std::remove(in.c_str());
        return 0;
    }
    while (ok && !finished) ok = collection.LoadNext(3, finished, error);
    std::remove(in.c_str());
    if (!ok) {
        Check(error.rfind("Line ", 0) == 0);
        const std::string tail = "\r\nCould not be parsed properly.";
        Check(error.size() >= tail.size() && error.compare(error.size() - tail.size(), tail.size(), tail) == 0);
    } else {
        // Every announced line is a source kept or a line skipped as the archive reader skips.
        Check(collection.StarCount() + collection.SkippedCount() + collection.BeyondListCount() ==
              collection.TotalCount());
    }
    Check(collection.State() == zb::GaiaDR2Collection::IOState::idle);
    zb::DR2SearchOptions options;
    options.maxSeparation = 0.1f;
    for (int k = 0; k < collection.StarCount(); ++k) {
        const zb::GaiaDR2Astrometry& a = *collection.At(k).Astrometry();
        bool found = false;
        for (zb::GaiaDR2Star* star : collection.FindByPosition(a.ra, a.dec, options)) found |= star == &collection.At(k);
        Check(found);
    }
    const std::string out = ScratchName("out");
    Check(collection.StartStore(out, error));
    finished = false;
    while (!finished) Check(collection.StoreNext(2, finished, error));
    zb::GaiaDR2Collection again;
    Check(again.StartLoad(out, error));
    finished = false;
    while (!finished) Check(again.LoadNext(2, finished, error));
    std::remove(out.c_str());
    Check(again.StarCount() == collection.StarCount());
    // What was kept is what the list can take: nothing of it is skipped again.
    Check(again.SkippedCount() == 0 && again.BeyondListCount() == 0);
    return 0;
}

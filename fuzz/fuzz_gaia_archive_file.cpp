// Gaia DR2 archive query results from arbitrary bytes, loaded in chunks (the first byte picks
// the maximum identifier distance and the chunk size): no crash or sanitizer report; the load
// finishes or fails with the reader's text, keeping the sources read before; every source kept
// is found at its own position, and the collection stores a file that loads back whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gaiadr2collection.h"
#include "scratch_file.h"

namespace {

using fuzzsupport::Check;

constexpr std::size_t kMaxInput = 64 * 1024;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const fuzzsupport::ScratchFile file("gaia_archive");
    if (!file.Write(data + 1, size - 1)) return 0;
    zb::DR2SourceParams params;
    params.fileName = file.Name();
    params.maxIDDistance = static_cast<float>(data[0] & 15) / 8.0f;
    params.parallaxOffset = 0.029;
    const int chunk = 1 + (data[0] >> 4);
    zb::GaiaDR2Collection collection;
    std::string error;
    bool finished = false;
    bool ok = collection.StartSourceLoad(params, error);
    if (!ok) {
        Check(StartsWith(error, "File Error: "));
        return 0;
    }
    while (ok && !finished) ok = collection.SourceLoadNext(chunk, finished, error);
    if (!ok) Check(StartsWith(error, "Failed to convert line to Star/Brown Dwarf\r\nLine "));
    Check(collection.State() == zb::GaiaDR2Collection::IOState::idle);
    zb::DR2SearchOptions options;
    options.maxSeparation = 0.1f;
    for (int k = 0; k < collection.StarCount(); ++k) {
        const zb::GaiaDR2Star& star = collection.At(k);
        Check(star.IsLoaded());
        const zb::GaiaDR2Astrometry& a = *star.Astrometry();
        Check(a.raError >= 0.0 && a.decError >= 0.0 && a.parallaxError >= 0.0 && a.pmRAError >= 0.0 &&
              a.pmDecError >= 0.0);
        bool found = false;
        for (zb::GaiaDR2Star* at : collection.FindByPosition(a.ra, a.dec, options)) found |= at == &star;
        Check(found);
    }
    const fuzzsupport::ScratchFile stored("gaia_archive_stored");
    finished = false;
    if (!collection.StartStore(stored.Name(), error)) return 0;  // the scratch folder cannot take it
    while (!finished) Check(collection.StoreNext(3, finished, error));
    zb::GaiaDR2Collection again;
    Check(again.StartLoad(stored.Name(), error));
    finished = false;
    while (!finished) Check(again.LoadNext(3, finished, error));
    Check(again.StarCount() == collection.StarCount());
    for (int k = 0; k < again.StarCount(); ++k) Check(again.At(k).ToLine() == collection.At(k).ToLine());
    return 0;
}

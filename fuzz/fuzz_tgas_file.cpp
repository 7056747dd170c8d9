// TGAS files from arbitrary bytes, published or reduced (first byte: form and correction
// mode): no crash or sanitizer report; every row kept is saved in the reduced form, and that
// file loads back to the same reduced lines, rows whose identifier came earlier left out.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "scratch_file.h"
#include "tgas.h"

namespace {

using fuzzsupport::Check;

constexpr std::size_t kMaxInput = std::size_t{1} << 20;
// The distance limit of a reduced file: kept rows reload whatever their parallax.
constexpr double kReducedMaxDistance = 1000.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const bool published = (data[0] & 1) != 0;
    const fuzzsupport::ScratchFile file("tgas");
    if (!file.Write(data + 1, size - 1)) return 0;
    zb::TGASCollection tgas;
    try {
        if (published) {
            zb::TGASAlterParams params;
            params.maxDistance = kReducedMaxDistance;
            params.maxParallaxError = 1e9;
            params.correctionMode = (data[0] >> 1) % 5;
            tgas.LoadTGASFile(file.Name(), params);
        } else {
            tgas.LoadReducedCSV(file.Name());
        }
    } catch (const std::exception&) {
        return 0;  // unreadable scratch file
    }
    if (tgas.Count() == 0) return 0;
    // What a reduced load keeps: the first row of each identifier.
    std::vector<std::string> expected;
    std::set<std::string> hips, tychos;
    for (int i = 0; i < tgas.Count(); ++i) {
        const zb::TGASData& row = tgas.At(i);
        Check(row.IsValid());
        const std::string hip = row.GetHipID();
        const std::string tycho = row.GetTycho2ID();
        if ((!hip.empty() && hips.count(hip) != 0) || (!tycho.empty() && tychos.count(tycho) != 0)) continue;
        if (!hip.empty()) hips.insert(hip);
        if (!tycho.empty()) tychos.insert(tycho);
        expected.push_back(row.ReducedLine());
    }
    if (!published) Check(static_cast<int>(expected.size()) == tgas.Count());
    const fuzzsupport::ScratchFile saved("tgas_saved");
    try {
        Check(tgas.SaveReducedCSV(saved.Name()));
    } catch (const zb::FileWriteError&) {
        return 0;
    }
    zb::TGASCollection back;
    back.LoadReducedCSV(saved.Name());
    Check(back.Count() == static_cast<int>(expected.size()));
    for (int i = 0; i < back.Count(); ++i) Check(back.At(i).ReducedLine() == expected[static_cast<std::size_t>(i)]);
    return 0;
}

// NLTT cross-match tables from arbitrary bytes: no crash or sanitizer report; a table that
// does not load says why; a table that loads is rewritten (the first byte picks which entries
// are kept) and the rewritten file reads back as exactly the entries written, row by row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "nltt_match.h"
#include "scratch_file.h"

namespace {

using fuzzsupport::Check;

// Rewritten rows may grow (quotes doubled) past the reader's line cap only beyond this.
constexpr std::size_t kMaxInput = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const bool keepMatched = (data[0] & 1) != 0;
    const double limit = (data[0] >> 1) % 4 == 0 ? 0.0 : 12.5 * ((data[0] >> 1) % 4);
    const fuzzsupport::ScratchFile file("nltt");
    if (!file.Write(data + 1, size - 1)) return 0;
    zb::NLTT_CrossMatch match;
    const int entries = match.LoadFromFile(file.Name());
    Check(entries == static_cast<int>(match.Entries().size()));
    if (entries == 0) {
        Check(!match.WriteUnmatched(true, 0.0));
        return 0;
    }
    Check(match.Error().empty());
    std::vector<std::vector<zb::StringList>> expected;
    for (const zb::NLTTcm& entry : match.Entries()) {
        Check(!entry.rows.empty());
        const bool written = entry.IsMarked() ? keepMatched : (limit <= 0.0 || entry.HasParallaxAtLeast(limit));
        if (!written) continue;
        std::vector<zb::StringList>& rows = expected.emplace_back();
        for (std::size_t r = 0; r < entry.rows.size(); ++r) rows.push_back(entry.Fields(r));
    }
    try {
        Check(match.WriteUnmatched(keepMatched, limit));
    } catch (const zb::FileWriteError&) {
        return 0;  // the scratch folder is full or gone: nothing to compare
    }
    std::remove((file.Name() + ".old").c_str());
    zb::NLTT_CrossMatch again;
    const int read = again.LoadFromFile(file.Name());
    Check(read == static_cast<int>(expected.size()));
    for (std::size_t e = 0; e < expected.size(); ++e) {
        const zb::NLTTcm& entry = again.Entries()[e];
        Check(entry.rows.size() == expected[e].size());
        for (std::size_t r = 0; r < entry.rows.size(); ++r) Check(entry.Fields(r) == expected[e][r]);
    }
    return 0;
}

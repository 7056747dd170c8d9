// System records from arbitrary bytes: no crash and no sanitizer report; a record is either
// refused with a reader's message or read, and whatever is read writes a record that reads
// back and writes the very same bytes, since one unreadable record stops a whole list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "linereader.h"
#include "starsystem.h"
#include "startup.h"
#include "zb_errors.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Reads one system record; false when the reader refused it.
bool Read(std::string_view text, zb::StarSystem& system) {
    zb::TextLines lines{std::string(text)};
    try {
        system.ReadFromFile(lines);
    } catch (const zb::FormatError&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zb::RunStartup({ZORBET_DATA_DIR});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zb::StarSystem system(1, false);
    if (!Read(text, system)) return 0;
    std::string first;
    system.WriteToFile(first);
    zb::StarSystem again(1, false);
    Check(Read(first, again));
    std::string second;
    again.WriteToFile(second);
    Check(first == second);
    return 0;
}

// What loads must save and load again to the same bytes: one unreadable record would stop the
// whole list from loading.
#include <cstddef>
#include <cstdint>
#include <string>

#include "list_fuzz_support.h"
#include "startup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zb::RunStartup({ZORBET_DATA_DIR});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::NoListView view;
    zb::Catalogue catalogue;
    zb::StarList list(catalogue, view);
    if (!fuzzsupport::Load(list, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string saved = list.FileText();
    zb::Catalogue otherCatalogue;
    zb::StarList again(otherCatalogue, view);
    fuzzsupport::Check(fuzzsupport::Load(again, saved));
    fuzzsupport::Check(again.FileText() == saved);
    return 0;
}

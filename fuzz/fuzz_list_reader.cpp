// Whole star-list files from arbitrary bytes: no crash and no sanitizer report; a refused file
// leaves the open list exactly as it was.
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
    fuzzsupport::Load(list, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

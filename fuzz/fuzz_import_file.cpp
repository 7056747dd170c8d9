// Catalogue import files from arbitrary bytes, read as the program reads them (from a file,
// with the line cap and a leading byte-order mark dropped). The first byte picks the reader:
// the twenty import sources, then the SN 35 photometry table. No crash or sanitizer report;
// every row kept holds finite values and writes one line into each CSV form; a refused SN 35
// file names itself and keeps no row.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "extraimports.h"
#include "importsources.h"
#include "scratch_file.h"
#include "startup.h"

namespace {

using fuzzsupport::Check;

constexpr std::size_t kMaxInput = std::size_t{1} << 20;

bool Finite(double value) { return std::isfinite(value); }

void CheckImport(const zb::ImportParameters& source, const std::string& file) {
    zb::ImportedDataList list(&source);
    const bool loaded = list.LoadFromFile(file);
    Check(loaded == (list.Count() > 0));
    for (int i = 0; i < list.Count(); ++i) {
        const zb::ImportedData& row = list.Row(i);
        Check(Finite(row.parallax) && Finite(row.parallaxError) && Finite(row.pmMagnitude) && Finite(row.pmAngle));
        Check(Finite(row.V) && Finite(row.VError) && Finite(row.radialVelocity));
        for (const std::string& name : row.names) Check(!name.empty());
    }
    for (const bool leftover : {false, true}) {
        int written = -1;
        (void)list.CSVText(leftover, written);
        Check(written == list.Count());  // no row is used yet
    }
}

void CheckSn35(const std::string& file) {
    zb::Sn35PhotoList rows;
    try {
        const bool loaded = rows.LoadFromFile(file);
        Check(loaded == (rows.Count() > 0));
    } catch (const zb::LineTooLongError& e) {
        Check(std::string(e.what()).rfind("\"" + file + "\", line ", 0) == 0);
        Check(rows.Count() == 0);
        return;
    }
    for (int i = 0; i < rows.Count(); ++i) {
        const zb::Sn35Photometry& row = rows.Row(i);
        Check(row.V < 99.0 || row.R < zb::kFixedNone || row.I < zb::kFixedNone);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zb::RunStartup({ZORBET_DATA_DIR});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const int reader = data[0] % (zb::kImportSourceCount + 1);
    const fuzzsupport::ScratchFile file("import");
    if (!file.Write(data + 1, size - 1)) return 0;
    if (reader < zb::kImportSourceCount) {
        CheckImport(zb::ImportSourceAt(reader), file.Name());
    } else {
        CheckSn35(file.Name());
    }
    return 0;
}

#pragma once
// Estimator diagnostic files: one comma-separated row per star with its estimates beside what
// the published calibrations give for the same star, so that the calibrations can be compared.
// Rows go to one of four files by the kind of star:
//   "estdata.csv"    every other star
//   "estdata_m.csv"  late dwarfs (luminosity code V or fainter, not WD, passing LateDwarfTest)
//   "estdata_d.csv"  white dwarfs (type text beginning "D")
//   "estdata_g.csv"  giants and supergiants (luminosity classes 0 to III-IV)
//
// The four files belong to one EstimationDiagnostics object; there is no file state outside it.
// Numbers are written locale-free. Rows end with CR LF and each file is flushed after each row.
// Used from one thread at a time.
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zb {

class EstimationParser;
class StarSystem;

enum class DiagnosticFile { kMain = 0, kLateDwarf = 1, kWhiteDwarf = 2, kGiant = 3 };
inline constexpr int kDiagnosticFileCount = 4;

// File name of each kind, in the order the files are opened and closed.
const char* DiagnosticFileName(DiagnosticFile file);
// The header line of each file (without its line end).
const char* DiagnosticHeader(DiagnosticFile file);

// A diagnostic file that could not be created, written or closed. what() names the file.
class DiagnosticFileError : public std::runtime_error {
public:
    explicit DiagnosticFileError(const std::string& what) : std::runtime_error(what) {}
};

struct DiagnosticRow {
    DiagnosticFile file = DiagnosticFile::kMain;
    std::string text;  // without the line end
};

// The row of one star and the file it belongs in; nothing for a type text beginning "?", a
// luminosity that is not positive, or a late dwarf with neither V nor Ks known.
std::optional<DiagnosticRow> DiagnosticRowOf(const EstimationParser& estimator, std::string_view idText);

class EstimationDiagnostics {
public:
    EstimationDiagnostics() = default;
    // Closes the files; an error while closing is swallowed here (call Close to see it).
    ~EstimationDiagnostics();
    EstimationDiagnostics(const EstimationDiagnostics&) = delete;
    EstimationDiagnostics& operator=(const EstimationDiagnostics&) = delete;

    // False, nothing touched, when already open. Otherwise creates (overwrites) the four files in
    // the folder, writes each header line and flushes; true. A file that cannot be created or
    // written throws DiagnosticFileError after every file opened so far has been closed.
    bool Open(const std::filesystem::path& folder);
    bool IsOpen() const { return open_; }

    // Appends the star's row to its file and flushes it. False when no row is written (not
    // open, or DiagnosticRowOf gives nothing). A failed write closes all four files and throws
    // DiagnosticFileError.
    bool WriteDiagnosticRow(const EstimationParser& estimator, std::string_view idText);

    // Flushes and closes the four files in order; true. Every file is closed even when one
    // fails; then DiagnosticFileError names the first that failed. Closing when not open does
    // nothing.
    bool Close();

private:
    // Closes every open file; the first failure's message, or empty.
    std::string CloseAll();
    void WriteLine(int index, std::string_view text);

    std::array<std::FILE*, kDiagnosticFileCount> files_{};
    std::array<std::filesystem::path, kDiagnosticFileCount> paths_{};
    bool open_ = false;
};

// One row for every ordinary star of the system that has an estimator; returns the rows
// written. An estimator of another kind than EstimationParser is passed over.
int WriteEstimatorDataRows(const StarSystem& system, EstimationDiagnostics& diagnostics);

}  // namespace zb

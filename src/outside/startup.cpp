/*
 * Runs the program's one-time start-up as a fixed sequence of table builders, two of which read
 * data files found through the folder search path, and ends by seeding the random identifier
 * generator. FindDataFile only looks; RequireDataFile turns a miss into the error RunStartup
 * throws.
 */
#include "startup.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "atomicfile.h"
#include "calibrations.h"
#include "constellation.h"
#include "estbasics.h"
#include "estimatormaker.h"
#include "fluxlookup.h"
#include "importsources.h"
#include "physestimates.h"
#include "sptfluxest.h"
#include "starconstants.h"
#include "star_names.h"
#include "utilities2.h"
#include "whitedwarf.h"

namespace zb {

std::string FindDataFile(const std::string& name, const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        std::filesystem::path p = std::filesystem::path(folder) / name;
        std::error_code ec;
        // The error_code form makes a path that cannot be examined count as absent instead of
        // throwing, so the search goes on to the next folder.
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

namespace {

std::string RequireDataFile(const std::string& name, const std::vector<std::string>& folders) {
    std::string path = FindDataFile(name, folders);
    if (path.empty()) {
        std::string where;
        // Joins the folders for the message: {"data", "share"} gives "data, share"; no folders
        // give an empty list.
        for (const auto& folder : folders) where += (where.empty() ? "" : ", ") + folder;
        throw std::runtime_error("The data file \"" + name + "\" was not found (looked in: " + where + ").");
    }
    return path;
}

}  // namespace

void RunStartup(const std::vector<std::string>& dataFolders) {
    IgnoreFileSizeSignal();
    InitSkyFrameMatrices();
    InitImportSources();
    InitSolarReferenceIntegrals();
    InitAlonsoFluxReference();
    InitSpectralClassSlopeTables();
    InitCasagrandeLuminosityFactors();
    // A missing file throws here, after the tables above are built and before any below.
    LoadWhiteDwarfModels(RequireDataFile(kWhiteDwarfFileName, dataFolders));
    InitMDwarfMassGrid();
    LoadConstellations(RequireDataFile(kConstellationFileName, dataFolders));
    InstallEstimationParserMaker();
    InitSpectralTypeBounds();
    InitGaiaLookupGrids();
    // Seeded once from the clock, so random identifier picks differ between runs.
    SeedRandomIDGenerator(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace zb

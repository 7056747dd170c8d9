#include "test_support.h"

#include "constellation.h"
#include "estimatormaker.h"
#include "linereader.h"
#include "starsystem.h"

#include <locale>

namespace zbtest {

DecimalCommaLocale::DecimalCommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    old_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            try {
                std::locale::global(std::locale(name));
            } catch (const std::exception&) {
            }
            available_ = true;
            break;
        }
    }
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_ALL, old_.c_str());
    std::locale::global(std::locale::classic());
}

void InstallComponentTables() {
    zb::InstallEstimationParserMaker();
    zb::LoadConstellations(std::string(ZORBET_DATA_DIR) + "/constellations.dat");
}

std::string Written(const zb::StarSystem& system) {
    std::string out;
    system.WriteToFile(out);
    return out;
}

std::unique_ptr<zb::StarSystem> ReadSystem(const std::string& text) {
    auto system = std::make_unique<zb::StarSystem>(1, false);
    zb::TextLines lines(text);
    system->ReadFromFile(lines);
    return system;
}

std::string FixturePath(const std::string& name) { return std::string(ZORBET_FIXTURES_DIR) + "/" + name; }

}  // namespace zbtest

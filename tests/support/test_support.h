#pragma once
// Helpers shared by the core tests.
#include <clocale>
#include <memory>
#include <string>

namespace zb {
class StarSystem;
}

namespace zbtest {

// Switches the C and C++ global locales to a decimal-comma locale for one scope, as Qt does
// when the environment asks for it. Available() is false when the machine lacks the locale.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool Available() const { return available_; }

private:
    std::string old_;
    bool available_ = false;
};

// What start-up provides to star components and systems: the estimator maker and the
// constellation boundaries from the shipped data folder. Safe to call more than once.
void InstallComponentTables();

// A system's record as the list file holds it.
std::string Written(const zb::StarSystem& system);
// Reads a record into a system made as the list makes it (id 1 with one ordinary star);
// a refused record throws the reader's FormatError.
std::unique_ptr<zb::StarSystem> ReadSystem(const std::string& text);

// Path of a file under tests/fixtures.
std::string FixturePath(const std::string& name);

}  // namespace zbtest

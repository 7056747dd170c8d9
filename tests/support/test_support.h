#pragma once
// Helpers shared by the core tests.
#include <clocale>
#include <string>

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

// Path of a file under tests/fixtures.
std::string FixturePath(const std::string& name);

}  // namespace zbtest

#pragma once
// The small list both the check runner and the check dialogs are tested on, with its
// duplicate-identifier report written out by hand.
#include <initializer_list>
#include <string>

namespace zb {
class StarList;
class StarSystem;
}  // namespace zb

namespace zbtest {

// 54 "+" and CR LF: the line after each block of a check report.
extern const std::string kPlusLine;
// The report's first block (Alpha and Gamma share "Gl 1").
extern const std::string kAlphaBlock;
// The whole duplicate report of AddSharedIDSystems.
extern const std::string kSharedIDReport;

// A system appended to list: name, parallax (mas, error 1) and catalogue identifiers.
zb::StarSystem& AddCheckedSystem(zb::StarList& list, const char* name, double parallax,
                                 std::initializer_list<const char*> ids = {});
// Alpha (2) and Gamma (4) share Gl 1, Beta (3) and Delta (5) Hip 5; Epsilon (6) is alone.
void AddSharedIDSystems(zb::StarList& list);

}  // namespace zbtest

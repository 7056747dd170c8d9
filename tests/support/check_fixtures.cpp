#include "check_fixtures.h"

#include <gtest/gtest.h>

#include "newlocation.h"
#include "star_names.h"
#include "starlist.h"
#include "starsystem.h"

namespace zbtest {

const std::string kPlusLine = "++++++++++" "++++++++++" "++++++++++" "++++++++++" "++++++++++" "++++" "\r\n";

// Written by hand from the system texts' layout ("System <id> ; <name> : <n>Component ,
// Parallax <p, 3 decimals> mas", CR LF, "IDs : <ids>", CR LF) and the marker; each block is
// trimmed (its last CR LF dropped), then ends in CR LF and the plus line.
const std::string kAlphaBlock =
    "System 2 ; Alpha : 1Component , Parallax 100.000 mas\r\n"
    "IDs : Gl 1\r\n"
    " ~~~ HAS A CATALOG ID MATCH IN : \r\n"
    "System 4 ; Gamma : 1Component , Parallax 100.000 mas\r\n"
    "IDs : Gl 1\r\n" +
    kPlusLine;

const std::string kSharedIDReport = kAlphaBlock +
                                    "System 3 ; Beta : 1Component , Parallax 50.000 mas\r\n"
                                    "IDs : Hip 5\r\n"
                                    " ~~~ HAS A CATALOG ID MATCH IN : \r\n"
                                    "System 5 ; Delta : 1Component , Parallax 50.000 mas\r\n"
                                    "IDs : Hip 5\r\n" +
                                    kPlusLine;

zb::StarSystem& AddCheckedSystem(zb::StarList& list, const char* name, double parallax,
                                 std::initializer_list<const char*> ids) {
    list.AddNewSystem(false);
    zb::StarSystem& s = *list.SystemAt(list.SystemCount() - 1);
    EXPECT_TRUE(s.SetMainName(name));
    EXPECT_TRUE(s.GetLocation()->SetParallax(parallax, 1.0));
    for (const char* id : ids) EXPECT_TRUE(s.GetNames()->Add(id)) << id;
    return s;
}

void AddSharedIDSystems(zb::StarList& list) {
    AddCheckedSystem(list, "Alpha", 100.0, {"Gl 1"});
    AddCheckedSystem(list, "Beta", 50.0, {"Hip 5"});
    AddCheckedSystem(list, "Gamma", 100.0, {"Gl 1"});
    AddCheckedSystem(list, "Delta", 50.0, {"Hip 5"});
    AddCheckedSystem(list, "Epsilon", 20.0, {"LHS 20"});
}

}  // namespace zbtest

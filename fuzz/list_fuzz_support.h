#pragma once
// What both star-list fuzz targets need: a load that checks a refused file changed nothing.
#include <cstdlib>
#include <string>
#include <utility>

#include "boundary.h"
#include "catalogue.h"
#include "starlist.h"

namespace fuzzsupport {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// Loads text into list; false when it was refused, and then the list must be as it was.
inline bool Load(zb::StarList& list, std::string text) {
    const std::string before = list.FileText();
    try {
        list.LoadFromText(std::move(text), "fuzz.zbl2");
    } catch (const zb::ListFileError&) {
        Check(list.FileText() == before);
        return false;
    }
    return true;
}

}  // namespace fuzzsupport

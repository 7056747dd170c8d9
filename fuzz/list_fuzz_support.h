#pragma once
// What both star-list fuzz targets need: a view that shows nothing and a list to load into.
#include <cstdlib>

#include "boundary.h"
#include "catalogue.h"
#include "starlist.h"

namespace fuzzsupport {

class NoView final : public zb::ListViewSink {
public:
    void RowsReset() override {}
    void RowsInserted(int, int) override {}
    void RowsRemoved(int, int) override {}
    void RowsChanged(int, int) override {}
    void CurrentRowChanged(int) override {}
};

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

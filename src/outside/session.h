#pragma once
// Everything the running program holds: the catalogue (Gaia DR2 identifiers and clusters), the
// star list and the imported TGAS rows (the Gaia DR2 collection later). The program makes one
// when its main window is created and frees it when the window is destroyed; no part of it is
// reachable through a global.
//
// Thread rule: the session and everything in it belong to the main thread (see catalogue.h).
#include "catalogue.h"
#include "starlist.h"
#include "tgas.h"

namespace zb {

class Session {
public:
    // view shows the list's rows; it must outlive the session.
    explicit Session(ListViewSink& view) : list_(catalogue_, view) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Catalogue& GetCatalogue() { return catalogue_; }
    const Catalogue& GetCatalogue() const { return catalogue_; }
    // The open star list; the same object for the whole session (New empties it).
    StarList& List() { return list_; }
    const StarList& List() const { return list_; }
    // Empty until rows are imported or a reduced file is loaded.
    TGASCollection& TGAS() { return tgas_; }
    const TGASCollection& TGAS() const { return tgas_; }

private:
    Catalogue catalogue_;
    StarList list_;  // after the catalogue, which it keeps in step
    TGASCollection tgas_;
};

}  // namespace zb

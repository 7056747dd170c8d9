#pragma once
// Everything the running program holds: the catalogue (Gaia DR2 identifiers now; the star list
// and clusters later) and the imported TGAS rows (the Gaia DR2 collection later). The program
// makes one when its main window is created and frees it when the window is destroyed; no
// part of it is reachable through a global.
//
// Thread rule: the session and everything in it belong to the main thread (see catalogue.h).
#include "catalogue.h"
#include "tgas.h"

namespace zb {

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Catalogue& GetCatalogue() { return catalogue_; }
    const Catalogue& GetCatalogue() const { return catalogue_; }
    // Empty until rows are imported or a reduced file is loaded.
    TGASCollection& TGAS() { return tgas_; }
    const TGASCollection& TGAS() const { return tgas_; }

private:
    Catalogue catalogue_;
    TGASCollection tgas_;
};

}  // namespace zb

#pragma once
// Everything the running program holds: the catalogue (Gaia DR2 identifiers and clusters), the
// star list, the imported TGAS rows, the loaded Gaia DR2 collection and the registry of the
// background jobs that use them. The program makes one
// when its main window is created and frees it when the window is destroyed; no part of it is
// reachable through a global.
//
// Thread rule: the session and everything in it belong to the main thread (see catalogue.h).
#include <memory>

#include "catalogue.h"
#include "jobrunner.h"
#include "starlist.h"
#include "tgas.h"

namespace zb {

// Not included here: Qt sources include this header, and the collection header uses a word
// that Qt defines as a macro.
class GaiaDR2Collection;

class Session {
public:
    // view shows the list's rows; it must outlive the session.
    explicit Session(ListViewSink& view);
    ~Session();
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
    // None until a collection is loaded.
    std::unique_ptr<GaiaDR2Collection>& GaiaDR2() { return gaiaDR2_; }
    const std::unique_ptr<GaiaDR2Collection>& GaiaDR2() const { return gaiaDR2_; }
    // Every job holds its place here while it runs.
    JobRegistry& Jobs() { return jobs_; }
    const JobRegistry& Jobs() const { return jobs_; }

private:
    JobRegistry jobs_;  // first: it goes last, once no job can use the rest
    Catalogue catalogue_;
    StarList list_;  // after the catalogue, which it keeps in step
    TGASCollection tgas_;
    std::unique_ptr<GaiaDR2Collection> gaiaDR2_;
};

}  // namespace zb

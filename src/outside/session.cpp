/*
 * Constructs the session and destroys it where GaiaDR2Collection is complete.
 */
#include "session.h"

#include "gaiadr2collection.h"

namespace zb {

Session::Session(ListViewSink& view) : list_(catalogue_, view) {}

Session::~Session() = default;

}  // namespace zb

/*
 * Copies a parsed SIMBAD page's band magnitudes, B and K errors, temperature, metallicity and log
 * g into one SimbadPhotometry value.
 */
#include "simbadphotometry.h"

namespace zb {

SimbadPhotometry SimbadPhotometryOf(const SimbadData& page) {
    SimbadPhotometry p;
    p.u = page.GetUMag();
    p.b = page.GetBMag();
    p.bError = page.GetBMagError();
    p.g = page.GetGMag();
    p.r = page.GetRMag();
    p.i = page.GetIMag();
    p.j = page.GetJMag();
    p.h = page.GetHMag();
    p.k = page.GetKMag();
    p.kError = page.GetKMagError();
    p.teffCount = page.GetTeffCount();
    p.teffMean = page.GetTeff();
    // The temperature text is read only when at least one temperature was counted.
    if (p.teffCount > 0) p.teffText = page.TeffText();
    p.hasFeH = page.HasFeH();
    // Value, error and text of the metallicity are filled only when the page has one.
    if (p.hasFeH) {
        p.feh = page.GetFeH();
        p.fehError = page.GetFeHError();
        p.fehText = page.FeHText();
    }
    p.logG = page.logG;
    return p;
}

}  // namespace zb

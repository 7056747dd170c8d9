/*
 * Writes synthetic rows in the TGAS CSV column order into a string, for the TGAS benchmarks.
 * kTGASHeader names the columns; AppendTGASRow appends one row whose fields follow that same
 * order. It draws values from the Random passed in and writes numbers through the two Append
 * overloads. The header and every row end in CRLF, so a file is the header followed by rows with
 * increasing i.
 */
#pragma once
// Rows of the published TGAS CSV layout, with values of the kinds and lengths the published
// files hold, for the TGAS benchmarks.
#include <charconv>
#include <cstdint>
#include <string>

#include "first_load.h"

namespace bench {

// The column order here must match the field order written by AppendTGASRow.
inline constexpr const char* kTGASHeader =
    "hip,tycho2_id,solution_id,source_id,random_index,ref_epoch,ra,ra_error,dec,dec_error,parallax,"
    "parallax_error,pmra,pmra_error,pmdec,pmdec_error,ra_dec_corr,ra_parallax_corr,ra_pmra_corr,"
    "ra_pmdec_corr,dec_parallax_corr,dec_pmra_corr,dec_pmdec_corr,parallax_pmra_corr,parallax_pmdec_corr,"
    "pmra_pmdec_corr,astrometric_n_obs_al,astrometric_n_obs_ac,astrometric_n_good_obs_al,"
    "astrometric_n_good_obs_ac,astrometric_n_bad_obs_al,astrometric_n_bad_obs_ac,astrometric_delta_q,"
    "astrometric_excess_noise,astrometric_excess_noise_sig,astrometric_primary_flag,"
    "astrometric_relegation_factor,astrometric_weight_al,astrometric_weight_ac,astrometric_priors_used,"
    "matched_observations,duplicated_source,scan_direction_strength_k1,scan_direction_strength_k2,"
    "scan_direction_strength_k3,scan_direction_strength_k4,scan_direction_mean_k1,scan_direction_mean_k2,"
    "scan_direction_mean_k3,scan_direction_mean_k4,phot_g_n_obs,phot_g_mean_flux,phot_g_mean_flux_error,"
    "phot_g_mean_mag,phot_variable_flag,l,b,ecl_lon,ecl_lat\r\n";

inline void Append(std::string& out, double value, int digits) {
    char buf[64];
    // Writes the value with the given number of significant digits: 17 reproduces a double
    // exactly, while 8 matches the single-precision columns. For example, 0.1234567891 at 8 digits
    // becomes 0.12345679.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    out.append(buf, res.ptr);
}

inline void Append(std::string& out, std::uint64_t value) {
    char buf[32];
    // The largest 64-bit value has 20 digits, well within the buffer.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// One row; every 20th carries a Hipparcos number instead of a Tycho-2 identifier.
inline void AppendTGASRow(std::string& out, Random& r, int i) {
    // Row 0 and every 20th row after it fill the hip column and leave tycho2_id empty. The other
    // rows leave hip empty and write a Tycho-2 style a-b-1 identifier.
    if (i % 20 == 0) {
        Append(out, 1 + r.Int(118000));
        out += ",,";
    } else {
        out += ',';
        Append(out, 1 + r.Int(9500));
        out += '-';
        Append(out, 1 + r.Int(2000));
        out += "-1,";
    }
    // solution_id is the same constant on every row.
    out += "1635378410781933568,";
    // source_id is offset by 10^12 so it has the long digit strings of real identifiers.
    Append(out, 1000000000000ULL + r.Int(6000000000000000000ULL));
    out += ',';
    Append(out, r.Int(2057050));
    // ref_epoch is always 2015.0.
    out += ",2015.0,";
    Append(out, r.Next() * 360.0, 17);  // ra
    out += ',';
    Append(out, 0.1 + r.Next(), 16);
    out += ',';
    Append(out, r.Next() * 180.0 - 90.0, 17);  // dec
    out += ',';
    Append(out, 0.1 + r.Next(), 16);
    out += ',';
    Append(out, 0.2 + r.Next() * 20.0, 16);  // parallax
    out += ',';
    Append(out, 0.2 + r.Next() * 0.8, 16);
    for (int k = 0; k < 2; ++k) {  // pmra, pmdec with errors
        out += ',';
        Append(out, r.Next() * 200.0 - 100.0, 17);
        out += ',';
        Append(out, 0.5 + r.Next() * 2.0, 16);
    }
    for (int k = 0; k < 10; ++k) {  // correlations (single precision in the archive)
        out += ',';
        Append(out, r.Next() * 2.0 - 1.0, 8);
    }
    for (int k = 0; k < 6; ++k) {  // observation counts
        out += ',';
        Append(out, r.Int(300));
    }
    // These three fields are astrometric_delta_q, astrometric_excess_noise and
    // astrometric_excess_noise_sig.
    for (int k = 0; k < 3; ++k) {
        out += ',';
        Append(out, r.Next() * 50.0, 17);
    }
    // False is astrometric_primary_flag, and the value written next is
    // astrometric_relegation_factor.
    out += ",False,";
    Append(out, 1.0 + r.Next() * 4.0, 8);
    for (int k = 0; k < 2; ++k) {
        out += ',';
        Append(out, r.Next() * 0.01, 8);
    }
    out += ',';
    Append(out, 2 + r.Int(8));
    // Writes matched_observations as 15 and duplicated_source as False.
    out += ",15,False";
    for (int k = 0; k < 8; ++k) {  // scan directions (single precision)
        out += ',';
        Append(out, r.Next() * 180.0 - 90.0, 8);
    }
    out += ',';
    Append(out, 50 + r.Int(200));
    out += ',';
    // phot_g_mean_flux, then its error, then phot_g_mean_mag in the 6 to 12 range.
    Append(out, 1.0e5 + r.Next() * 1.0e8, 17);
    out += ',';
    Append(out, r.Next() * 5000.0, 17);
    out += ',';
    Append(out, 6.0 + r.Next() * 6.0, 17);
    // phot_variable_flag takes the text value every row shares.
    out += ",NOT_AVAILABLE";
    for (int k = 0; k < 4; ++k) {  // l, b, ecl_lon, ecl_lat
        out += ',';
        Append(out, r.Next() * 180.0, 17);
    }
    out += "\r\n";
}

}  // namespace bench

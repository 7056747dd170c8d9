#pragma once
// The unseen companion of an unresolved pair: an estimator for it, made from the fainter
// member's magnitude or from the primary's light beyond what its type gives, and the primary's
// estimator adjusted for the companion's share.
//
// The guess changes the primary's magnitudes, type text and estimates: callers keep them with
// EstimationParser::SaveInputs before and put them back with RestoreInputs afterwards.
// Companion type texts end in "?", the defaults in "??".
#include <memory>

#include "starestimator.h"

namespace zb {

class StarInfo;

// "DA7??" at absolute V 13.44, hydrogen atmosphere.
std::unique_ptr<EstimationParser> WhiteDwarfCompanion();
// "M5V??" at the M5 absolute V, or "M9V??" at the M9 one when late.
std::unique_ptr<EstimationParser> DefaultMDwarfCompanion(bool late);

// True when the primary's type parsed as a dwarf (luminosity class V); otherwise the companion
// becomes the M5 default and the answer is false.
bool CheckDwarfPrimary(const EstimationParser& primary, std::unique_ptr<EstimationParser>& companion);
// A companion from the fainter member's apparent V at the parallax (mas), whose light is then
// taken out of the primary. False, with the M5 default and the primary unchanged, for a primary
// that is not a dwarf or a parallax that is not positive.
bool FainterMemberCompanion(EstimationParser& primary, double fainterV, double parallaxMas,
                            std::unique_ptr<EstimationParser>& companion);
// A companion from the primary's V luminosity beyond the luminosity of its type, the primary
// scaled down by the ratio (at most 1.9). False with a default companion when there is no such
// excess or no type for it.
bool ExcessLuminosityCompanion(EstimationParser& primary, std::unique_ptr<EstimationParser>& companion);

// The companion of a star that stands for two or more (none otherwise, false), with the
// star's own or averaged estimator adjusted as the primary. A star marked "White Dwarf
// Companion" gets the white dwarf and is left as it is. A parallax that is not positive, or a
// star without an estimator, gives the M5 default and false with the primary unchanged.
bool GuessComponentEstimator(StarInfo* star, bool averaged, double parallaxMas,
                             std::unique_ptr<EstimationParser>& companion);

}  // namespace zb

#pragma once
// Published empirical calibrations: colour (and metallicity) to effective temperature,
// bolometric flux or correction, luminosity and mass.
//
// Colours are differences of absolute magnitudes, temperatures kelvin, luminosities and masses
// solar units. [Fe/H] and log g are fixed-point ten-thousandths (9.99 is an unknown [Fe/H],
// -9.99 an unknown log g). Every function returns true with its result set, or false with the
// output untouched when an input lies outside its closed validity range (non-finite inputs are
// always outside). Sources: Casagrande et al. 2010 (2008 for M dwarfs); Alonso et al. 1995,
// 1996 (dwarfs), 1999 (giants); Boyajian et al. 2012, 2013; Pecaut & Mamajek 2013 (young
// stars); Gonzalez Hernandez & Bonifacio 2009; Huang et al. 2015; Torres et al. 2010; Moya et
// al. 2018; Mann et al. 2015, 2019; Dupuy & Liu 2017.
//
// The reference values are computed once at start-up by InitAlonsoFluxReference() and
// InitCasagrandeLuminosityFactors() (an accessor computes them if start-up has not); they are
// read-only afterwards, and every function here may be called from any thread.
#include "estbasics.h"
#include "zb_types.h"

namespace zb {

// ---- Colour to effective temperature ----
bool CasagrandeTeffBV(double bv, Fixed4 feh, double& teff);  // 0.275 <= B-V <= 1.29
bool CasagrandeTeffVI(double vi, Fixed4 feh, double& teff);  // 0.46 <= V-Ic <= 1.47
bool CasagrandeTeffVK(double vk, Fixed4 feh, double& teff);  // 0.78 <= V-Ks <= 3.15
bool CasagrandeMDwarfTeff(double vk, double& teff);          // 3.219 <= V-Ks <= 8.468
bool AlonsoTeffBV(double bv, Fixed4 feh, double& teff);
bool AlonsoTeffVK(double vk, Fixed4 feh, double& teff);
bool AlonsoGiantTeffVK(double vk, Fixed4 feh, double& teff);
bool BoyajianTeffBV(double bv, double& teff);                // -0.02 <= B-V <= 1.73
bool BoyajianTeffVK(double vk, Fixed4 feh, double& teff);    // 1.7 <= V-Ks <= 5.0, [Fe/H] -0.5..0.1
bool YoungTeffVK(double vk, double& teff);                   // 1.0 <= V-Ks <= 6.7
bool YoungTeffVJ(double vj, double& teff);                   // 0.8 <= V-J <= 5.8
bool HBTeffVKDwarf(double vk, Fixed4 feh, double& teff);     // 0.7 <= V-Ks <= 3.0
bool HBTeffBVDwarf(double bv, Fixed4 feh, double& teff);     // 0.2 <= B-V <= 1.3
bool HBTeffVKGiant(double vk, Fixed4 feh, double& teff);     // 1.1 <= V-Ks <= 3.4
bool HBTeffVJGiant(double vj, Fixed4 feh, double& teff);     // 1.0 <= V-J <= 2.4
bool HuangTeffVK(double vk, Fixed4 feh, double& teff);       // -0.1 <= V-Ks <= 5.5, [Fe/H] -0.9..0.4
bool HuangTeffBV(double bv, Fixed4 feh, double& teff);       // -0.05 <= B-V <= 1.73, [Fe/H] -0.9..0.4
bool HuangTeffVHGiant(double vh, Fixed4 feh, double& teff);  // 1.94 <= V-H <= 5.79, [Fe/H] -0.6..0.3
bool HuangTeffBVGiant(double bv, Fixed4 feh, double& teff);  // 0.88 <= B-V <= 1.59, [Fe/H] -0.6..0.3
// jh is J-H, or 999 when H is unknown. 2.6 <= V-J <= 6.48, [Fe/H] >= -1.0.
bool MannTeffVJ(double vj, double jh, Fixed4 feh, double& teff);

// ---- Bolometric fluxes, corrections and luminosities ----
// Casagrande flux values; times the V luminosity and the matching factor they give L.
bool CasagrandeFluxBV(double bv, Fixed4 feh, double& flux);  // 0.3 <= B-V <= 1.03
bool CasagrandeFluxVI(double vi, Fixed4 feh, double& flux);  // 0.48 <= V-Ic <= 1.47
bool CasagrandeFluxVK(double vk, Fixed4 feh, double& flux);  // 0.93 <= V-Ks <= 3.15
// Both magnitudes <= 90; 1.0 <= V-Ks <= 3.0 (0.8 <= V-J <= 2.4).
bool HBLuminosityVK(double absV, double absKs, Fixed4 feh, double& luminosity);
bool HBLuminosityVJ(double absV, double absJ, Fixed4 feh, double& luminosity);
bool AlonsoFluxVK(double x, Fixed4 feh, double& flux);
// Bolometric correction in Ks from V-Ks.
bool AlonsoBCK(double vk, Fixed4 feh, double& bcK);
// Bolometric correction in V of a giant from its Teff.
bool AlonsoGiantBC(double teff, Fixed4 feh, double& bcV);
bool YoungBCVFromVK(double vk, double& bcV);  // 1.0 <= V-Ks <= 6.7
bool YoungBCJFromVJ(double vj, double& bcJ);  // 0.8 <= V-J <= 5.8
bool MannBCV(double vj, Fixed4 feh, double& bcV);  // 2.6 <= V-J <= 7.0, [Fe/H] >= -1.0
enum class DupuyBand { kH, kKs };
// Absolute H in 9.2..13.3 or absolute Ks in 8.8..16.6.
bool DupuyLuminosity(double absMag, DupuyBand band, double& luminosity);

// ---- Masses ----
bool MannMassKs(double absKs, double& mass);  // 4.0 <= Ks <= 11.0
// 4000 <= Teff <= 33000; log g <= 4.8 and either log g >= 3.6 or log g <= -8.0 (unknown: 4.5).
bool TorresMass(double teff, Fixed4 feh, Fixed4 logg, double& mass);
// 4780 <= Teff <= 10990; -0.717 <= log10 L <= 2.01.
bool MoyaMass(double teff, double luminosity, Fixed4 feh, double& mass);

// ---- Reference values ----
void InitAlonsoFluxReference();
void InitCasagrandeLuminosityFactors();
double AlonsoFluxRef();        // AlonsoFluxVK at X = 1.486, [Fe/H] 0
double CasagrandeVKFactor();   // 10^-0.4386044
double CasagrandeBVFactor();   // 10^-0.442689296

}  // namespace zb

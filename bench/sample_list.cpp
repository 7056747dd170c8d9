/*
 * Builds a repeatable list of synthetic star systems for the benchmarks, then hands it to a star
 * list and, optionally, to a catalogue's clusters. Maker wraps one seeded Mersenne Twister and
 * turns its draws into numbers, decimal text, digit strings and 2MASS-style designations.
 * MakeSampleSystems takes every draw from that single Maker in a fixed order, so adding, removing
 * or reordering any draw changes every later system. Each setter result goes through Check, which
 * aborts on refusal. Both fill functions skip element 0, the Sun, because the target list already
 * holds it.
 */
#include "sample_list.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "newlocation.h"
#include "star_names.h"
#include "starfluxplus.h"

namespace bench {

namespace {

// A refused value would make the sample less than it claims: stop at once.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "sample list: %s refused\n", what);
        std::abort();
    }
}

class Maker {
public:
    explicit Maker(unsigned seed) : random_(seed) {}

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
    // Returns 0 to n-1 inclusive, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
    std::string Digits(int n) {
        std::string out;
        // The first digit is drawn from 1 to 9, so the string never starts with 0; Digits(19)
        // always gives a full 19-digit number.
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + (i == 0 ? 1 + Pick(9) : Pick(10))));
        return out;
    }
    std::string Fixed(double value, int decimals) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);  // digits only; no locale text here
        return buffer;
    }

    // "2MASS J" + RA hhmmssss + sign + Dec ddmmsss, from the position.
    static std::string TwoMass(double ra, double dec) {
        // Right ascension in degrees becomes hours: for ra 187.5, h is 12.5, hh is 12, mm is 30
        // and ss is 0. Seconds are kept in hundredths, so they take four digits; declination
        // seconds are kept in tenths, so they take three.
        const double h = ra / 15.0;
        const int hh = static_cast<int>(h), mm = static_cast<int>((h - hh) * 60.0);
        const int ss = static_cast<int>(((h - hh) * 60.0 - mm) * 6000.0);
        const double d = std::fabs(dec);
        const int dd = static_cast<int>(d), dm = static_cast<int>((d - dd) * 60.0);
        const int ds = static_cast<int>(((d - dd) * 60.0 - dm) * 600.0);
        char buffer[64];
        // std::min keeps each seconds field within its digit width when floating-point truncation
        // lands on the upper edge.
        std::snprintf(buffer, sizeof buffer, "2MASS J%02d%02d%04d%c%02d%02d%03d", hh, mm, std::min(ss, 5999),
                      dec < 0 ? '-' : '+', dd, dm, std::min(ds, 599));
        return buffer;
    }

    std::mt19937 random_;
};

// Calls to Pick index these tables with literal sizes (16, 6, 12 and 4). Changing a table's length
// needs the matching Pick argument changed too.
constexpr const char* kDwarfTypes[] = {"M0V", "M1.5V", "M3V", "M3.5V", "M4.5V", "M5.5V", "M6V", "K2V",
                                       "K5V", "K7V",   "G2V", "G8V",   "F5V",   "DA3",   "DC9", "sdM1"};
constexpr const char* kBrownTypes[] = {"L2", "L5", "L8", "T2", "T6.5", "Y0"};
constexpr const char* kNames[] = {"Wolf", "Ross", "Kapteyn", "Lacaille", "Luyten", "Van Maanen",
                                  "Struve", "Groombridge", "Kruger", "Stein", "Teegarden", "Giclas"};
constexpr const char* kClusters[] = {"Hyades", "Ursa Major", "AB Doradus", "Beta Pictoris"};

// Half the components get no photometry. The rest get J, then H and Ks below J by 0.2 to 0.6 and
// 0.5 to 1.0, with Ks carrying an error. Half of the non-brown-dwarf components also get Rc, which
// is 1 to 3 above J.
void AddComponentPhotometry(Maker& m, zb::NewStarBase& star, bool brownDwarf) {
    if (!m.Chance(0.5)) return;
    zb::StarFluxPlus& flux = star.FluxesOrCreate();
    const double j = brownDwarf ? m.Uniform(12.0, 17.0) : m.Uniform(4.0, 12.0);
    Check(flux.SetJText(m.Fixed(j, 3)), "J");
    Check(flux.SetHText(m.Fixed(j - m.Uniform(0.2, 0.6), 3)), "H");
    Check(flux.SetKsText(m.Fixed(j - m.Uniform(0.5, 1.0), 3), m.Fixed(m.Uniform(0.01, 0.05), 3)), "Ks");
    if (!brownDwarf && m.Chance(0.5)) Check(flux.SetRcText(m.Fixed(j + m.Uniform(1.0, 3.0), 3)), "Rc");
}

}  // namespace

// The Sun takes id 1 and the loop runs ids 2 to count, so a count below 2 yields the Sun alone.
std::vector<std::unique_ptr<zb::StarSystem>> MakeSampleSystems(int count, unsigned seed) {
    Maker m(seed);
    std::vector<std::unique_ptr<zb::StarSystem>> list;
    list.reserve(static_cast<std::size_t>(count));

    auto sun = std::make_unique<zb::StarSystem>(zb::StarSystem::kSunID, false);
    Check(sun->SetMainName("Sol"), "Sun's name");
    Check(sun->SetAdditionalNames("The Sun"), "Sun's other names");
    Check(sun->SetPreferredName(1), "Sun's preferred name");
    list.push_back(std::move(sun));

    std::vector<std::string> givenIDs;  // for the deliberate duplicates
    for (int id = 2; id <= count; ++id) {
        const bool firstBrown = m.Chance(0.05);
        auto sys = std::make_unique<zb::StarSystem>(id, firstBrown);
        Check(sys->SetMainName(std::string(kNames[m.Pick(12)]) + " " + std::to_string(id)), "main name");
        // 70% of systems have one component; of the rest, 80% have two and 20% have three, which
        // is 24% and 6% overall.
        const int stars = m.Chance(0.7) ? 1 : (m.Chance(0.8) ? 2 : 3);
        // Component 1 comes from the constructor, so only components 2 to stars are added here,
        // and 15% of those are brown dwarfs.
        for (int n = 2; n <= stars; ++n) {
            if (m.Chance(0.15)) {
                sys->AddBrownDwarf();
            } else {
                sys->AddStar();
            }
        }

        // Position: mostly anywhere; some a little way from an earlier system with a similar
        // motion (common-proper-motion pairs).
        zb::Location& at = *sys->GetLocation();
        // 1% of systems copy an earlier system. The index 1 + Pick(size - 1) skips the Sun at
        // element 0, and size > 1 guarantees there is a non-Sun system to choose.
        const zb::StarSystem* model = list.size() > 1 && m.Chance(0.01) ? list[1 + m.Pick(static_cast<int>(list.size()) - 1)].get() : nullptr;
        if (model != nullptr) {
            const zb::Location& near = *model->GetLocation();
            Check(at.SetRADecText(near.GetEpoch(), near.GetRAText(), near.GetDecText()), "twin position");
            Check(at.ShiftBy(m.Uniform(-4.0, 4.0), m.Uniform(-60.0, 60.0)), "twin offset");
            // Adding 360 before fmod keeps the angle in [0, 360) when the offset pushes it
            // negative: 1 - 3 gives -2, which becomes 358.
            Check(at.SetProperMotion(near.GetProperMotion() * m.Uniform(0.97, 1.03),
                                     std::fmod(near.GetPMAngle() + m.Uniform(-3.0, 3.0) + 360.0, 360.0)),
                  "twin motion");
            Check(at.SetParallax(near.GetParallax() * m.Uniform(0.98, 1.02), m.Uniform(0.02, 0.5)), "twin parallax");
        } else {
            // Taking asin of a uniform value spreads declinations evenly over the sphere's area
            // rather than bunching them at the poles. The factor converts radians to degrees.
            const double ra = m.Uniform(0.0, 359.999), dec = std::asin(m.Uniform(-0.99999, 0.99999)) * 57.29577951308232;
            Check(at.SetRADecDegrees(m.Chance(0.8) ? zb::Epoch::J2000 : zb::Epoch::J2015_5, ra, dec), "position");
            // Nearer stars move faster across the sky.
            const double parallax = 10.0 * std::pow(50.0, m.Uniform(0.0, 1.0));
            // Parallax is 10 × 50^u mas, log-uniform from 10 to 500; u = 0.5 gives about 70.7.
            Check(at.SetParallax(parallax, m.Uniform(0.02, 2.0)), "parallax");
            Check(at.SetProperMotion(parallax * m.Uniform(0.5, 12.0), m.Uniform(0.0, 360.0)), "motion");
        }
        Check(at.SetRadialVelocity(m.Uniform(-120.0, 120.0)), "radial velocity");
        at.SetUncertain(m.Chance(0.05));
        at.SetParallaxSource(m.Chance(0.7) ? "Gaia DR2" : "Hipparcos 2007");

        // Catalogue identifiers of the system.
        const zb::RaDec where{at.RADegrees(), at.DecDegrees()};
        zb::StarNames& names = *sys->GetNames();
        std::vector<std::string> ids;
        // Ids from 1000 up wrap every 8000: ids 4345 and 12345 both give GJ 5345, so large lists
        // repeat GJ numbers.
        if (m.Chance(0.15)) ids.push_back((id < 1000 ? "Gl " : "GJ ") + std::to_string(id < 1000 ? id : 1000 + id % 8000));
        if (m.Chance(0.3)) ids.push_back("Hip " + std::to_string(100000 + id));
        if (m.Chance(0.2)) ids.push_back("HD " + std::to_string(200000 + id));
        if (m.Chance(0.25)) ids.push_back("LHS " + std::to_string(1000 + id));
        if (m.Chance(0.3)) ids.push_back("LP " + std::to_string(100 + id % 900) + "-" + std::to_string(id));
        // Every system gets a 2MASS identifier derived from its own position.
        ids.push_back(Maker::TwoMass(where.ra, where.dec));
        if (stars == 1 || m.Chance(0.5)) ids.push_back("Gaia DR2 " + m.Digits(19));
        // 0.5% of systems reuse an identifier at random. givenIDs is extended only after this
        // pick, so it holds only earlier systems' identifiers.
        if (!givenIDs.empty() && m.Chance(0.005)) ids.push_back(givenIDs[static_cast<std::size_t>(m.Pick(static_cast<int>(givenIDs.size())))]);
        for (const std::string& text : ids) {
            Check(names.Add(text), text.c_str());
            // Every identifier is recorded, repeats included, so a repeated one can be picked
            // again.
            givenIDs.push_back(text);
        }

        // Components: a spectral type, V for stars, sometimes names of their own and photometry.
        for (int n = 1; n <= stars; ++n) {
            // Components are numbered from 1, matching the loop that added them.
            zb::NewStarBase& star = *sys->GetStar(n);
            const bool brown = star.IsBrownDwarf();
            // The downcasts below rely on IsBrownDwarf to choose between BrownDwarfInfo and
            // StarInfo.
            Check(star.SetSpectralType(brown ? kBrownTypes[m.Pick(6)] : kDwarfTypes[m.Pick(16)]), "spectral type");
            if (brown) {
                Check(static_cast<zb::BrownDwarfInfo&>(star).SetMass(m.Fixed(m.Uniform(10.0, 80.0), 1), "5.0"), "mass");
            } else {
                // V is rounded to two decimals, e.g. 12.3456 becomes 12.35.
                Check(static_cast<zb::StarInfo&>(star).SetVisualMagnitude(std::round(m.Uniform(4.0, 18.0) * 100.0) / 100.0),
                      "V");
            }
            // Component-level names only occur in multi-component systems.
            if (stars > 1 && m.Chance(0.6)) {
                Check(star.NamesOrCreate().Add("Gaia DR2 " + m.Digits(19)), "component Gaia DR2");
            }
            AddComponentPhotometry(m, star, brown);
        }
        if (m.Chance(0.02)) sys->AddCluster(kClusters[m.Pick(4)]);
        sys->ParallaxChanged(0);
        list.push_back(std::move(sys));
    }
    return list;
}

void FillWithClusters(zb::StarList& list, zb::Catalogue& catalogue, int count) {
    auto systems = MakeSampleSystems(count, kSampleSeed);
    // A std::set registers each cluster name once, in sorted order, before any system that uses it
    // joins the list.
    std::set<std::string> clusters;
    for (const auto& system : systems) {
        // ClusterNames is tested before use because it is null for a system with no cluster.
        if (system->ClusterNames()) clusters.insert(system->ClusterNames()->begin(), system->ClusterNames()->end());
    }
    for (const std::string& name : clusters) catalogue.Clusters().AddCluster(name);
    // k starts at 1 so the generated Sun is dropped in favour of the one the list already holds.
    for (std::size_t k = 1; k < systems.size(); ++k) list.AddSystem(std::move(systems[k]));
}

void AddSampleSystems(zb::StarList& list) {
    // Uses the shared size and seed, so every list benchmark sees the same 20,000 systems.
    auto systems = MakeSampleSystems(kSampleSystems, kSampleSeed);
    for (std::size_t k = 1; k < systems.size(); ++k) list.AddSystem(std::move(systems[k]));
}

}  // namespace bench

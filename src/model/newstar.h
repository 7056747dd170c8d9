#pragma once
// The components of a star system: ordinary stars (StarInfo) and brown dwarfs
// (BrownDwarfInfo), their small vocabularies, the texts the editors and exports show, and the
// star record of the list file (a header line, a data or mass line, then optional lines).
//
// Every value a setter accepts is written so that the reader gives back the same component,
// and writing that again gives the same bytes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gaiadr2base.h"
#include "linereader.h"
#include "starestimates.h"
#include "stardata.h"
#include "starfluxplus.h"

namespace zb {

// ---- Vocabularies ------------------------------------------------------------------------

inline constexpr int kComponentLetterCount = 22;
// The n-th star of a system gets entry n.
inline constexpr std::array<std::string_view, kComponentLetterCount> ComponentLetters{
    "", "A", "B", "C", "D", "AB", "BC", "CD", "Aa", "Ab", "Ac",
    "Ba", "Bb", "Ca", "Cb", "Da", "Db", "Aab", "AC", "AD", "E", "CE"};

inline constexpr int kVariableTypeCount = 7;
// The data line stores the text; 0 (a single blank) is "not variable".
inline constexpr std::array<std::string_view, kVariableTypeCount> VariableTypes{
    " ", "Variable", "UV Ceti type", "BY Draconis type", "Delta Scuti type", "ZZ Ceti type",
    "RS Can.Ven. type"};

// What the star editor offers: VariableTypes without "ZZ Ceti type".
inline constexpr std::array<std::string_view, 6> VariableTypePicker{
    " ", "Variable", "UV Ceti type", "BY Draconis type", "Delta Scuti type", "RS Can.Ven. type"};

inline constexpr int kStarKindCount = 8;
inline constexpr std::array<std::string_view, kStarKindCount> StarKinds{
    "Unknown", "Brown Dwarf", "White Dwarf", "SubDwarf Star", "Red Dwarf", "Ordinary Star",
    "SubGiant Star", "Giant Star"};

// Picker index 0..4 is the same type index, 5 is 6 (RS Can.Ven.); false for anything else.
bool VariableTypeFromPicker(int pickerIndex, int& type);

// Least V difference of the fainter member of an unresolved pair: 2.5 log10 2 (a companion
// at most half as bright).
double MinFainterMagDiff();

// Component letters of the two members when a star is split into an unresolved pair:
// "" -> A/B, "B" -> Ba/Bb, "Aa" -> Aa1/Aa2, "AB" -> A/B, "Aab" -> Aa/Ab. False (letter
// untouched) for other letters of three or more characters.
bool PairComponentLetter(std::string_view letter, bool primary, std::string& result);

// ---- NewStarBase -------------------------------------------------------------------------

class NewStarBase : public StarBase {
public:
    virtual ~NewStarBase();
    NewStarBase(const NewStarBase&) = delete;
    NewStarBase& operator=(const NewStarBase&) = delete;

    virtual bool IsBrownDwarf() const = 0;
    virtual bool IsWhiteDwarf() const = 0;
    // How many stars this component stands for, at least and at most.
    virtual int MinStarCount() const = 0;
    virtual int MaxStarCount() const = 0;
    // Appends the whole record, each line ending with CR LF.
    virtual void WriteToFile(std::string& out) const = 0;
    // Reads the record from the data (or mass) line on; the header has been read. False with
    // the reader's message when a line is refused (parts read before it keep their values).
    bool ReadFromFile(LineSource& lines, std::string& message);
    // A deep copy (estimators included).
    virtual std::unique_ptr<NewStarBase> Clone() const = 0;

protected:
    // The body of the record; throws FormatError with the reader's message.
    virtual void ReadBody(LineSource& lines) = 0;

public:

    const std::string& GetComponent() const { return component_; }
    // Only the texts of ComponentLetters are taken; false, old value kept, otherwise.
    bool SetComponent(std::string_view letter);
    // The other component's letter as it is, also one read from a file outside the table.
    void TakeComponentOf(const NewStarBase& other) { component_ = other.component_; }

    const std::string& GetSpectralType() const { return spectralType_; }
    // Trimmed; false, old value kept, when it holds ";", CR, LF or U+0085 (NEL), any of which
    // would break the record line, or when it is longer than kMaxTextBytes once trimmed.
    bool SetSpectralType(std::string_view text);
    // Why SetSpectralType refuses text, in words for the user; empty when it takes it.
    static std::string_view SpectralTypeFault(std::string_view text);
    // The other component's type as it is, also a longer one read from a file.
    void TakeSpectralTypeOf(const NewStarBase& other) { spectralType_ = other.spectralType_; }

    bool HasFluxes() const { return fluxes_ != nullptr; }
    StarFluxPlus* GetFluxes();
    const StarFluxPlus* GetFluxes() const { return fluxes_.get(); }
    StarFluxPlus& FluxesOrCreate();
    void FreeFluxes();

    bool HasGaiaMags() const { return gaiaMags_ != nullptr; }
    GaiaDR2Mags* GetGaiaMags() { return gaiaMags_.get(); }
    const GaiaDR2Mags* GetGaiaMags() const { return gaiaMags_.get(); }
    GaiaDR2Mags& GaiaMagsOrCreate();
    // The Gaia magnitudes become a copy of mags; false when they already were.
    bool SetGaiaMags(const GaiaDR2Mags& mags);
    void FreeGaiaMags();
    // Sets one band from a typed magnitude and error. A magnitude of 90 or more clears the
    // band (a component without Gaia magnitudes gets none); a pair the record refuses changes
    // nothing and gives false.
    bool SetGaiaBand(GaiaDR2Mags::Band band, Fixed4 magnitude, Fixed4 error);
    // Gaia magnitudes without G (up to 90) and without BP and RP are dropped.
    void DropEmptyGaiaMags();

    // The record's first line (without its line end).
    std::string HeaderLine() const;
    void AppendHeaderLine(std::string& out) const;
    // 0..7, an index into StarKinds, from the spectral type.
    int StarKind() const;
    // The proper name, else the designation with the genitive of the constellation holding
    // the own location (or of defaultConstellation, 1..88, without one or when the look-up
    // finds none). False and an empty name without names, or with both names empty.
    bool BayerOrProperName(std::string& name, int defaultConstellation) const;

protected:
    NewStarBase() = default;
    // Copies the parts every component has into a new one.
    void CopyBaseInto(NewStarBase& copy) const;
    // The lines after the notes that both kinds write: names, location (the extra-data line
    // of a star goes between these and the rest), then fluxes and Gaia magnitudes.
    void WriteNamesAndLocation(std::string& out) const;
    void WritePhotometry(std::string& out) const;
    // Their readers; throw FormatError with the reader's message.
    void ReadNamesAndLocation(LineSource& lines);
    void ReadPhotometry(LineSource& lines);

private:
    friend std::unique_ptr<NewStarBase> ReadStarRecord(LineSource& lines);

    std::string component_;
    std::string spectralType_;
    std::unique_ptr<StarFluxPlus> fluxes_;
    std::unique_ptr<GaiaDR2Mags> gaiaMags_;
};

// ---- StarInfo ----------------------------------------------------------------------------

class StarInfo final : public NewStarBase {
public:
    static constexpr double kNoMagnitude = 9999.0;
    static constexpr double kNoFainterMagnitude = 99.9;
    static constexpr double kLowestV = -41.0;
    static constexpr double kHighestV = 36.0;

    StarInfo() = default;
    ~StarInfo() override;

    bool IsBrownDwarf() const override { return false; }
    // The spectral type begins with "D".
    bool IsWhiteDwarf() const override;
    int MinStarCount() const override;
    int MaxStarCount() const override;
    void WriteToFile(std::string& out) const override;
    std::unique_ptr<NewStarBase> Clone() const override;

    // ---- V ----
    double GetVisualMagnitude() const { return v_; }
    bool HasVisualMagnitude() const { return v_ != kNoMagnitude; }
    // "N" without V, else sign, two integer digits and three decimals ("+09.540").
    std::string VisualMagnitudeText() const;
    // -41 <= value <= 36; stored rounded to the three decimals the record holds.
    bool SetVisualMagnitude(double value);
    bool SetVisualMagnitudeText(std::string_view text);
    // Why SetVisualMagnitudeText refuses text; empty when it takes it.
    static std::string_view VisualMagnitudeFault(std::string_view text);
    void ClearVisualMagnitude();

    // ---- Fainter member of an unresolved pair ----
    double GetFainterMagnitude() const { return fainterV_; }
    // Arity label index 2 or more, fainter V below 90 and at least V + MinFainterMagDiff(): the
    // one the list file writes.
    bool HasFainterMagnitude() const;
    // No fainter V, or one at least V + MinFainterMagDiff() (whatever the arity): false when the
    // list file would drop the one held for a pair.
    bool FainterMagnitudeFits() const;
    // "99.9" for none; otherwise one decimal, "0" put in front from 0 to below 10 ("09.5").
    std::string FainterMagnitudeText() const;
    // A number, rounded to the one decimal the record holds. Rounded to 90 or more: none
    // (true). Below V + MinFainterMagDiff(): false, old value kept.
    bool SetFainterMagnitudeText(std::string_view text);
    // No fainter V from now on, as a data line without one reads. A change only when the list
    // file would have written the one held.
    void DropFainterMagnitude();

    // ---- Other fields of the data line ----
    int GetArityIndex() const { return arity_; }
    bool SetArityIndex(int index);  // 0..6 (ArityLabels)
    int GetVariableType() const { return variableType_; }
    bool SetVariableType(int type);  // 0..6 (VariableTypes)
    bool IsYoung() const { return young_; }
    void SetYoung(bool young);
    std::uint8_t GetWDAtmosphere() const { return atmosphere_; }
    bool SetWDAtmosphere(int code);  // 0 from the type, 1 hydrogen, 2 helium

    // ---- Extra data ----
    bool HasExtraData() const { return extra_ != nullptr; }
    StarExtraData* GetExtraData();
    const StarExtraData* GetExtraData() const { return extra_.get(); }
    StarExtraData& ExtraDataOrCreate();
    void FreeExtraData();
    // Both 0 without extra data or when the mass uncertainty text is not a number.
    void ExtraMassAndError(double& mass, double& error) const;

    // ---- Estimates ----
    // The averaged estimator when asked for and present, else the own one (may be null).
    const StarEstimates* GetEstimator(bool averaged) const;
    // Creates the estimators as needed (the averaged one only for an averaged parallax above
    // 0) and sets them from V, the type, the young flag, the atmosphere and the fluxes when
    // there are any. The result is that of the last estimator set.
    bool SetupEstimates(double parallax, double averagedParallax);
    // New magnitudes for the kept parses; false without an own estimator.
    bool UpdateEstimates(double parallax, double averagedParallax);
    // A system without an averaged parallax must not keep an estimate made from an old one.
    bool HasAveragedEstimator() const { return averagedEstimator_ != nullptr; }
    void DropAveragedEstimator() { averagedEstimator_.reset(); }
    // The extra data's value with three significant digits when it has one, else the
    // estimator's value text, else empty (DiameterText: "0" with extra data and no estimator).
    std::string MassText(bool averaged) const;
    std::string LuminosityText(bool averaged) const;
    std::string DiameterText(bool averaged) const;
    // "mass,diameter,luminosity", an empty text given as "1".
    std::string EstimatesTriple(bool averaged) const;
    // As the const form; for estimates that adjust a pair's primary (the caller keeps and
    // restores its inputs).
    StarEstimates* GetEstimator(bool averaged);

private:
    bool SetEstimator(StarEstimates& estimator, double parallax);
    bool UpdateEstimator(StarEstimates& estimator, double parallax);
    void ReadBody(LineSource& lines) override;
    // VisualMagnitudeText appended, so that the writer makes no text of its own.
    void AppendVisualMagnitudeText(std::string& out) const;

    double v_ = kNoMagnitude;
    double fainterV_ = kNoFainterMagnitude;
    std::uint8_t arity_ = 0;
    std::uint8_t variableType_ = 0;
    std::unique_ptr<StarExtraData> extra_;
    bool young_ = false;
    std::uint8_t atmosphere_ = 0;
    std::unique_ptr<StarEstimates> estimator_;
    std::unique_ptr<StarEstimates> averagedEstimator_;
};

// ---- BrownDwarfInfo ----------------------------------------------------------------------

class BrownDwarfInfo final : public NewStarBase {
public:
    static constexpr double kJupitersPerSun = 1047.56;

    BrownDwarfInfo() = default;
    ~BrownDwarfInfo() override;

    bool IsBrownDwarf() const override { return true; }
    bool IsWhiteDwarf() const override { return false; }
    int MinStarCount() const override { return 1; }
    int MaxStarCount() const override { return 1; }
    void WriteToFile(std::string& out) const override;
    std::unique_ptr<NewStarBase> Clone() const override;

    // Jupiter masses, as entered (trimmed).
    const std::string& GetMassText() const { return massText_; }
    const std::string& GetMassUncertaintyText() const { return massUncText_; }
    // Each text trimmed, an empty one or "." taken as "00.0"; both numbers, the mass from 0
    // to below 100, the uncertainty 0 or more. Otherwise false and nothing changes.
    bool SetMass(std::string_view mass, std::string_view uncertainty);
    // Why SetMass refuses the pair; empty when it takes it.
    static std::string_view MassFault(std::string_view mass, std::string_view uncertainty);
    bool IsMassZero() const;
    // The mass in solar masses with two significant digits; Min gives "0.011" below 0.011.
    std::string SolarMassText() const;
    std::string SolarMassTextMin() const;

private:
    void ReadBody(LineSource& lines) override;
    double SolarMass() const;

    // A new brown dwarf holds the texts the reader gives an empty mass line.
    std::string massText_ = "00.0";
    std::string massUncText_ = "00.0";
};

// ---- The star record ---------------------------------------------------------------------

// Reads one whole record. Throws FormatError with the reader's message when a line is
// refused; lines past the end of the source read as empty.
std::unique_ptr<NewStarBase> ReadStarRecord(LineSource& lines);


}  // namespace zb

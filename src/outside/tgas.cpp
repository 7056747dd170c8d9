#include "tgas.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ios>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "atomicfile.h"
#include "df_strings.h"
#include "fieldnumbers.h"
#include "fieldsplitter.h"
#include "linereader.h"
#include "mathlib.h"
#include "runparts.h"
#include "star_names.h"
#include "utilities2.h"
#include "zb_errors.h"

namespace zb {

namespace {

constexpr int kBinCount = 3600;
constexpr double kBinWidth = 360.0;        // arcseconds of J2000 RA per bin
constexpr double kFullCircle = 1296000.0;  // arcseconds
constexpr double kHalfCircle = 648000.0;
constexpr double kPole = 324000.0;
// Within about 0.2 arcseconds of a pole RA means nothing: no RA motion is removed and the
// window spans every RA.
constexpr double kMinCos = 1e-6;
// A row whose window covers more bins than this goes to the list every search looks at.
constexpr double kMaxFiledBins = 16.0;
// Rounding margin when filing rows into bins, so that filing never misses what the test finds.
constexpr double kFilingMargin = 1.0;

constexpr std::size_t kPublishedMinFields = 59;
constexpr std::size_t kReducedMinFields = 13;
// Kept texts are indexed with 16-bit lengths; TGAS lines are under a kilobyte.
constexpr std::size_t kMaxLineLength = 65535;
constexpr std::size_t kWriteChunk = 1u << 20;

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The first fields of a CSV line and the number of all its fields.
constexpr std::size_t kMaxKeptFields = 16;
struct LineFields {
    std::string_view item[kMaxKeptFields];
    std::size_t count = 0;
    void Add(std::string_view text) {
        if (count < kMaxKeptFields) item[count] = text;
        ++count;
    }
};

// Splits on ","; items are trimmed. An item that starts with a double quote runs to its
// closing quote and may hold commas (a doubled quote stands for one; the view then holds both,
// which no kept field accepts). False for an unterminated quote or text after a closing quote.
bool SplitFields(std::string_view line, LineFields& fields) {
    fields.count = 0;
    const bool quoted = !line.empty() && std::memchr(line.data(), '"', line.size()) != nullptr;
    const char* const end = line.data() + line.size();
    FieldSplitter split(line, ',');
    std::string_view field;
    if (!quoted) {
        while (fields.count < kMaxKeptFields && split.Next(field)) fields.Add(TrimView(field));
        if (!split.Done()) {
            // The fields after the kept ones are only counted: one more than their commas.
            std::size_t commas = 0;
            for (const char* c = line.data() + split.Position(); c < end; ++c) commas += *c == ',' ? 1u : 0u;
            fields.count += commas + 1;
        }
        return true;
    }
    while (split.Next(field)) {
        const std::string_view item = TrimView(field);
        if (!quoted || item.empty() || item.front() != '"') {
            fields.Add(item);
            continue;
        }
        const char* const open = item.data();
        const char* c = open + 1;
        for (;;) {
            if (c >= end) return false;
            if (*c == '"') {
                if (c + 1 < end && c[1] == '"') {
                    c += 2;
                    continue;
                }
                break;
            }
            ++c;
        }
        fields.Add(TrimView(std::string_view(open + 1, static_cast<std::size_t>(c - open - 1))));
        ++c;
        while (c < end && IsBlankByte(*c)) ++c;
        if (c == end) {
            split.Finish();
        } else if (*c != ',') {
            return false;
        } else {
            split.StartFieldAt(static_cast<std::size_t>(c - line.data()) + 1);
        }
    }
    return true;
}

// ra, ra_error, dec, dec_error, parallax, parallax_error, pmra, pmra_error, pmdec, pmdec_error
struct RowNumbers {
    double v[10];
};

// Ten consecutive numeric fields from first; ra in 0 .. < 360, dec in -90 .. 90, no error
// below 0 (an error is a spread; a negative one would shrink the search window below nothing).
bool ReadNumbers(const LineFields& fields, std::size_t first, RowNumbers& n) {
    for (std::size_t i = 0; i < 10; ++i) {
        if (!ReadRealField(fields.item[first + i], n.v[i])) return false;
    }
    const double ra = n.v[0];
    const double dec = n.v[2];
    for (std::size_t error = 1; error < 10; error += 2) {
        if (n.v[error] < 0.0) return false;
    }
    return ra >= 0.0 && ra < 360.0 && dec >= -90.0 && dec <= 90.0;
}

// Identifiers go back out unquoted, one row a line: no comma, quote or control character.
bool UsableID(std::string_view id) {
    for (const char c : id) {
        if (c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

double EclipticLatitude(double ra, double dec) {
    const std::optional<LonLat> ecliptic = ConvertCoordinates(ra, dec, J2000ToEclipticMatrix());
    ZB_ASSERT(ecliptic.has_value());
    return ecliptic->latitude;
}

double ParallaxCorrection(const TGASAlterParams& params, double ra, double dec) {
    ZB_ASSERT(params.correctionMode <= 4);
    switch (params.correctionMode) {
        case 1:
            return params.parallaxOffset;
        case 2:
            return EclipticLatitude(ra, dec) >= 0.0 ? 0.13 : 0.053;
        case 3:
            return 0.003 * EclipticLatitude(ra, dec) + 0.22;
        case 4:
            return EclipticLatitude(ra, dec) >= 0.0 ? 0.17 : 0.32;
        default:
            return 0.0;
    }
}

// Shortest text that reads back as the same double, in fixed notation with at least six
// decimals.
void AppendParallax(std::string& out, double value) {
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    out.append(text);
    const std::size_t dot = text.find('.');
    std::size_t decimals = 0;
    if (dot == std::string_view::npos) {
        out.push_back('.');
    } else {
        decimals = text.size() - dot - 1;
    }
    if (decimals < 6) out.append(6 - decimals, '0');
}

void AppendReducedLine(std::string& out, const TGASData& row) {
    out += row.KeptText1();
    AppendParallax(out, row.GetParallax());
    out += row.KeptText2();
    out += row.IsUsed() ? ",True" : ",False";
}

std::string PadLeft(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Sign, whole units, " ", minutes, " ", seconds with 4 decimals in 7 characters; units are
// hours or degrees of a value given in seconds. Rounded first, so 59.99999 carries.
std::string SexagesimalText(double value, long long wrapUnits) {
    const char sign = value < 0.0 ? '-' : '+';
    long long units = std::llround(std::fabs(value) * 10000.0);
    if (wrapUnits > 0 && units >= wrapUnits) units -= wrapUnits;
    const long long whole = units / 36000000;
    const long long minutes = (units / 600000) % 60;
    const long long secUnits = units % 600000;
    std::string seconds = FormatInt(secUnits / 10000);
    seconds.push_back('.');
    const std::string frac = FormatInt(secUnits % 10000);
    seconds.append(4 - frac.size(), '0');
    seconds += frac;
    std::string out(1, sign);
    out += FormatInt(whole);
    out.push_back(' ');
    out += FormatInt(minutes);
    out.push_back(' ');
    out += PadLeft(std::move(seconds), 7);
    return out;
}

// Buffered writer of CR LF lines through a temporary file that takes the target's place on
// Close. Throws FileWriteError.
class LineWriter {
public:
    explicit LineWriter(const std::string& fileName) : file_(fileName) { buffer_.reserve(kWriteChunk + 4096); }

    std::string& Buffer() { return buffer_; }
    void EndLine() {
        buffer_ += "\r\n";
        if (buffer_.size() >= kWriteChunk) Flush();
    }
    void Close() {
        Flush();
        file_.Commit();
    }

private:
    void Flush() {
        file_.Write(buffer_);
        buffer_.clear();
    }

    FileReplacement file_;
    std::string buffer_;
};

}  // namespace

// ---- TGASAlterParams ----

bool TGASAlterParams::SetFromText(std::string_view distance, std::string_view error, std::string_view offset) {
    if (!ParseRealPair(distance, error, maxDistance, maxParallaxError)) return false;
    return ParseReal(offset, parallaxOffset);
}

// ---- Rows ----

bool TGASData::Fill(std::string_view hip, std::string_view tycho, const std::string_view* texts,
                    const double* values, double parallax, std::string& text) {
    text.clear();
    std::size_t size = hip.size() + tycho.size() + 11;
    for (int i = 0; i < 10; ++i) size += texts[i].size();
    if (size > kMaxLineLength) return false;
    text.reserve(size);
    text.append(hip).push_back(',');
    text.append(tycho).push_back(',');
    for (int i = 0; i < 4; ++i) text.append(texts[i]).push_back(',');
    const std::size_t kept1 = text.size();
    for (int i = 5; i < 10; ++i) text.append(",").append(texts[i]);

    const double ra = values[0];
    const double dec = values[2];
    const double pmra = values[6];
    const double pmdec = values[8];
    // pmra and its error include cos(dec): RA offsets are divided by it.
    const double cosDec = CosDeg(dec);
    double j2000RA = 3600.0 * ra;
    if (cosDec > kMinCos) j2000RA -= 0.015 * pmra / cosDec;
    double j2000Dec = 3600.0 * dec - 0.015 * pmdec;
    // Moved past a pole: the position continues on the other side.
    if (j2000Dec > kPole) {
        j2000Dec = 2.0 * kPole - j2000Dec;
        j2000RA += kHalfCircle;
    } else if (j2000Dec < -kPole) {
        j2000Dec = -2.0 * kPole - j2000Dec;
        j2000RA += kHalfCircle;
    }
    if (!(j2000Dec >= -kPole && j2000Dec <= kPole) || !std::isfinite(j2000RA)) return false;
    j2000RA = std::fmod(j2000RA, kFullCircle);
    if (j2000RA < 0.0) j2000RA += kFullCircle;
    if (j2000RA >= kFullCircle) j2000RA -= kFullCircle;

    double raHalfWidth = 0.03 * values[7] + 0.002 * values[1];
    raHalfWidth = cosDec > kMinCos ? raHalfWidth / cosDec : kHalfCircle;
    if (raHalfWidth > kHalfCircle) raHalfWidth = kHalfCircle;
    const double decHalfWidth = 0.03 * values[9] + 0.002 * values[3];
    if (!std::isfinite(raHalfWidth) || !std::isfinite(decHalfWidth)) return false;

    kept1Length_ = static_cast<std::uint16_t>(kept1);
    hipLength_ = static_cast<std::uint16_t>(hip.size());
    tychoLength_ = static_cast<std::uint16_t>(tycho.size());
    ra_ = ra;
    raError_ = values[1];
    dec_ = dec;
    decError_ = values[3];
    parallax_ = parallax;
    parallaxError_ = values[5];
    pmra_ = pmra;
    pmraError_ = values[7];
    pmdec_ = pmdec;
    pmdecError_ = values[9];
    j2000RA_ = j2000RA;
    j2000Dec_ = j2000Dec;
    raHalfWidth_ = raHalfWidth;
    decHalfWidth_ = decHalfWidth;
    parsed_ = true;
    used_ = false;
    return true;
}

bool TGASData::ReadRow(std::string_view line, const TGASAlterParams* params, TGASData& row, std::string& text) {
    line = TrimView(line);
    if (line.size() > kMaxLineLength) return false;
    LineFields f;
    const std::size_t minFields = params != nullptr ? kPublishedMinFields : kReducedMinFields;
    if (!SplitFields(line, f) || f.count < minFields) return false;
    const std::size_t first = params != nullptr ? 6 : 2;
    RowNumbers n{};
    if (!ReadNumbers(f, first, n)) return false;
    if (!UsableID(f.item[0]) || !UsableID(f.item[1])) return false;
    double parallax = n.v[4];
    if (params != nullptr) {
        if (n.v[5] > params->maxParallaxError) return false;
        parallax += ParallaxCorrection(*params, n.v[0], n.v[2]);
        if (!(parallax > 0.0)) return false;
        if (!(kLightYearsPerMas / parallax <= params->maxDistance)) return false;
    } else {
        // Stored rows were selected and corrected when written: only a usable parallax is needed.
        if (!(parallax > 0.0) || !std::isfinite(kLightYearsPerMas / parallax)) return false;
    }
    // A row whose parallax the list cannot show is no row it can use.
    if (!ParallaxFitsList(parallax)) return false;
    if (!row.Fill(f.item[0], f.item[1], &f.item[first], n.v, parallax, text)) return false;
    if (params == nullptr) row.used_ = f.item[12] == "True";
    return true;
}

bool ParseTGASRow(std::string_view line, const TGASAlterParams& params, TGASData& out) {
    TGASData row;
    std::string text;
    if (!TGASData::ReadRow(line, &params, row, text)) return false;
    row.text_.Own(text);
    out = std::move(row);
    return true;
}

bool ParseReducedTGASRow(std::string_view line, TGASData& out) {
    TGASData row;
    std::string text;
    if (!TGASData::ReadRow(line, nullptr, row, text)) return false;
    row.text_.Own(text);
    out = std::move(row);
    return true;
}

void TGASData::Text::Own(std::string_view text) {
    std::unique_ptr<char[]> copy;
    if (!text.empty()) {
        copy.reset(new char[text.size()]);
        std::memcpy(copy.get(), text.data(), text.size());
    }
    owned_ = std::move(copy);
    data_ = owned_.get();
    size_ = static_cast<std::uint16_t>(text.size());
}

void TGASData::Text::Refer(const char* data, std::uint16_t size) {
    owned_.reset();
    data_ = data;
    size_ = size;
}

void TGASData::Text::Take(Text& other) {
    if (other.owned_ || other.size_ == 0) {
        owned_ = std::move(other.owned_);
        data_ = owned_.get();
        size_ = other.size_;
    } else {
        Own(other.View());
    }
    other.data_ = nullptr;
    other.size_ = 0;
}

void TGASData::GetRAHMS(int& hours, int& minutes, double& seconds) const {
    const double s = 240.0 * ra_;
    const double whole = std::trunc(s);
    const int ts = static_cast<int>(whole);
    hours = ts / 3600;
    minutes = (ts / 60) % 60;
    seconds = (ts % 60) + (s - whole);
}

std::optional<TGASAstrometry> TGASData::Astrometry() const {
    if (!parsed_) return std::nullopt;
    TGASAstrometry a;
    GetRAHMS(a.raHours, a.raMinutes, a.raSeconds);
    a.dec = dec_;
    a.parallax = parallax_;
    a.parallaxError = parallaxError_;
    GetProperMotion(a.properMotion, a.pmAngle);
    return a;
}

void TGASData::GetProperMotion(double& total, double& angle) const {
    total = Hypot(pmra_, pmdec_);
    if (pmra_ == 0.0) {
        angle = pmdec_ >= 0.0 ? 0.0 : 180.0;
        return;
    }
    const double d = ArcTanDeg(pmdec_ / pmra_);
    angle = pmra_ >= 0.0 ? 90.0 - d : 270.0 - d;
}

std::string TGASData::Describe() const {
    if (!parsed_) return std::string();
    std::string out;
    if (!HipView().empty()) {
        out = "HIP ";
        out += HipView();
    } else {
        out = "Tyc ";
        out += Tycho2View();
    }
    out += " (";
    out += PadLeft(FormatReal(Distance(), 2), 6);
    out += "LY) ; RA: ";
    out += SexagesimalText(j2000RA_ / 15.0, 86400LL * 10000);
    out += " , Dec: ";
    out += SexagesimalText(j2000Dec_, 0);
    out += " Pllx: ";
    out += PadLeft(FormatReal(parallax_, 6), 8);
    out += ' ';
    out += PadLeft(FormatReal(parallaxError_, 6), 8);
    return out;
}

bool TGASData::MatchesStarNames(const StarNames* names) const {
    if (names == nullptr) return false;
    std::string part;
    if (!HipView().empty()) return names->GetIDPart("Hip", part) && part == HipView();
    if (!Tycho2View().empty()) return names->GetIDPart("Tyc", part) && part == Tycho2View();
    return false;
}

bool TGASData::InJ2000Window(double ra, double dec, double tolerance) const {
    if (!(dec >= j2000Dec_ - decHalfWidth_ - tolerance && dec <= j2000Dec_ + decHalfWidth_ + tolerance)) return false;
    const double cosDec = CosDeg(dec / 3600.0);
    if (cosDec <= kMinCos) return true;
    const double reach = raHalfWidth_ + tolerance / cosDec;
    if (reach >= kHalfCircle) return true;
    const double diff = std::remainder(ra - j2000RA_, kFullCircle);
    return diff >= -reach && diff < reach;
}

std::string TGASData::ReducedLine() const {
    std::string line;
    line.reserve(text_.View().size() + 32);
    AppendReducedLine(line, *this);
    return line;
}

// ---- Collection ----

TGASCollection::TGASCollection() { bins_.start.assign(kBinCount + 1, 0); }

void TGASCollection::Clear() {
    near_.reset();
    cursor_ = 0;
    hipMap_ = IDMap();
    tychoMap_ = IDMap();
    bins_ = Bins();
    bins_.start.assign(kBinCount + 1, 0);
    pendingBins_.clear();
    rowChunks_.clear();
    chunkFirst_.clear();
    rowCount_ = 0;
    textChunks_.clear();
    textFree_ = nullptr;
    textLeft_ = 0;
}

TGASData& TGASCollection::Row(std::uint32_t index) {
    return const_cast<TGASData&>(static_cast<const TGASCollection*>(this)->Row(index));
}

const TGASData& TGASCollection::Row(std::uint32_t index) const {
    // No chunk holds more than kChunkRows rows, so the row's chunk is not before this one.
    const auto from = chunkFirst_.begin() + static_cast<std::ptrdiff_t>(index / kChunkRows);
    const auto k = static_cast<std::size_t>(std::upper_bound(from, chunkFirst_.end(), index) - chunkFirst_.begin()) - 1;
    return rowChunks_[k][index - chunkFirst_[k]];
}

TGASData& TGASCollection::At(int index) {
    ZB_ASSERT(index >= 0 && static_cast<std::size_t>(index) < rowCount_);
    return Row(static_cast<std::uint32_t>(index));
}

const TGASData& TGASCollection::At(int index) const {
    ZB_ASSERT(index >= 0 && static_cast<std::size_t>(index) < rowCount_);
    return Row(static_cast<std::uint32_t>(index));
}

namespace {

// Decimal digits without a leading zero ("0" itself allowed), at most six of them.
bool UsualNumber(std::string_view text, std::uint64_t& value) {
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0')) return false;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = 10 * v + static_cast<std::uint64_t>(c - '0');
    }
    value = v;
    return true;
}

// The bins a row's window reaches for the search tolerance (with a margin), as first bin << 5
// | number of bins; 0 for a window wider than a few bins (near the poles), which goes to the
// list every search reads.
std::uint32_t FilingOf(const TGASData& r) {
    const double t = kTGASMatchTolerance + kFilingMargin;
    const double decLo = r.J2000Dec() - r.J2000DecHalfWidth() - t;
    const double decHi = r.J2000Dec() + r.J2000DecHalfWidth() + t;
    const double farDec = std::max(std::fabs(decLo), std::fabs(decHi));
    if (!(farDec < kPole)) return 0;
    const double cosFar = CosDeg(farDec / 3600.0);
    if (!(cosFar > kMinCos)) return 0;
    const double reach = r.J2000RAHalfWidth() + t / cosFar;
    const double first = std::floor((r.J2000RA() - reach) / kBinWidth);
    const double last = std::floor((r.J2000RA() + reach) / kBinWidth);
    if (!(last - first < kMaxFiledBins)) return 0;
    int b = static_cast<int>(first) % kBinCount;
    if (b < 0) b += kBinCount;
    const auto bins = static_cast<std::uint32_t>(last - first) + 1u;
    return static_cast<std::uint32_t>(b) << 5 | bins;
}

// Rows are unique, so ordering by id and then row is the stable order by id. An object, not
// a function, so that the sorts inline it whatever else the file holds.
struct ByIDThenRow {
    template <typename Key>
    bool operator()(const Key& a, const Key& b) const {
        return a.id < b.id || (a.id == b.id && a.row < b.row);
    }
};

// Keys of one run, rows counted from base.
template <typename Key>
struct Run {
    Key* begin;
    Key* end;
    std::uint32_t base;
};

// Merges the keys of the runs (each sorted by id and row) into one sorted by id and row,
// keeping the first row of each id, and writes them from out; the number written. The runs'
// rows are all different once their bases are added.
template <typename Key>
std::size_t MergeDistinct(std::vector<Run<Key>> runs, Key* out) {
    // The heads of the runs in a heap, smallest (id, row) on top.
    const auto later = [](const Run<Key>& a, const Run<Key>& b) {
        return b.begin->id < a.begin->id || (b.begin->id == a.begin->id && b.begin->row + b.base < a.begin->row + a.base);
    };
    std::erase_if(runs, [](const Run<Key>& r) { return r.begin == r.end; });
    std::make_heap(runs.begin(), runs.end(), later);
    Key* at = out;
    while (!runs.empty()) {
        std::pop_heap(runs.begin(), runs.end(), later);
        Run<Key>& head = runs.back();
        if (at == out || at[-1].id != head.begin->id) *at++ = Key{head.begin->id, head.begin->row + head.base};
        if (++head.begin == head.end) {
            runs.pop_back();
        } else {
            std::push_heap(runs.begin(), runs.end(), later);
        }
    }
    return static_cast<std::size_t>(at - out);
}

// Merges the runs into the map (itself a run of the earliest rows), keeping the first row of
// each id, on up to `threads` threads: each merges the keys of one range of ids. The runs are
// emptied.
template <typename Vector>
void MergeRuns(Vector& map, std::vector<std::pair<Vector*, std::uint32_t>> runs, unsigned threads) {
    using Key = typename Vector::value_type;
    std::erase_if(runs, [](const auto& r) { return r.first->empty(); });
    if (runs.empty()) return;
    if (map.empty() && runs.size() == 1) {
        // The common first load: only repeats to drop, in place.
        Vector& run = *runs.front().first;
        const std::uint32_t base = runs.front().second;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (kept == 0 || run[kept - 1].id != run[i].id) run[kept++] = Key{run[i].id, run[i].row + base};
        }
        run.resize(kept);
        map.swap(run);
        return;
    }
    std::vector<Run<Key>> all;
    all.push_back({map.data(), map.data() + map.size(), 0});
    std::size_t total = map.size();
    for (const auto& r : runs) {
        all.push_back({r.first->data(), r.first->data() + r.first->size(), r.second});
        total += r.first->size();
    }
    const Run<Key>* largest = &all.front();
    for (const Run<Key>& r : all) {
        if (r.end - r.begin > largest->end - largest->begin) largest = &r;
    }
    // Ranges of ids split at evenly spaced ids of the largest run.
    const std::size_t parts = total >= (std::size_t{1} << 16) ? std::max(threads, 1u) : 1u;
    std::vector<std::vector<Run<Key>>> part(parts);
    std::vector<std::size_t> offset(parts + 1, 0);
    std::vector<Key*> from(all.size());
    for (std::size_t r = 0; r < all.size(); ++r) from[r] = all[r].begin;
    for (std::size_t p = 0; p < parts; ++p) {
        for (std::size_t r = 0; r < all.size(); ++r) {
            Key* to = all[r].end;
            if (p + 1 < parts) {
                const auto split = largest->begin[(largest->end - largest->begin) * static_cast<std::ptrdiff_t>(p + 1) /
                                                  static_cast<std::ptrdiff_t>(parts)].id;
                to = std::lower_bound(from[r], all[r].end, split, [](const Key& k, const auto& id) { return k.id < id; });
            }
            part[p].push_back({from[r], to, all[r].base});
            offset[p + 1] += static_cast<std::size_t>(to - from[r]);
            from[r] = to;
        }
        offset[p + 1] += offset[p];
    }
    Vector merged(total);
    std::vector<std::size_t> written(parts, 0);
    RunParts(parts, [&](std::size_t p) { written[p] = MergeDistinct(std::move(part[p]), merged.data() + offset[p]); });
    std::size_t kept = written[0];
    for (std::size_t p = 1; p < parts; ++p) {
        if (kept != offset[p]) std::memmove(merged.data() + kept, merged.data() + offset[p], written[p] * sizeof(Key));
        kept += written[p];
    }
    merged.resize(kept);
    map.swap(merged);
    for (auto& r : runs) Vector().swap(*r.first);
}

template <typename Vector, typename ID>
const typename Vector::value_type* FindKey(const Vector& map, ID id) {
    using Key = typename Vector::value_type;
    const auto it = std::lower_bound(map.begin(), map.end(), id, [](const Key& k, ID v) { return k.id < v; });
    return it != map.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

void TGASCollection::Batch::Add(TGASData& row, std::string_view text) {
    static_assert(kMaxLineLength <= kTextChunk);
    const auto index = static_cast<std::uint32_t>(count);
    if (text.size() > textLeft) {
        textBlocks.emplace_back(static_cast<char*>(AllocateLargeBlock(kTextChunk)));
        textFree = textBlocks.back().get();
        textLeft = kTextChunk;
    }
    char* const at = textFree;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    textFree += text.size();
    textLeft -= text.size();
    textBytes += text.size();
    if (count % kChunkRows == 0) {
        chunks.emplace_back();
        chunks.back().reserve(kChunkRows);
    }
    // The row gets its texts once in place, so that moving it copies nothing.
    TGASData& r = chunks.back().emplace_back(std::move(row));
    ++count;
    r.text_.Refer(at, static_cast<std::uint16_t>(text.size()));
    filing.push_back(FilingOf(r));
    const std::string_view ids[2] = {r.HipView(), r.Tycho2View()};
    for (int kind = 0; kind < 2; ++kind) {
        if (ids[kind].empty()) continue;
        std::uint64_t number = 0;
        if (NumberOf(static_cast<IDKind>(kind), ids[kind], number)) {
            keys[kind].numbers.push_back({number, index});
        } else {
            keys[kind].texts.push_back({ids[kind], index});
        }
    }
}

void TGASCollection::ReadFile(const std::string& fileName, const ReadRule& rule, Batch& batch) {
    try {
        LineReader reader(fileName, kMaxLineLength);
        // Looked at before every read from the file: a stop is seen within a read's bytes,
        // also inside a line without end, and costs nothing per line.
        reader.StopWhen(rule.stop);
        // Room for about as many rows as a published file of this size holds, so that the
        // per-row tables seldom grow (growing copies them into fresh memory).
        std::error_code sizeError;
        const std::uintmax_t size = std::filesystem::file_size(fileName, sizeError);
        if (!sizeError) {
            const auto rows = static_cast<std::size_t>(std::min<std::uintmax_t>(size / 512, std::uintmax_t{1} << 22));
            batch.filing.reserve(rows);
            batch.keys[static_cast<int>(IDKind::tycho)].numbers.reserve(rows);
        }
        // Identifiers of the rows added from this file (views of their stored texts).
        std::unordered_set<std::string_view> seen[2];
        std::string_view line;
        bool header = true;
        TGASData row;
        std::string text;
        while (reader.Next(line)) {
            if (header) {
                header = false;
                continue;
            }
            if (!TGASData::ReadRow(line, rule.params, row, text)) continue;
            // The row's identifiers are the start of its kept text.
            const std::string_view ids[2] = {std::string_view(text).substr(0, row.hipLength_),
                                             std::string_view(text).substr(row.hipLength_ + 1u, row.tychoLength_)};
            if (rule.known != nullptr &&
                ((!ids[0].empty() && rule.known->HasKey(IDKind::hip, ids[0])) ||
                 (!ids[1].empty() && rule.known->HasKey(IDKind::tycho, ids[1])))) {
                ++batch.known;
                continue;
            }
            if (rule.skipRepeats &&
                ((!ids[0].empty() && seen[0].count(ids[0]) != 0) || (!ids[1].empty() && seen[1].count(ids[1]) != 0))) {
                continue;
            }
            batch.Add(row, text);
            if (rule.skipRepeats) {
                const TGASData& added = batch.chunks.back().back();
                if (!ids[0].empty()) seen[0].insert(added.HipView());
                if (!ids[1].empty()) seen[1].insert(added.Tycho2View());
            }
        }
    } catch (...) {
        batch.error = std::current_exception();
    }
    // A stopped load merges nothing: its rows need no filing.
    if (rule.stop != nullptr && rule.stop->load(std::memory_order_relaxed)) return;
    // Filed and sorted here, on the reading thread, so that the collection's thread only merges.
    Bins& bins = batch.bins;
    bins.start.assign(kBinCount + 1, 0);
    for (const std::uint32_t code : batch.filing) {
        std::uint32_t b = code >> 5;
        for (std::uint32_t n = code & 31u; n > 0; --n) {
            ++bins.start[b + 1];
            if (++b == static_cast<std::uint32_t>(kBinCount)) b = 0;
        }
    }
    for (std::size_t b = 0; b < kBinCount; ++b) bins.start[b + 1] += bins.start[b];
    bins.rows.resize(bins.start[kBinCount]);
    Table<std::uint32_t> next(bins.start.begin(), bins.start.end() - 1);
    for (std::size_t i = 0; i < batch.filing.size(); ++i) {
        const std::uint32_t code = batch.filing[i];
        const auto row = static_cast<std::uint32_t>(i);
        if (code == 0) {
            bins.wide.push_back(row);
            continue;
        }
        std::uint32_t b = code >> 5;
        for (std::uint32_t n = code & 31u; n > 0; --n) {
            bins.rows[next[b]++] = row;
            if (++b == static_cast<std::uint32_t>(kBinCount)) b = 0;
        }
    }
    Table<std::uint32_t>().swap(batch.filing);
    for (Keys& k : batch.keys) {
        std::sort(k.numbers.begin(), k.numbers.end(), ByIDThenRow{});
        std::sort(k.texts.begin(), k.texts.end(), ByIDThenRow{});
    }
}

void TGASCollection::Append(Batch& batch) {
    ZB_ASSERT(rowCount_ + batch.count < static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
    const auto base = static_cast<std::uint32_t>(rowCount_);
    // A batch that fits the free space left is copied there, so that many small files do not
    // each hold blocks of their own; otherwise its blocks are taken over as they stand (no
    // copy, no fresh memory touched).
    const bool copyTexts = batch.textBytes <= textLeft_;
    if (copyTexts) {
        for (RowChunk& chunk : batch.chunks) {
            for (TGASData& row : chunk) {
                const std::string_view text = row.text_.View();
                if (!text.empty()) std::memcpy(textFree_, text.data(), text.size());
                row.text_.Refer(textFree_, static_cast<std::uint16_t>(text.size()));
                textFree_ += text.size();
                textLeft_ -= text.size();
            }
        }
    } else if (!batch.textBlocks.empty()) {
        for (TextBlock& block : batch.textBlocks) textChunks_.push_back(std::move(block));
        textFree_ = batch.textFree;
        textLeft_ = batch.textLeft;
    }
    if (!rowChunks_.empty() && rowChunks_.back().size() + batch.count <= kChunkRows) {
        RowChunk& last = rowChunks_.back();
        for (RowChunk& chunk : batch.chunks) {
            for (TGASData& row : chunk) {
                const std::string_view text = row.text_.View();
                row.text_.Refer(nullptr, 0);
                last.emplace_back(std::move(row)).text_.Refer(text.data(), static_cast<std::uint16_t>(text.size()));
            }
        }
    } else {
        std::size_t first = rowCount_;
        for (RowChunk& chunk : batch.chunks) {
            chunkFirst_.push_back(static_cast<std::uint32_t>(first));
            first += chunk.size();
            rowChunks_.push_back(std::move(chunk));
        }
    }
    rowCount_ += batch.count;
    batch.bins.base = base;
    pendingBins_.push_back(std::move(batch.bins));
    IDMap* maps[2] = {&hipMap_, &tychoMap_};
    for (int kind = 0; kind < 2; ++kind) {
        Keys& keys = batch.keys[kind];
        keys.base = base;
        if (copyTexts) {
            // The texts moved; the keys view the rows' own.
            for (TextKey& k : keys.texts) {
                const TGASData& row = Row(base + k.row);
                k.id = kind == 0 ? row.HipView() : row.Tycho2View();
            }
        }
        maps[kind]->pending.push_back(std::move(keys));
    }
    batch = Batch();
}

bool TGASCollection::NumberOf(IDKind kind, std::string_view id, std::uint64_t& number) {
    if (kind == IDKind::hip) return UsualNumber(id, number);
    // Tycho-2: three numbers joined by "-", 20 bits each.
    std::uint64_t code = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t dash = part < 2 ? id.find('-') : id.size();
        if (dash == std::string_view::npos) return false;
        std::uint64_t value = 0;
        if (!UsualNumber(id.substr(0, dash), value)) return false;
        code = (code << 20) | value;
        id.remove_prefix(part < 2 ? dash + 1 : dash);
    }
    number = code;
    return true;
}

void TGASCollection::FinishLoad(unsigned threads) {
    if (!pendingBins_.empty()) {
        // Each bin holds its old rows, then each batch's in load order. The bins are split
        // into ranges of about equal size, filled on separate threads.
        Bins all;
        all.start.resize(kBinCount + 1);
        std::uint32_t total = 0;
        for (std::size_t b = 0; b < kBinCount; ++b) {
            all.start[b] = total;
            total += bins_.start[b + 1] - bins_.start[b];
            for (const Bins& batch : pendingBins_) total += batch.start[b + 1] - batch.start[b];
        }
        all.start[kBinCount] = total;
        all.rows.resize(total);
        const auto fill = [this, &all](std::size_t first, std::size_t last) {
            std::uint32_t* at = all.rows.data() + all.start[first];
            for (std::size_t b = first; b < last; ++b) {
                at = std::copy(bins_.rows.data() + bins_.start[b], bins_.rows.data() + bins_.start[b + 1], at);
                for (const Bins& batch : pendingBins_) {
                    for (std::uint32_t i = batch.start[b]; i < batch.start[b + 1]; ++i) *at++ = batch.base + batch.rows[i];
                }
            }
        };
        const std::size_t parts = total >= (1u << 16) ? std::max(threads, 1u) : 1u;
        std::vector<std::size_t> cut{0};
        for (std::size_t p = 1; p < parts; ++p) {
            const std::uint32_t target = static_cast<std::uint32_t>(std::uint64_t{total} * p / parts);
            cut.push_back(static_cast<std::size_t>(
                std::lower_bound(all.start.begin() + static_cast<std::ptrdiff_t>(cut.back()), all.start.end() - 1, target) -
                all.start.begin()));
        }
        cut.push_back(kBinCount);
        RunParts(parts, [&](std::size_t p) { fill(cut[p], cut[p + 1]); });
        all.wide = std::move(bins_.wide);
        for (const Bins& batch : pendingBins_) {
            for (const std::uint32_t row : batch.wide) all.wide.push_back(batch.base + row);
        }
        bins_ = std::move(all);
        pendingBins_.clear();
    }
    for (IDMap* map : {&hipMap_, &tychoMap_}) {
        std::vector<std::pair<Table<NumberKey>*, std::uint32_t>> numbers;
        std::vector<std::pair<Table<TextKey>*, std::uint32_t>> texts;
        for (Keys& k : map->pending) {
            numbers.emplace_back(&k.numbers, k.base);
            texts.emplace_back(&k.texts, k.base);
        }
        MergeRuns(map->keys.numbers, std::move(numbers), threads);
        MergeRuns(map->keys.texts, std::move(texts), threads);
        std::vector<Keys>().swap(map->pending);
    }
}

bool TGASCollection::HasKey(IDKind kind, std::string_view id) const {
    const IDMap& map = kind == IDKind::hip ? hipMap_ : tychoMap_;
    std::uint64_t number = 0;
    if (NumberOf(kind, id, number)) return FindKey(map.keys.numbers, number) != nullptr;
    return FindKey(map.keys.texts, id) != nullptr;
}

TGASData* TGASCollection::Lookup(IDKind kind, std::string_view id) {
    const IDMap& map = kind == IDKind::hip ? hipMap_ : tychoMap_;
    std::uint64_t number = 0;
    std::uint32_t row = 0;
    if (NumberOf(kind, id, number)) {
        const NumberKey* key = FindKey(map.keys.numbers, number);
        if (key == nullptr) return nullptr;
        row = key->row;
    } else {
        const TextKey* key = FindKey(map.keys.texts, id);
        if (key == nullptr) return nullptr;
        row = key->row;
    }
    return &Row(row);
}

void TGASCollection::LoadFile(const std::string& fileName, const ReadRule& rule) {
    Batch batch;
    ReadFile(fileName, rule, batch);
    const std::exception_ptr error = batch.error;
    Append(batch);
    FinishLoad();
    if (error) std::rethrow_exception(error);
}

void TGASCollection::LoadTGASFile(const std::string& fileName, const TGASAlterParams& params) {
    ZB_ASSERT(params.correctionMode <= 4);
    ReadRule rule;
    rule.params = &params;
    LoadFile(fileName, rule);
}

void TGASCollection::LoadReducedCSV(const std::string& fileName) {
    ReadRule rule;
    rule.known = this;
    rule.skipRepeats = true;
    LoadFile(fileName, rule);
}

void TGASCollection::WriteReduced(const std::string& fileName, const std::vector<std::uint32_t>* subset) const {
    LineWriter out(fileName);
    out.Buffer() += kReducedTGASHeader;
    out.EndLine();
    const auto writeRow = [&out](const TGASData& row) {
        AppendReducedLine(out.Buffer(), row);
        out.EndLine();
    };
    if (subset != nullptr) {
        for (const std::uint32_t i : *subset) writeRow(Row(i));
    } else {
        for (std::size_t i = 0; i < rowCount_; ++i) writeRow(Row(static_cast<std::uint32_t>(i)));
    }
    out.Close();
}

bool TGASCollection::SaveReducedCSV(const std::string& fileName) const {
    if (fileName.empty() || rowCount_ == 0) return false;
    WriteReduced(fileName, nullptr);
    return true;
}

std::vector<TGASData*> TGASCollection::FindByPosition(double ra, double dec) {
    std::vector<TGASData*> found;
    if (!(ra >= 0.0 && ra < kFullCircle && dec >= -kPole && dec <= kPole)) return found;
    const int b = std::min(static_cast<int>(ra / kBinWidth), kBinCount - 1);
    const std::uint32_t* const bin = bins_.rows.data() + bins_.start[static_cast<std::size_t>(b)];
    const std::size_t binSize = bins_.start[static_cast<std::size_t>(b) + 1] - bins_.start[static_cast<std::size_t>(b)];
    const std::vector<std::uint32_t>& wide = bins_.wide;
    // Both lists are in load order; merge them to keep it.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < binSize || j < wide.size()) {
        std::uint32_t next;
        if (j >= wide.size() || (i < binSize && bin[i] < wide[j])) {
            next = bin[i++];
        } else {
            next = wide[j++];
        }
        TGASData& row = Row(next);
        if (row.InJ2000Window(ra, dec, kTGASMatchTolerance)) found.push_back(&row);
    }
    return found;
}

std::vector<TGASData*> TGASCollection::FindByIDs(const StringList& ids) {
    std::vector<TGASData*> found;
    if (ids.empty()) return found;
    for (const std::string& id : ids) {
        if (id.rfind("Hip", 0) != 0 && id.rfind("Tyc", 0) != 0) return found;
    }
    for (const std::string& id : ids) {
        const std::size_t space = id.find(' ');
        ZB_ASSERT(space != std::string::npos);
        const std::string_view word = std::string_view(id).substr(0, space);
        const std::string_view number = std::string_view(id).substr(space + 1);
        TGASData* row = Lookup(word == "Hip" ? IDKind::hip : IDKind::tycho, number);
        if (row != nullptr) found.push_back(row);
    }
    return found;
}

std::vector<TGASData*> TGASCollection::FindByIDs(const std::optional<StringList>& ids) {
    if (!ids) return {};
    return FindByIDs(*ids);
}

bool TGASCollection::SetUsedByID(std::string_view id, bool flag) {
    const std::size_t space = id.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view word = id.substr(0, space);
    const std::string_view number = id.substr(space + 1);
    TGASData* row = nullptr;
    if (word == "Hip") {
        row = Lookup(IDKind::hip, number);
    } else if (word == "Tyc") {
        row = Lookup(IDKind::tycho, number);
    }
    if (row == nullptr) return false;
    row->SetUsed(flag);
    return true;
}

bool TGASCollection::StartUnmatchedNear(double minParallaxArcsec) {
    near_.reset();
    cursor_ = 0;
    if (!(minParallaxArcsec > 0.0)) return false;
    const double limit = kMasPerArcsecond * minParallaxArcsec;
    std::vector<std::uint32_t> list;
    for (std::size_t i = 0; i < rowCount_; ++i) {
        const TGASData& row = Row(static_cast<std::uint32_t>(i));
        if (!row.IsUsed() && row.GetParallax() >= limit) list.push_back(static_cast<std::uint32_t>(i));
    }
    if (list.empty()) return false;
    std::stable_sort(list.begin(), list.end(), [this](std::uint32_t a, std::uint32_t b) {
        return Row(a).GetParallax() > Row(b).GetParallax();
    });
    near_ = std::move(list);
    return true;
}

TGASData* TGASCollection::NextUnmatchedNear() {
    if (!near_) return nullptr;
    while (cursor_ < near_->size()) {
        TGASData& row = Row((*near_)[cursor_++]);
        if (!row.IsUsed()) return &row;
    }
    return nullptr;
}

int TGASCollection::SaveUnmatchedNearCSV(double minParallaxArcsec, const std::string& fileName) {
    if (!StartUnmatchedNear(minParallaxArcsec)) return 0;
    if (fileName.empty()) return 0;
    WriteReduced(fileName, &*near_);
    return static_cast<int>(near_->size());
}

}  // namespace zb

/*
 * Reads a ";"-separated NLTT/Gaia cross-match table into entries, matches them to the star list,
 * and writes the table back. LoadFromFile groups each run of rows that share an NLTT number into
 * one NLTTcm and keeps every row as its raw line. MatchToList passes single-row, unmarked entries
 * to StarList::AddNLTTNames, sets marked on success and counts the four outcomes. WriteUnmatched
 * re-splits each kept row through Fields, which puts "T" in the first row of a marked entry, and
 * joins it again with RowText. Matching and writing both return false until a load has produced
 * entries; the counters and refusedNames_ keep the last match run for the two text methods.
 */
#include "nltt_match.h"

#include <ios>
#include <optional>

#include "atomicfile.h"
#include "linereader.h"
#include "starlist.h"

namespace zb {

namespace {
// Only the capacity reserved up front; a larger table still loads and simply reallocates.
constexpr std::size_t kReservedEntries = 8800;
}  // namespace

// A line that SplitDelimited cannot split gives an empty list. The mark is written only into the
// first row, and only when that row reaches the mark field.
StringList NLTTcm::Fields(std::size_t row) const {
    StringList fields = SplitDelimited(rows.at(row), ';', 0).value_or(StringList{});
    if (row == 0 && marked && fields.size() > NLTT_CrossMatch::kMarkField) fields[NLTT_CrossMatch::kMarkField] = "T";
    return fields;
}

// Each row is split again on every call. For example, with a limit of 40 and rows reading 35 and
// 41, the result is true at the second row, while a row with an unreadable parallax is passed
// over.
bool NLTTcm::HasParallaxAtLeast(double limit) const {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const StringList fields = Fields(r);
        if (fields.size() <= NLTT_CrossMatch::kParallaxField) continue;
        double parallax = 0.0;
        if (ParseReal(fields[NLTT_CrossMatch::kParallaxField], parallax) && parallax >= limit) return true;
    }
    return false;
}

NLTT_CrossMatch::NLTT_CrossMatch() { entries_.reserve(kReservedEntries); }

// Old state is cleared first, but new rows are built in locals and moved in only after the whole
// file has been read, so a failed read leaves an empty table rather than a half-read one.
int NLTT_CrossMatch::LoadFromFile(const std::string& fileName) {
    fileName_ = fileName;
    entries_.clear();
    header_.clear();
    error_.clear();
    refusedNames_.clear();
    std::vector<NLTTcm> entries;
    entries.reserve(kReservedEntries);
    std::string header;
    try {
        LineReader reader(fileName, kMaxCatalogueLineLength, LineReader::LongLines::Refuse);
        std::string_view line;
        // An empty file gives 0 with no header and no error text.
        if (!reader.Next(line)) return 0;
        header.assign(line);
        NLTTcm* current = nullptr;
        while (reader.Next(line)) {
            const std::optional<StringList> fields = SplitDelimited(line, ';', static_cast<int>(kMinFields));
            // A line SplitDelimited refuses is skipped without resetting current, so the next row
            // can still join the open entry.
            if (!fields) continue;
            const bool gaiaIdOk = (*fields)[kGaiaField].size() >= kMinGaiaLength;
            // A row joins the open entry only if it repeats that entry's number and carries a Gaia
            // id of at least kMinGaiaLength characters.
            if (current != nullptr && (*fields)[kNumberField] == current->number && gaiaIdOk) {
                current->rows.emplace_back(line);
            } else if (!(*fields)[kStartField].empty() && gaiaIdOk) {
                NLTTcm& entry = entries.emplace_back();
                entry.number = (*fields)[kNumberField];
                entry.secondName = (*fields)[kSecondNameField];
                entry.gaiaId = (*fields)[kGaiaField];
                entry.marked = (*fields)[kMarkField] == "T";
                entry.rows.emplace_back(line);
                // current is set again after every emplace_back, so a reallocation of entries
                // never leaves it pointing at an earlier buffer.
                current = &entry;
            } else {
                // Dropped: the next row can only start a new entry.
                current = nullptr;
            }
        }
    } catch (const std::runtime_error& e) {
        // Unreadable, or a line beyond the cap: nothing is kept.
        error_ = e.what();
        return 0;
    }
    entries_ = std::move(entries);
    header_ = std::move(header);
    return static_cast<int>(entries_.size());
}

bool NLTT_CrossMatch::MatchToList(StarList& list) {
    // Counters and refused names describe only this run.
    skipped_ = alreadyMatched_ = matched_ = notMatched_ = 0;
    refusedNames_.clear();
    if (entries_.empty()) return false;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        NLTTcm& entry = entries_[e];
        bool secondNameRefused = false;
        // An entry of two or more rows pairs one star with several Gaia sources, so it is left
        // alone.
        if (entry.rows.size() >= 2) {
            ++skipped_;
        } else if (entry.IsMarked()) {
            ++alreadyMatched_;
        } else if (list.AddNLTTNames(entry.gaiaId, entry.number, entry.secondName, &secondNameRefused)) {
            ++matched_;
            entry.marked = true;
            // Indexes into entries_, which stay valid until the next load clears both vectors.
            if (secondNameRefused) refusedNames_.push_back(e);
        } else {
            ++notMatched_;
        }
    }
    return true;
}

// Example: the field 5" holds a quote, so it is written as "5""" (the opening quote, 5, the
// doubled inner quote, then the closing quote).
std::string NLTT_CrossMatch::RowText(const StringList& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += ';';
        const std::string& field = fields[i];
        if (field.find_first_of(";\"") == std::string::npos) {
            text += field;
            continue;
        }
        text += '"';
        for (const char c : field) {
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

bool NLTT_CrossMatch::WriteUnmatched(bool keepMatched, double parallaxLimit) {
    if (entries_.empty()) return false;
    // Read back, a row of empty fields neither joins an entry nor starts one: it ends the
    // entry before it.
    const std::string entryBreak = std::string(kMinFields - 1, ';') + "\r\n";
    std::string text = header_ + "\r\n";
    const NLTTcm* lastWritten = nullptr;
    for (const NLTTcm& entry : entries_) {
        // Marked entries depend only on keepMatched. Unmarked ones also pass a parallax filter
        // when the limit is positive.
        const bool write = entry.IsMarked() ? keepMatched
                                            : (parallaxLimit <= 0.0 || entry.HasParallaxAtLeast(parallaxLimit));
        if (!write) continue;
        // Without the break, the second of two consecutive entries with the same number would be
        // read back as extra rows of the first.
        if (lastWritten != nullptr && lastWritten->number == entry.number) text += entryBreak;
        lastWritten = &entry;
        for (std::size_t r = 0; r < entry.rows.size(); ++r) {
            text += RowText(entry.Fields(r));
            text += "\r\n";
        }
    }
    // The whole text is built before the file is touched.
    FileReplacement file(fileName_);
    file.Write(text);
    file.Commit(true);
    return true;
}

std::string NLTT_CrossMatch::SummaryText() const {
    return FormatInt(matched_) + " entries matched, " + FormatInt(notMatched_) + " entries not matched, " +
           FormatInt(alreadyMatched_) + " entries already macthed, and " + FormatInt(skipped_) +
           " entries skipped due to multiple Gaia IDs.";
}

// Example: 23 refused names give 20 lines followed by "... and 3 more".
std::string NLTT_CrossMatch::RefusedNamesText() const {
    if (refusedNames_.empty()) return std::string();
    std::string text = "The second names of " + FormatInt(static_cast<long long>(refusedNames_.size())) +
                       " matched entries could not be added to their systems:";
    // A message box, not a report: the first ones stand for the rest.
    constexpr std::size_t kListed = 20;
    for (std::size_t k = 0; k < refusedNames_.size() && k < kListed; ++k) {
        const NLTTcm& entry = entries_[refusedNames_[k]];
        text += "\r\nNLTT " + entry.number + ": " + QuoteForMessage(entry.secondName);
    }
    if (refusedNames_.size() > kListed) {
        text += "\r\n... and " + FormatInt(static_cast<long long>(refusedNames_.size() - kListed)) + " more";
    }
    return text;
}

}  // namespace zb

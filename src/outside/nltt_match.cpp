#include "nltt_match.h"

#include <ios>
#include <optional>

#include "atomicfile.h"
#include "linereader.h"
#include "starlist.h"

namespace zb {

namespace {
constexpr std::size_t kReservedEntries = 8800;
}  // namespace

bool NLTTcm::IsMarked() const {
    return !rows.empty() && rows.front().size() > NLTT_CrossMatch::kMarkField &&
           rows.front()[NLTT_CrossMatch::kMarkField] == "T";
}

bool NLTTcm::HasParallaxAtLeast(double limit) const {
    for (const StringList& row : rows) {
        if (row.size() <= NLTT_CrossMatch::kParallaxField) continue;
        double parallax = 0.0;
        if (ParseReal(row[NLTT_CrossMatch::kParallaxField], parallax) && parallax >= limit) return true;
    }
    return false;
}

NLTT_CrossMatch::NLTT_CrossMatch() { entries_.reserve(kReservedEntries); }

int NLTT_CrossMatch::LoadFromFile(const std::string& fileName) {
    fileName_ = fileName;
    entries_.clear();
    header_.clear();
    std::vector<NLTTcm> entries;
    entries.reserve(kReservedEntries);
    std::string header;
    try {
        LineReader reader(fileName);
        std::string_view line;
        if (!reader.Next(line)) return 0;
        header.assign(line);
        NLTTcm* current = nullptr;
        while (reader.Next(line)) {
            std::optional<StringList> fields = SplitDelimited(line, ';', static_cast<int>(kMinFields));
            if (!fields) continue;
            const bool gaiaIdOk = (*fields)[kGaiaField].size() >= kMinGaiaLength;
            if (current != nullptr && (*fields)[kNumberField] == current->number && gaiaIdOk) {
                current->rows.push_back(std::move(*fields));
            } else if (!(*fields)[kStartField].empty() && gaiaIdOk) {
                NLTTcm& entry = entries.emplace_back();
                entry.number = (*fields)[kNumberField];
                entry.secondName = (*fields)[kSecondNameField];
                entry.rows.push_back(std::move(*fields));
                current = &entry;
            } else {
                // Dropped: the next row can only start a new entry.
                current = nullptr;
            }
        }
    } catch (const std::ios_base::failure&) {
        return 0;
    }
    entries_ = std::move(entries);
    header_ = std::move(header);
    return static_cast<int>(entries_.size());
}

bool NLTT_CrossMatch::MatchToList(StarList& list) {
    skipped_ = alreadyMatched_ = matched_ = notMatched_ = 0;
    if (entries_.empty()) return false;
    for (NLTTcm& entry : entries_) {
        if (entry.rows.size() >= 2) {
            ++skipped_;
        } else if (entry.IsMarked()) {
            ++alreadyMatched_;
        } else if (list.AddNLTTNames(entry.rows.front()[kGaiaField], entry.number, entry.secondName)) {
            ++matched_;
            entry.rows.front()[kMarkField] = "T";
        } else {
            ++notMatched_;
        }
    }
    return true;
}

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
    std::string text = header_ + "\r\n";
    for (const NLTTcm& entry : entries_) {
        const bool write = entry.IsMarked() ? keepMatched
                                            : (parallaxLimit <= 0.0 || entry.HasParallaxAtLeast(parallaxLimit));
        if (!write) continue;
        for (const StringList& row : entry.rows) {
            text += RowText(row);
            text += "\r\n";
        }
    }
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

}  // namespace zb

#pragma once
// The NLTT cross-match: a ";"-separated table pairing NLTT stars with Gaia DR2 sources. Its
// entries are matched against the list's Gaia DR2 identifiers, the systems found receive
// their NLTT names, the entries used are marked, and the table is rewritten so that it keeps
// the marked entries and the nearby entries still to be dealt with.
//
// Thread rule: main thread (it changes name sets of the list).
#include <string>
#include <string_view>
#include <vector>

#include "df_strings.h"

namespace zb {

class StarList;

// One NLTT star: its rows (each kept as the line read, so that memory follows the file's size
// whatever its field count), the NLTT number, the second name and the Gaia DR2 id, all three
// from the first row.
struct NLTTcm {
    std::vector<std::string> rows;
    std::string number;
    std::string secondName;
    std::string gaiaId;
    // "T" in field 1 of the first row, or matched by this run: the entry was used.
    bool marked = false;

    bool IsMarked() const { return marked; }
    // Some row's field 21 reads as a number >= limit (a row without that field never does).
    bool HasParallaxAtLeast(double limit) const;
    // The fields of a row as it is written back: field 1 of the first row is "T" once marked.
    StringList Fields(std::size_t row) const;
};

class NLTT_CrossMatch {
public:
    // Field positions (0-based) of a row.
    static constexpr std::size_t kNumberField = 0;
    static constexpr std::size_t kMarkField = 1;
    static constexpr std::size_t kStartField = 2;
    static constexpr std::size_t kSecondNameField = 8;
    static constexpr std::size_t kGaiaField = 15;
    static constexpr std::size_t kParallaxField = 21;
    // A row needs this many fields; a Gaia DR2 id this many characters.
    static constexpr std::size_t kMinFields = 16;
    static constexpr std::size_t kMinGaiaLength = 10;

    NLTT_CrossMatch();

    // Remembers the file name and reads the table; the number of entries, or 0 when the file
    // cannot be opened or read or holds a line beyond kMaxCatalogueLineLength (nothing read is
    // kept then, and Error() says why).
    int LoadFromFile(const std::string& fileName);
    // Why the last load read nothing; empty when it read the file.
    const std::string& Error() const { return error_; }
    // False without entries; otherwise gives each single-row, unmarked entry's NLTT names to
    // the list's name set holding its Gaia DR2 id, marks the entries matched, and counts.
    bool MatchToList(StarList& list);
    // False without entries, writing nothing. Otherwise the remembered file is rewritten: its
    // previous content is kept as "<file>.old" and the new one written through a temporary
    // file. An entry is written when it is marked and keepMatched is on, or when it is not
    // marked and (the limit is <= 0 or some row has a parallax >= the limit). Two entries of
    // one NLTT number written one after the other get a row of empty fields between them,
    // which a load drops, so that the file reads back as the same entries. Throws
    // FileWriteError (naming the file) when the file or its copy cannot be written: the file
    // is then as it was.
    bool WriteUnmatched(bool keepMatched, double parallaxLimit);
    // "<matched> entries matched, <not matched> entries not matched, ..." as the counters stand.
    std::string SummaryText() const;
    // The matched entries whose second name the name set refused (one per line, "NLTT
    // <number>: <name>", after a line that says what they are); empty when there are none.
    std::string RefusedNamesText() const;

    const std::vector<NLTTcm>& Entries() const { return entries_; }
    const std::string& Header() const { return header_; }
    int Skipped() const { return skipped_; }
    int AlreadyMatched() const { return alreadyMatched_; }
    int Matched() const { return matched_; }
    int NotMatched() const { return notMatched_; }

    // One row as written: fields joined by ";", a field holding ";" or a double quote written
    // in double quotes with inner quotes doubled.
    static std::string RowText(const StringList& fields);

private:
    std::vector<NLTTcm> entries_;
    std::string fileName_;
    std::string header_;
    std::string error_;
    std::vector<std::size_t> refusedNames_;  // entries, by index
    int skipped_ = 0;
    int alreadyMatched_ = 0;
    int matched_ = 0;
    int notMatched_ = 0;
};

}  // namespace zb

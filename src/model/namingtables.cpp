/*
 * Checked look-ups into the fixed naming tables: a number outside a table's range gives an empty
 * view instead of indexing past the table. Label-to-index and catalogue-membership questions are
 * answered by linear searches. Nothing here changes a table.
 */
#include "namingtables.h"

#include <algorithm>

namespace zb {

bool ExpandCatalogAbbreviation(std::string& text) {
    // The first match counts even when it is an expansion ("Kuiper" is not expanded again).
    for (std::size_t i = 0; i < CatalogAbbreviations.size(); ++i) {
        if (CatalogAbbreviations[i] != text) continue;
        // An odd position holds an expansion, so the text was found as an expansion and stays as
        // it is; e.g. "Gliese" at position 3 gives false.
        if (i % 2 != 0) return false;
        // The position is even here and the table has an even size of 62, so the expansion at
        // position + 1 is always in range.
        text = std::string(CatalogAbbreviations[i + 1]);
        return true;
    }
    return false;
}

std::string_view ConstellationName(int number) {
    if (number < 1 || number > kConstellationCount) return {};
    return ConstellationNames[static_cast<std::size_t>(number - 1)].name;
}

std::string_view ConstellationGenitive(int number) {
    if (number < 1 || number > kConstellationCount) return {};
    return ConstellationNames[static_cast<std::size_t>(number - 1)].genitive;
}

std::string_view BayerLetter(int index) {
    if (index < 1 || index > kBayerLetterCount) return {};
    return BayerLetters[static_cast<std::size_t>(index - 1)];
}

std::string_view ArityLabel(int index) {
    if (index < 0 || index >= kArityLabelCount) return {};
    return ArityLabels[static_cast<std::size_t>(index)];
}

int ArityIndexOf(std::string_view label) {
    auto it = std::find(ArityLabels.begin(), ArityLabels.end(), label);
    // The answer is the label's position in ArityLabels, the index a star holds, or -1 when no
    // label matches exactly.
    return it == ArityLabels.end() ? -1 : static_cast<int>(it - ArityLabels.begin());
}

bool IsSystemCatalog(std::string_view catalog) {
    return std::find(SystemCatalogs.begin(), SystemCatalogs.end(), catalog) != SystemCatalogs.end();
}

}  // namespace zb

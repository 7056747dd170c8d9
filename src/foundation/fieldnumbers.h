#pragma once
// Numbers of the fields of large files, read at the speed of std::from_chars.
#include <string_view>

namespace zb {

// Exactly ParseReal's result and value (locale-free, the text trimmed, no infinity or NaN, a
// value beyond the double range fails). A field as files write it (no blanks, no "+") is read
// straight by std::from_chars; anything else goes through ParseReal.
bool ReadRealField(std::string_view text, double& value);
// Both or neither: a failure leaves both values unchanged.
bool ReadRealFieldPair(std::string_view textA, std::string_view textB, double& valueA, double& valueB);

}  // namespace zb

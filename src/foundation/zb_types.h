#pragma once
// Types shared by every unit.
#include <cstdint>
#include <string>
#include <vector>

namespace zb {

// Four-decimal fixed point: a count of ten-thousandths (12.345 is 123450).
// Values of 90.0 (900000) and above mean "none" (fills and their tests: zb_units.h).
using Fixed4 = std::int64_t;

// An ordered list of texts (the run-time library's string list).
using StringList = std::vector<std::string>;

// Stable key of a star system: given when the system joins a list, never reused, and kept
// through renumbering, sorting and filtering. Views, bookmarks, clusters and workers hold keys,
// never pointers or view positions.
enum class SystemKey : std::uint64_t { None = 0 };

// A dynamic array of doubles (parsed number lists, coefficient sets).
using RealArray = std::vector<double>;

}  // namespace zb

#pragma once
// Error machinery shared by every unit.
//  - ZB_ASSERT(cond): a programming error; throws AssertionFailure naming the unit and line.
//    It stops the current operation, not the program.
//  - ArithmeticError: what a floating-point or integer trap would have been (division by zero,
//    log of a non-positive value, out-of-range arcsine, fixed-point overflow, non-finite result).
//  - FormatError: a record reader's refusal, carrying the exact message shown to the user.
#include <exception>
#include <stdexcept>
#include <string>

namespace zb {

class AssertionFailure : public std::logic_error {
public:
    AssertionFailure(std::string unit, int line);
    const std::string& Unit() const { return unit_; }
    int Line() const { return line_; }

private:
    std::string unit_;
    int line_;
};

class ArithmeticError : public std::runtime_error {
public:
    explicit ArithmeticError(const std::string& what) : std::runtime_error(what) {}
};

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

// Unit name of a source path: the file name without folders and extension ("star_names").
std::string UnitNameOf(const char* path);

[[noreturn]] void FailAssertion(const char* path, int line);

// The text of a caught error, for the user: the message of a std::exception, else a fixed text
// (also for memory that ran out). It never throws: when memory runs out while the text is made,
// it is kNoMemoryText, so that a handler or a worker can always report and go on.
std::string ErrorText(const std::exception_ptr& error) noexcept;

// Short enough for std::string's own small buffer (15 characters in libstdc++): making it
// allocates nothing.
inline constexpr const char kNoMemoryText[] = "Out of memory.";
static_assert(sizeof(kNoMemoryText) - 1 <= 15);

}  // namespace zb

#define ZB_ASSERT(cond)                                   \
    do {                                                  \
        if (!(cond)) ::zb::FailAssertion(__FILE__, __LINE__); \
    } while (false)

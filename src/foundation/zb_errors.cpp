/*
 * Builds assertion failures that name their unit and line, and turns any caught error into text
 * for the user without ever throwing.
 */
#include "zb_errors.h"

#include <cstring>
#include <new>

namespace zb {

AssertionFailure::AssertionFailure(std::string unit, int line)
    : std::logic_error("Assertion failed (" + unit + ", line " + std::to_string(line) + ")"),
      unit_(std::move(unit)),
      line_(line) {}

// Keeps what follows the last slash and cuts at the first dot, so "src/model/star_names.h" gives
// "star_names".
std::string UnitNameOf(const char* path) {
    const char* base = std::strrchr(path, '/');
    std::string name = base ? base + 1 : path;
    const auto dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void FailAssertion(const char* path, int line) { throw AssertionFailure(UnitNameOf(path), line); }

std::string ErrorText(const std::exception_ptr& error) noexcept {
    try {
        // The inner try sorts the error by type; the outer one catches memory running out while
        // the text is copied or built.
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            // Its own text ("std::bad_alloc") tells a user nothing.
            return "There was not enough memory to finish this.";
        } catch (const std::exception& e) {
            std::string text = e.what();
            if (!text.empty()) return text;
        } catch (...) {
        }
        // Reached for an error that is not a std::exception, or one whose message is empty.
        return "An unknown error occurred.";
    } catch (...) {
        // Memory ran out while the message was made: this one needs none.
        return kNoMemoryText;
    }
}

}  // namespace zb

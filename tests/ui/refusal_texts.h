#pragma once
// What the user reads of a value the list refused: told, dropped, and named by Save, New, Open
// and closing.
#include <string>
#include <vector>

namespace uitest {

// What the user reads when a field's value was not stored, and when it is then dropped.
inline std::string RefusedText(const std::string& caption, const std::string& why) {
    return "\"" + caption + "\" was not stored.\r\n" + why;
}
inline std::string DroppedText(const std::string& caption, const std::string& value, const std::string& why) {
    return "\"" + caption + "\" was not stored, and what it held is dropped: \"" + value + "\"\r\n" + why;
}
// Several messages told in one box: each after a blank line.
inline void Join(std::string& text, const std::string& message) {
    if (!text.empty()) text += "\r\n\r\n";
    text += message;
}
// The box after Save and Save As, naming each value the fields keep ("<page>: <refused text>").
inline std::string SavedWithout(const std::vector<std::string>& named) {
    std::string text = "The list was saved, but without what these fields hold; each keeps it until it is put right:";
    for (const std::string& one : named) text += "\r\n\r\n" + one;
    return text;
}
// What New, Open and closing add to their question (or ask alone) when a field holds a refused value.
inline std::string WouldBeLost(const std::vector<std::string>& named) {
    std::string text = "What these fields hold was not stored, and is lost unless you choose Cancel and put it right:";
    for (const std::string& one : named) text += "\r\n\r\n" + one;
    return text;
}

}  // namespace uitest

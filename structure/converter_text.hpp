// Text helpers shared by the readers of cards and foreign structure files: ASCII character
// classes (independent of the program's character table and of the locale), trailing-blank
// trimming and the converters' error and note lines.
#pragma once

#include <string>
#include <string_view>

namespace gittron {

namespace ascii {
inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool is_letter(char c) { return is_upper(c) || is_lower(c); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace ascii

// Trailing blanks removed.
inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// " *** <layout>: <text> ***" and " +++ <layout>: <text> +++".
inline std::string error_line(std::string_view layout, std::string_view text) {
    return " *** " + std::string(layout) + ": " + std::string(text) + " ***";
}
inline std::string note_line(std::string_view layout, std::string_view text) {
    return " +++ " + std::string(layout) + ": " + std::string(text) + " +++";
}

}  // namespace gittron

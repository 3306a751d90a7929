// Fixed texts of the numbered messages.
#pragma once

#include <string_view>

namespace gittron::message_text {

// Supplies the short texts that messages.cpp builds its prompts and reports from. The number
// behind a text is its length, and messages.cpp passes the same number as the field width, so a
// text and its width have to be changed together.
inline constexpr std::string_view kRotationMode = "On-screen rotation mode";  // 23
inline constexpr std::string_view kComplete = "Complete";                     // 8
inline constexpr std::string_view kLabelPosition = "Label Position";          // 14
inline constexpr std::string_view kWarning = "*** Warning: ";                 // 13
inline constexpr std::string_view kError = " ERROR";                          // 6
inline constexpr std::string_view kPrompt = ">>> ";                           // 4
inline constexpr std::string_view kBond = "bond";
inline constexpr std::string_view kAtom = "atom";
inline constexpr std::string_view kMild = " !!";                              // 3
inline constexpr std::string_view kFont = "Font";
inline constexpr std::string_view kAtomCap = "Atom";

}  // namespace gittron::message_text

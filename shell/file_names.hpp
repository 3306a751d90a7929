// File names: asking for a name, completing it with the category's prefix and suffix,
// wildcards and the file dialog, '=' and '$' answers, and splitting paths.
#pragma once

#include <cstdint>
#include <string_view>

namespace gittron {

// Asks for the name of a file of category k and leaves the complete name in the
// requested file name. The name outcome word is -1 when no file was chosen; the answer
// word (message word 1) is negative when a command was typed instead.
void DETFIL(int k);

// m = 1: stores the answer (requested file name) as category k's prefix and suffix;
// other m: interprets the answer into a complete name (m < 0: an empty answer is "*").
// A name that does not fit its field is refused: message 319, name outcome -1.
void FNAME(int k, int m);

// Splits path: the requested file name := the base name (no folder, no extension);
// base_length and folder_length (position of the last separator, 0 when none).
void EXTFNC(std::string_view path, int32_t& base_length, int32_t& folder_length);

// The file dialog for category k (> 0).
void WINFLE(int k);

}  // namespace gittron

// The converters' own work file: every foreign-file converter (CIF, PDB) writes its
// cards into gtn99.cnv in the user folder, opened on the work data-set unit, never into
// a file the user named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gittron {

inline constexpr std::string_view kConversionWorkFileExtension = "cnv";

// Full name of the work file.
std::string conversion_work_file_name();

// Opens the work file on the work data-set unit (closing whatever that unit held),
// writes the cards, ends the file after them and rewinds it. False (with a message
// shown) when the file cannot be written.
bool write_conversion_work_file(const std::vector<std::string>& cards);

// Rewinds and closes the foreign file's unit.
void close_foreign_file();

}  // namespace gittron

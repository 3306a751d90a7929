// The file manager: the standard files, the fixed system files and the files of the
// nine file categories, all opened on numbered units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime_units.hpp"

namespace gittron {

// Actions: 1 standard files; 2 finish the recorded Echo file; 3 gtn99.gwy; 4 begin file
// by the file part selector; 5 menu / manual file by the selector; 6 gtn99.spg;
// 10+k / -(10+k) ask for and open a file of category k; 20+k / -(20+k) ask for and
// store the prefix and suffix of category k (a negative first integer argument of the
// U command does this).
// Results in the status word: 0 ok, 1 failure (message given), -1 no name chosen,
// kStatusCommandTyped (-2) a command was typed in place of a name (the caller returns;
// the command runs next). While the replay error state is set, opens other than units
// 10 and 11 are skipped with status 1.
// While the file-name block's name-only mark is set, actions 10 + k only ask for the name
// (the requested file name holds it afterwards) and open no file.
// Files of the categories the program writes (OutData, Printer, SaveImg, Echo) take their
// name only when they are complete (a file of that name stays as it was until then; a new
// Echo recording is written under its name and removed when it fails); one that cannot be
// opened for writing is reported with the reason (message 342, standard error, exit status 2).
// A fixed system file missing during a command is refused with message 301 and status 1
// (the program goes on); begin files are opened read-only and a missing one counts as
// empty (status 0, unit not open).
void MACH(int n);

// Open kinds: 1 existence check; 2 formatted sequential; 3, 4 direct access (1024-byte
// records). status: "OLD", "UNKNOWN", "READONLY" (must exist, never written) or "REPLACE"
// (created empty). With a Keep other than none the new content takes the name only when the
// unit is closed with it complete (see platform/runtime_units.hpp).
// result := 0 on success, 1 when the file is missing or the open fails.
void OPENF(int kind, int unit, std::string_view name, std::string_view status, int32_t& result,
           Keep keep = Keep::none);

// Closes the unit (harmless when it is not open).
void CLOSEF(int unit);

// Name of a fixed file: folder row of the directory table + "gtn99." + extension.
std::string fixed_file_name(int directory_row, std::string_view extension);

}  // namespace gittron

// Numbered file channels ("units"): formatted sequential records and unformatted
// direct access with 1024-byte records.
//
// Sequential semantics:
//  - open positions the channel at the start of the file;
//  - write_record writes at the current position and makes that record the last
//    one of the file (everything after it is dropped), so a write after a
//    backspace replaces the record stepped back over;
//  - read_record returns one line without its line end ("\n" or "\r\n") and
//    Io::end when no record is left; after that end, one backspace leaves the
//    channel at the end of the data, a further one steps back over the last record;
//  - endfile_unit cuts the file at the current position (the channel is then at
//    the end of the data, as after a read that took its end branch);
//  - every operation on a unit that is not open gives Io::error.
// Writes are buffered; a unit with set_unit_flush(unit, true) is flushed after
// every record. Buffers are also flushed on close, rewind, backspace, end-file,
// before reading, and before an external program is started.
//
// Failures: the first write or flush of a unit that fails (a full disk, /dev/full)
// makes the unit refuse every later write, rewrite and end-file, so nothing is ever
// written behind the failure (no zero-filled gaps); the file is cut back to its last
// whole record where it can be. A record longer than 1 MB is cut (the rest of its line
// is skipped); a unit that meets too many such records, or a line without end, stops
// reading (Io::error from then on). Both are reported once per open unit to the
// failure hook, with the system's error number.
//
// Files the program writes whole (Keep::old_until_complete): the new content goes into a
// hidden unfinished file beside the name (platform/unfinished_files.hpp), made at once for a
// new file and at the unit's first change for one that exists (the part of the old content
// before the change copied over: until then the unit reads the file as it is). It takes the
// name when the unit is closed with everything written; a failed write, a failed close or
// discard_unit drops it, and the file of that name stays as it was (or absent). A kill at
// any moment leaves the file as it was and at most a hidden unfinished file, which the next
// opening of that name removes. The file and its folder must be writable, and one marked
// read-only (no write permission bit at all) is not replaced by anyone; nothing falls back
// to reading. While a new file is written, file_exists and is_regular_file count its name.
// Keep::old_until_complete_new_in_place does the same for a file that exists, while a new
// file is written under its own name, so that a crash keeps what reached it (a recording
// written record by record); a failed write, a failed close or discard_unit removes it.
//
// write_whole_file writes a file the same way in one go: the new content takes the name only
// once it is all on the disk, so a full disk or a kill leaves the file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gittron {

enum class Io : int { ok = 0, end = -1, error = 1 };              // result of channel operations
// read_only = must exist, never written; replace = created, or emptied when it exists.
enum class OpenMode { old_file, new_file, unknown, read_only, replace };
enum class Access { sequential, direct };                        // direct = unformatted 1024-byte records
// What happens to a file that is written (see above).
enum class Keep { none, old_until_complete, old_until_complete_new_in_place };

constexpr int direct_record_bytes = 1024;

// File names lose their trailing blanks (they come from fixed-length texts),
// here and in the byte-stream routines.
std::string_view trim_file_name(std::string_view path);

// Opens a file on a unit; a unit that is already open is closed first.
// old_file: must exist; new_file: must not exist, is created; unknown: created
// when missing. Without Keep, an old or unknown file that cannot be written is opened
// for reading only. Directories are refused.
Io open_unit(int unit, std::string_view path, OpenMode mode, Access access = Access::sequential,
             Keep keep = Keep::none);
int unit_open_error();  // the error number of the last open_unit that failed (0 after one that worked)
void close_unit(int unit);  // the file stays; closing a unit that is not open is harmless
// Closes the unit and drops its new content: a file it replaces stays as it was, a new one is
// never made (or is removed). Only for units opened with a Keep other than none.
void discard_unit(int unit);
// The unit replaces a file that existed when it was opened (with a Keep other than none),
// and has not failed.
bool unit_keeps_old_file(int unit);
void close_all_units();
bool unit_is_open(int unit);
// Changes whenever a unit is opened or closed (never 0): whether a unit is open stays as
// found until it changes. Inline: a plot writer asks for every point it draws.
extern std::uint64_t unit_table_changes;
inline std::uint64_t unit_table_version() { return unit_table_changes; }
std::string unit_path(int unit);  // "" when not open
bool file_exists(std::string_view path);  // a file (not a directory) of that name exists
// The file that holds what `path` has now: the unfinished file a unit is writing for that
// name (its buffer written out first), else `path` itself. A viewer reads the plot file
// being drawn into from there.
std::string current_content_path(std::string_view path);
// Writes `bytes` as the whole new content of the file `path` (see above; links are followed,
// a file it replaces keeps its permissions and owner, and one marked read-only is refused).
// A device or a pipe is written as it is. Returns 0, or the system's error number, and the
// file of that name is then as it was (or absent).
int write_whole_file(std::string_view path, std::string_view bytes);

Io rewind_unit(int unit);
Io backspace_unit(int unit);
Io endfile_unit(int unit);  // cut the file after the current position

// Byte offsets of a sequential unit: where the next record starts (-1 when the unit is not
// open), and a return to such an offset (a record start the unit gave before, or any line
// start of the file); Io::error for an offset that starts no line.
std::int64_t unit_offset(int unit);
Io position_unit(int unit, std::int64_t offset);
// Reads up to out.size() bytes at a byte offset, whatever the record position (buffered
// records are written out first); the number of bytes read, 0 at the end, -1 on an error.
std::int64_t read_unit_bytes(int unit, std::int64_t offset, std::span<char> out);
// The whole file of an open unit read into memory mapped for it at once (a fresh page of
// ordinary memory costs the system a fault each). The bytes stay valid while the map lives,
// whatever happens to the file. Empty when the file cannot be read so (not a plain file,
// empty, not `size` bytes long); the caller then reads it.
class UnitFileMap {
public:
    UnitFileMap() = default;
    UnitFileMap(UnitFileMap&& other) noexcept : data_(other.data_), size_(other.size_), room_(other.room_) {
        other.data_ = nullptr;
        other.size_ = other.room_ = 0;
    }
    UnitFileMap& operator=(UnitFileMap&& other) noexcept;
    UnitFileMap(const UnitFileMap&) = delete;
    UnitFileMap& operator=(const UnitFileMap&) = delete;
    ~UnitFileMap();
    explicit operator bool() const { return data_ != nullptr; }
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    friend UnitFileMap map_unit_file(int unit, std::uint64_t size);
    UnitFileMap(const void* data, std::size_t room) : data_(data), room_(room) {}
    const void* data_ = nullptr;
    std::size_t size_ = 0;  // bytes of the file
    std::size_t room_ = 0;  // bytes mapped
};
UnitFileMap map_unit_file(int unit, std::uint64_t size);

Io write_record(int unit, std::string_view record);  // one formatted sequential record (a line)
// The records text[0, ends[0]), text[ends[0], ends[1]), ... (ends increasing, at most
// text.size()): the same file, flushes and failures as write_record of each in turn, which
// stops at the first that fails (Io::error).
Io write_records(int unit, std::string_view text, std::span<const std::size_t> ends);
Io read_record(int unit, std::string& record);       // one record without its line end; Io::end at end of data
// The same record as read_record gives, as a view of the unit's read buffer where the whole
// line lies in it (valid until the unit is used again), else read into `spill` and viewed there.
Io read_record_view(int unit, std::string_view& record, std::string& spill);
void set_unit_flush(int unit, bool flush_each_record);  // log-type files: flush after each record
Io flush_unit(int unit);  // writes out the unit's buffered records
void flush_all_units();

// Direct access, records counted from 1. Reading a record beyond the end of the
// file gives Io::error; a partial last record (a foreign file) is padded with zero
// bytes. Writing beyond the end extends the file; a rewrite replaces in place.
// What went wrong on a unit (reported once per open unit).
enum class UnitFailure { write, overlong_lines };
// error: the system's error number of a failed write (0 for overlong lines).
using UnitFailureHook = void (*)(int unit, std::string_view path, UnitFailure what, int error);
// The routine told about failures (nullptr: nobody); returns the one it replaces.
UnitFailureHook set_unit_failure_hook(UnitFailureHook hook);
bool unit_write_failed(int unit);  // a write of the open unit failed
// With several threads (worker_thread_count), a sequential unit's full buffers are written
// on a thread of its own while the caller fills the next; a failed write is then taken at
// the unit's next flush (what reaches the file and what is reported stay the same, a
// failure only shows one buffer later). For files whose writer does not look at each
// record's result.
void set_unit_write_behind(int unit, bool on);
// Tests: each write handed to that thread waits a while first.
void slow_background_writes_for_test(bool on);
bool is_regular_file(std::string_view path);  // an existing plain file (no device, pipe, folder)

Io read_direct(int unit, int record_number, std::span<std::uint8_t, 1024> out);
Io write_direct(int unit, int record_number, std::span<const std::uint8_t, 1024> in);
// Cuts a direct-access file after its first size bytes (a file whose last record is partial).
Io truncate_direct(int unit, std::int64_t size);

}  // namespace gittron

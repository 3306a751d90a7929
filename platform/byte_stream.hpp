// Byte-stream files: raw bytes through numbered handles, independent of the units.
// Every routine sets an error word: 0 success, otherwise a system error code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gittron {

void FILE_SIZE(std::string_view path, std::int64_t& size, std::int32_t& error);
void OPENR(std::string_view path, std::int32_t& handle, std::int32_t& error);  // open for reading
// Create or overwrite. A printer port name ("lpt1" ... "lpt9", "prn", with or
// without a trailing ':', any case) opens the parallel port device /dev/lp0 ....
// A device (a name in /dev/) is only opened, never created: a missing one gives ENOENT.
void OPENW(std::string_view path, std::int32_t& handle, std::int32_t& error);
// The file OPENW opens for a name: the device of a printer port name, else the name itself.
std::string port_device(std::string_view name);
// Reads up to buffer.size() bytes; count_read = bytes read, below 0 at the end.
void READF(std::span<char> buffer, std::int32_t handle, std::int32_t& count_read, std::int32_t& error);
void WRITEF(std::span<const char> bytes, std::int32_t handle, std::int32_t& error);
void WRITEFA(std::string_view line, std::int32_t handle, std::int32_t& error);  // the text and a line end
void CLOSEF(std::int32_t handle, std::int32_t& error);
void ERASE(std::string_view path, std::int32_t& error);
// Gives a file another name (in the same file system), replacing a file of that name.
void RENAME(std::string_view from, std::string_view to, std::int32_t& error);

}  // namespace gittron

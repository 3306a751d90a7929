// Raster files as byte streams cut into 1024-byte direct-access records. Every open file
// keeps its own record buffer and positions, so that several files (the tiles of a merge)
// can be read side by side without re-reading records. Rows go in and out as whole spans.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace gittron {

inline constexpr int kRecordBytes = 1024;

struct RecordStream {
    int32_t unit = 0;
    std::array<std::uint8_t, kRecordBytes> buffer{};
    int32_t position = 0;       // sequential: bytes of the buffer already used (0-1024)
    int32_t valid = 0;          // sequential reading: bytes of the buffer that belong to the file
    int32_t record_number = 0;  // last record read or written in sequence (from 1)
    int32_t random_record = 0;  // record held after a random read (0 none)
    int64_t stream_bytes = 0;   // bytes written so far
    int64_t file_size = -1;     // reading: bytes of the file (-1 not known)
    int32_t failed = 0;         // 1 once a record could not be read or written
};

// Starts a stream on a unit opened for direct access; an input stream ends where the file
// ends (a partial last record is read up to there, and nothing beyond).
void start_stream(RecordStream& s, int unit);
void start_input_stream(RecordStream& s, int unit);

// Appends bytes to the output stream; each full record is written as it fills.
void UNFMOP(RecordStream& s, std::span<const std::uint8_t> bytes);
void put_byte(RecordStream& s, std::uint8_t byte);
void put_u16(RecordStream& s, int32_t value);  // high byte first
void put_u32(RecordStream& s, uint32_t value);  // high byte first
void put_zeros(RecordStream& s, int64_t count);
// Fills the rest of the record buffer with zero bytes and writes it as the last record
// (a whole record of zero bytes when the stream ends at a record end).
void end_stream(RecordStream& s);
// Writes one whole record again (record 1 of a finished or interrupted file).
void rewrite_record(RecordStream& s, int32_t record, std::span<const std::uint8_t, kRecordBytes> bytes);

// Takes the next bytes of the input stream; false (and failed set) at the end of the file.
bool UNFMIN(RecordStream& s, std::span<std::uint8_t> bytes);
bool read_next_record(RecordStream& s);
inline bool get_byte(RecordStream& s, std::uint8_t& byte) {
    if (s.position >= s.valid && !read_next_record(s)) return false;
    byte = s.buffer[static_cast<std::size_t>(s.position++)];
    return true;
}

// Random reads at an absolute offset (from 0), record by record.
bool UNFMN1(RecordStream& s, int64_t offset, std::span<std::uint8_t> bytes);
bool UNFMN2(RecordStream& s, int64_t offset, int32_t& value);    // 16 bits, high byte first
bool read_u32_at(RecordStream& s, int64_t offset, uint32_t& value);
// The byte at offset, which then advances.
inline bool get_byte_at(RecordStream& s, int64_t& offset, std::uint8_t& byte) {
    if (s.random_record != 0 && offset >= 0 && offset / kRecordBytes + 1 == s.random_record &&
        (s.file_size < 0 || offset < s.file_size)) {
        byte = s.buffer[static_cast<std::size_t>(offset % kRecordBytes)];
        ++offset;
        return true;
    }
    if (!UNFMN1(s, offset, std::span<std::uint8_t>(&byte, 1))) return false;
    ++offset;
    return true;
}

}  // namespace gittron

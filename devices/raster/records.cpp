/*
 * Moves raster bytes between callers and the 1024-byte records of a direct-access unit. Output
 * gathers in the stream's buffer and goes out a record at a time until end_stream writes the last
 * one; input is either sequential or at absolute offsets. Both ways of reading share the one
 * buffer, so a random read can spoil what is left for sequential reading. The writers return
 * nothing, so their callers learn of an error only from failed.
 */
#include "devices/raster/records.hpp"

#include <algorithm>
#include <cstring>

#include "platform/byte_stream.hpp"
#include "platform/runtime_units.hpp"

namespace gittron {

void start_stream(RecordStream& s, int unit) {
    s = RecordStream{};
    s.unit = unit;
}

void start_input_stream(RecordStream& s, int unit) {
    start_stream(s, unit);
    int64_t size = 0;
    int32_t error = 0;
    FILE_SIZE(unit_path(unit), size, error);
    // A size that cannot be had becomes 0, not -1, so that the first read fails instead of running
    // without a limit.
    s.file_size = error == 0 ? size : 0;
}

namespace {

void write_full_record(RecordStream& s) {
    // The number goes up before the write, so the first record is 1.
    s.record_number += 1;
    if (write_direct(s.unit, s.record_number, std::span<const std::uint8_t, kRecordBytes>(s.buffer)) != Io::ok) {
        s.failed = 1;
    }
    s.position = 0;
}

}  // namespace

// A full record goes out at once, so position is below 1024 at the start of each turn and room is
// never 0. With position 1000, 100 bytes split into 24 for this record and 76 for the next.
void UNFMOP(RecordStream& s, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t room = static_cast<std::size_t>(kRecordBytes - s.position);
        const std::size_t n = std::min(room, bytes.size());
        std::memcpy(s.buffer.data() + s.position, bytes.data(), n);
        s.position += static_cast<int32_t>(n);
        s.stream_bytes += static_cast<int64_t>(n);
        bytes = bytes.subspan(n);
        if (s.position == kRecordBytes) write_full_record(s);
    }
}

void put_byte(RecordStream& s, std::uint8_t byte) {
    s.buffer[static_cast<std::size_t>(s.position++)] = byte;
    s.stream_bytes += 1;
    if (s.position == kRecordBytes) write_full_record(s);
}

void put_u16(RecordStream& s, int32_t value) {
    put_byte(s, static_cast<std::uint8_t>((value >> 8) & 255));
    put_byte(s, static_cast<std::uint8_t>(value & 255));
}

void put_u32(RecordStream& s, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) put_byte(s, static_cast<std::uint8_t>((value >> shift) & 255));
}

void put_zeros(RecordStream& s, int64_t count) {
    static constexpr std::array<std::uint8_t, kRecordBytes> zeros{};
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, kRecordBytes);
        UNFMOP(s, std::span<const std::uint8_t>(zeros.data(), static_cast<std::size_t>(n)));
        count -= n;
    }
}

// The fill is not counted in stream_bytes, which stays the length of the data; write_pcx_palette
// cuts the file to it. Without the fill, bytes of the previous record would remain in the buffer.
void end_stream(RecordStream& s) {
    std::fill(s.buffer.begin() + s.position, s.buffer.end(), std::uint8_t{0});
    write_full_record(s);
}

void rewrite_record(RecordStream& s, int32_t record, std::span<const std::uint8_t, kRecordBytes> bytes) {
    if (write_direct(s.unit, record, bytes) != Io::ok) s.failed = 1;
}

bool read_next_record(RecordStream& s) {
    if (s.failed != 0) return false;
    s.record_number += 1;
    s.random_record = 0;
    const int64_t start = static_cast<int64_t>(s.record_number - 1) * kRecordBytes;
    // For a file of 2500 bytes, record 3 starts at 2048 and has 452 valid bytes.
    const int64_t left = s.file_size < 0 ? kRecordBytes : s.file_size - start;
    if (left <= 0 || read_direct(s.unit, s.record_number, std::span<std::uint8_t, kRecordBytes>(s.buffer)) != Io::ok) {
        s.failed = 1;
        return false;
    }
    s.valid = static_cast<int32_t>(std::min<int64_t>(left, kRecordBytes));
    s.position = 0;
    return true;
}

bool UNFMIN(RecordStream& s, std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (s.position >= s.valid && !read_next_record(s)) return false;
        const std::size_t n = std::min(static_cast<std::size_t>(s.valid - s.position), bytes.size());
        std::memcpy(bytes.data(), s.buffer.data() + s.position, n);
        s.position += static_cast<int32_t>(n);
        bytes = bytes.subspan(n);
    }
    return true;
}

// The whole range is tested before the first read. Offsets 1023 and 1024 lie in two records, as
// the last byte of record 1 and the first of record 2.
bool UNFMN1(RecordStream& s, int64_t offset, std::span<std::uint8_t> bytes) {
    if (offset < 0 || (s.file_size >= 0 && offset + static_cast<int64_t>(bytes.size()) > s.file_size)) {
        s.failed = 1;
        return false;
    }
    while (!bytes.empty()) {
        const int64_t record = offset / kRecordBytes + 1;
        if (record > INT32_MAX) {
            s.failed = 1;
            return false;
        }
        if (record != s.random_record) {
            if (read_direct(s.unit, static_cast<int>(record), std::span<std::uint8_t, kRecordBytes>(s.buffer)) !=
                Io::ok) {
                // A failed read may have changed the buffer, so no record counts as held and the
                // next call reads again.
                s.random_record = 0;
                s.failed = 1;
                return false;
            }
            s.random_record = static_cast<int32_t>(record);
        }
        const std::size_t at = static_cast<std::size_t>(offset % kRecordBytes);
        const std::size_t n = std::min(static_cast<std::size_t>(kRecordBytes) - at, bytes.size());
        std::memcpy(bytes.data(), s.buffer.data() + at, n);
        bytes = bytes.subspan(n);
        offset += static_cast<int64_t>(n);
    }
    return true;
}

bool UNFMN2(RecordStream& s, int64_t offset, int32_t& value) {
    std::array<std::uint8_t, 2> b{};
    if (!UNFMN1(s, offset, b)) return false;
    value = b[0] * 256 + b[1];
    return true;
}

bool read_u32_at(RecordStream& s, int64_t offset, uint32_t& value) {
    std::array<std::uint8_t, 4> b{};
    if (!UNFMN1(s, offset, b)) return false;
    // Widening first keeps a top byte of 128 or more from overflowing a signed int in the shift.
    value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
    return true;
}

}  // namespace gittron

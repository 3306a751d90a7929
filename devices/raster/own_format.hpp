// The program's own raster format (".gvr"): a 75-byte header, a palette of 768 bytes and
// the rows, bottom row first, either plain (one byte per pixel) or run-length packed (the
// coded length, low byte first, then the codes); the last record is filled with zeros.
#pragma once

#include <cstdint>
#include <span>

#include "devices/raster/header.hpp"
#include "devices/raster/records.hpp"
#include "devices/raster/row_codes.hpp"

namespace gittron {

bool read_own_header(RecordStream& s, RasterHeader& h);
// Reads the header and the palette of a file to restore and tells why it is refused: the
// header's own reasons, a file that ends before the rows it announces, and packed rows
// longer than the width or rows that end more than a record before the file does (a size
// that does not fit them).
RasterRefusal read_own_head(RecordStream& s, RasterHeader& h, FilePalette& palette);
bool read_own_palette(RecordStream& s, int32_t entries, FilePalette& palette);
// Reads the next row of w pixels into b through the placement: kRowRead, kRowPastWidth
// (a packed row that a pixel takes past w), or kRowUnreadable (a missing record, or codes
// that cannot be read).
int32_t read_own_row(RecordStream& s, int32_t plain, int32_t w, CodedRow& coded, Placement& p, PixelRow& b);

// Offset of the first row: behind the header and the palette.
inline int64_t own_rows_offset(const RasterHeader& h) { return kOwnHeaderBytes + 3 * static_cast<int64_t>(h.palette_size); }
// Offsets of the first `rows` stored rows (offsets[1] the first), so that they can be read
// in another order; false when the file ends before.
bool index_own_rows(RecordStream& s, const RasterHeader& h, int32_t w, int32_t rows, std::span<uint32_t> offsets);
// Reads the row that begins at offset (random access), as read_own_row.
int32_t read_own_row_at(RecordStream& s, int64_t offset, int32_t plain, int32_t w, CodedRow& coded, Placement& p,
                        PixelRow& b);

void write_own_header(RecordStream& s, const RasterHeader& h, const FilePalette& palette);
// Writes one row; returns the row error (1: a pixel 254 or 255 in a packed row, nothing
// written).
int32_t write_own_row(RecordStream& s, int32_t plain, std::span<const int32_t> pixels, CodedRow& coded);

}  // namespace gittron

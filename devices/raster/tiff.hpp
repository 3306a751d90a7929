// TIFF raster files as this program writes and reads them: big-endian, palette colour,
// PackBits, one directory of 15 entries, and the own raster header in a private tag so that
// a restore brings the colour set-up back. Only such files are read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/fixed_array.hpp"
#include "devices/raster/header.hpp"
#include "devices/raster/records.hpp"
#include "devices/raster/row_codes.hpp"

namespace gittron {

// Strips per file: a picture of H rows has H div 64 rows per strip (at least 1), so never
// more than 127 strips; files with more are refused.
inline constexpr int kMaxTiffStrips = 1024;
inline constexpr int kOwnHeaderTag = 34620;
// Bytes in front of the strip arrays.
inline constexpr int kTiffArraysOffset = 194;
// The first records of a file written here hold only the directory and its values.
inline constexpr int kTiffHeadBytes = 2 * kRecordBytes;

// Rows per strip and strips of a picture of h rows.
inline int32_t tiff_rows_per_strip(int32_t h) { return h / 64 > 1 ? h / 64 : 1; }
inline int32_t tiff_strip_count(int32_t h) {
    const int32_t r = tiff_rows_per_strip(h);
    return (h + r - 1) / r;
}

struct TiffWriter {
    int32_t width = 0, height = 0;
    int32_t rows_per_strip = 1, strip_count = 0;
    int32_t rows_written = 0;
    int32_t strip = 1;                // strip being written
    int64_t strip_bytes = 0;          // its bytes so far
    FixedArray<uint32_t, kMaxTiffStrips> offsets{};
    FixedArray<uint32_t, kMaxTiffStrips> counts{};
    std::array<std::uint8_t, kTiffHeadBytes> head{};  // the first two records of the file
};

// Starts a file of width x height pixels: the directory, its values and the own header.
// date_time: "YYYY:MM:DD HH:MM:SS".
void begin_tiff(RecordStream& s, TiffWriter& t, int32_t width, int32_t height, const RasterHeader& own,
                std::string_view date_time);
// The colour map: 256 red, green and blue values of 16 bits (each component byte twice).
void write_tiff_colour_map(RecordStream& s, TiffWriter& t, const FilePalette& palette);
// Codes pixels (a row, or one piece of a row) with PackBits; row_end closes the row, and
// the strip after its last row.
void write_tiff_piece(RecordStream& s, TiffWriter& t, std::span<const int32_t> pixels, bool row_end, CodedRow& coded);
// Writes the last record and the strip arrays into the first records.
void finish_tiff(RecordStream& s, TiffWriter& t);

struct TiffReader {
    int32_t width = 0, height = 0;
    int32_t rows_per_strip = 0, strip_count = 0;
    FixedArray<uint32_t, kMaxTiffStrips> offsets{};
    int64_t colour_map_offset = -1;
    int32_t row = 0;           // rows read so far
    int64_t next_offset = 0;   // where the codes of the next row begin
    RasterRefusal refusal = RasterRefusal::none;  // why a damaged file is refused
};

// Results of reading the directory.
inline constexpr int32_t kTiffReadable = 0;
inline constexpr int32_t kTiffForeign = 1;    // another compression, or no own header
inline constexpr int32_t kTiffDamaged = 2;    // values that do not fit, or missing records

// Reads the directory, the strip offsets and the own header. A damaged file leaves the
// reason in the reader: a file that ends before a strip (by its offset and byte count), the
// colour map or the own header (cut short), a width beyond a row buffer (too large), no
// rows or a size other than the own header's (a size that does not fit).
int32_t read_tiff_directory(RecordStream& s, TiffReader& r, RasterHeader& own);
bool read_tiff_colour_map(RecordStream& s, const TiffReader& r, FilePalette& palette);
// Reads the next row (w pixels): 0 ok, -1 missing records. A row whose codes run past w
// pixels ends there; overlong is then set.
int32_t read_tiff_row(RecordStream& s, TiffReader& r, int32_t w, Placement& p, PixelRow& b, int32_t& overlong);

// "YYYY:MM:DD HH:MM:SS" of the date ("dd/mm/yy") and time ("hh:mm:ss") texts: the century
// is 20 when the first digit of the year is below 9, else 19.
std::array<char, 19> tiff_date_time(std::string_view date, std::string_view time);

}  // namespace gittron

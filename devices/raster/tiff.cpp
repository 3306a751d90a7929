/*
 * Writes and reads palette TIFF files whose byte positions follow from the number of strips. A
 * save calls begin_tiff, write_tiff_colour_map, write_tiff_piece for the rows from first to last
 * and finish_tiff, in that order, because the bytes go out in sequence. Strip offsets and byte
 * counts are known only once the rows are coded, so TiffWriter keeps a copy of the first two
 * records, in which finish_tiff fills the arrays before rewriting them. A restore calls
 * read_tiff_directory first; it checks the file and fills the TiffReader, from which
 * read_tiff_colour_map and read_tiff_row then work.
 */
#include "devices/raster/tiff.hpp"

#include <algorithm>
#include <cstring>

namespace gittron {

namespace {

constexpr int32_t kPackBits = 32773;
constexpr int32_t kEntryCount = 15;
constexpr int32_t kShort = 3, kLong = 4, kRational = 5, kAscii = 2, kByte = 1;
// Bound on the codes read for one row. Code 128 gives no pixel, so without the bound a long run of
// such codes would hold read_tiff_row in its loop.
constexpr int32_t kMaxCodesPerRow = 100000;

// Bytes of the directory and its values in front of the colour map (n strips).
constexpr int64_t colour_map_at(int64_t n) { return 318 + 8 * n; }
// The colour map takes 2 * 768 = 1536 bytes, hence 318 + 1536 = 1854. With 69 strips the map lies
// at 870 and the first strip at 2406.
constexpr int64_t first_strip_at(int64_t n) { return 1854 + 8 * n; }

// Image of the front of a file, built in memory. It starts as zeros, which begin_tiff relies on to
// end its texts. The setters store big-endian and check no position, so callers must stay within
// the three records.
struct Head {
    std::array<std::uint8_t, 3 * kRecordBytes> b{};
    void u16(int64_t at, int32_t v) {
        b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>((v >> 8) & 255);
        b[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(v & 255);
    }
    void u32(int64_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>((v >> (24 - 8 * k)) & 255);
    }
    // Directory entry k (from 0): tag, type, count, value (a SHORT stands in the first two bytes).
    void entry(int k, int32_t tag, int32_t type, uint32_t count, uint32_t value) {
        // The entries begin behind the 8-byte file header and the 2-byte entry count. Entry 5 lies
        // at 70 and its value at 78; the 15 entries end at 190.
        const int64_t at = 10 + 12 * k;
        u16(at, tag);
        u16(at + 2, type);
        u32(at + 4, count);
        if (type == kShort && count == 1) {
            u16(at + 8, static_cast<int32_t>(value));
        } else {
            u32(at + 8, value);
        }
    }
};

uint32_t get_u32(const std::uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Copies bytes written at file position at into the kept records and drops what lies beyond them.
// finish_tiff rewrites whole records, so it needs the bytes around the strip arrays as well.
void keep_in_head(TiffWriter& t, int64_t at, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int64_t k = at + static_cast<int64_t>(i);
        if (k >= kTiffHeadBytes) return;
        t.head[static_cast<std::size_t>(k)] = bytes[i];
    }
}

}  // namespace

std::array<char, 19> tiff_date_time(std::string_view date, std::string_view time) {
    const auto at = [](std::string_view text, std::size_t i) { return i < text.size() ? text[i] : '0'; };
    const bool twenty = at(date, 6) < '9';
    // Picked by position: "24/12/99" and "08:30:05" become "1999:12:24 08:30:05", while the year
    // "24" gives 2024. Characters missing from a short text become '0'. No zero byte ends the
    // array, so it must be passed on with its size.
    const std::array<char, 19> out{twenty ? '2' : '1', twenty ? '0' : '9', at(date, 6), at(date, 7), ':',
                                   at(date, 3), at(date, 4), ':', at(date, 0), at(date, 1), ' ',
                                   at(time, 0), at(time, 1), ':', at(time, 3), at(time, 4), ':', at(time, 6),
                                   at(time, 7)};
    return out;
}

void begin_tiff(RecordStream& s, TiffWriter& t, int32_t width, int32_t height, const RasterHeader& own,
                std::string_view date_time) {
    t = TiffWriter{};
    t.width = width;
    t.height = height;
    // A height of 480 gives 480 / 64 = 7 rows per strip and (480 + 6) / 7 = 69 strips, the last
    // with 4 rows.
    t.rows_per_strip = tiff_rows_per_strip(height);
    t.strip_count = tiff_strip_count(height);
    const int64_t n = t.strip_count;
    Head h;
    h.b[0] = 'M';
    h.b[1] = 'M';
    h.u16(2, 42);
    h.u32(4, 8);
    h.u16(8, kEntryCount);
    const auto at = [n](int64_t base) { return static_cast<uint32_t>(base + 8 * n); };
    // TIFF wants the entries in ascending order of tag. A new one must go in at its place, with
    // kEntryCount and the fixed positions behind the directory changed to match.
    h.entry(0, 256, kLong, 1, static_cast<uint32_t>(width));
    h.entry(1, 257, kLong, 1, static_cast<uint32_t>(height));
    h.entry(2, 258, kShort, 1, 8);
    h.entry(3, 259, kShort, 1, kPackBits);
    h.entry(4, 262, kShort, 1, 3);
    h.entry(5, 273, kLong, static_cast<uint32_t>(n), kTiffArraysOffset);
    h.entry(6, 278, kLong, 1, static_cast<uint32_t>(t.rows_per_strip));
    h.entry(7, 279, kLong, static_cast<uint32_t>(n), static_cast<uint32_t>(kTiffArraysOffset + 4 * n));
    h.entry(8, 282, kRational, 1, at(194));
    h.entry(9, 283, kRational, 1, at(202));
    h.entry(10, 296, kShort, 1, 2);
    h.entry(11, 305, kAscii, 12, at(210));
    h.entry(12, 306, kAscii, 20, at(222));
    h.entry(13, 320, kShort, 768, at(318));
    h.entry(14, kOwnHeaderTag, kByte, kTiffHeaderBytes, at(242));
    h.u32(190, 0);
    h.u32(at(194), 93);
    h.u32(at(198), 1);
    h.u32(at(202), 93);
    h.u32(at(206), 1);
    std::memcpy(h.b.data() + at(210), "GITTRON99  ", 11);
    // At most 19 characters are copied, so the twentieth byte counted in the entry stays zero and
    // ends the text.
    std::memcpy(h.b.data() + at(222), date_time.data(), std::min<std::size_t>(date_time.size(), 19));
    encode_raster_header(own, std::span<std::uint8_t>(h.b.data() + at(242), kTiffHeaderBytes));
    // Only the part in front of the colour map goes out here. write_tiff_colour_map must follow
    // directly, as entry 13 already points to this position.
    const std::span<const std::uint8_t> bytes(h.b.data(), static_cast<std::size_t>(colour_map_at(n)));
    UNFMOP(s, bytes);
    keep_in_head(t, 0, bytes);
    t.offsets[1] = static_cast<uint32_t>(first_strip_at(n));
}

void write_tiff_colour_map(RecordStream& s, TiffWriter& t, const FilePalette& palette) {
    std::array<std::uint8_t, 2 * 3 * kPaletteEntries> map{};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kPaletteEntries; ++i) {
            // The file holds all the reds, then the greens, then the blues, while FilePalette
            // keeps the three of an entry together. Storing v twice makes v * 257, so 255 becomes
            // the full 65535.
            const std::uint8_t v = palette.rgb[static_cast<std::size_t>(3 * i + c)];
            map[static_cast<std::size_t>(2 * (c * kPaletteEntries + i))] = v;
            map[static_cast<std::size_t>(2 * (c * kPaletteEntries + i) + 1)] = v;
        }
    }
    UNFMOP(s, map);
    keep_in_head(t, colour_map_at(t.strip_count), map);
}

void write_tiff_piece(RecordStream& s, TiffWriter& t, std::span<const int32_t> pixels, bool row_end, CodedRow& coded) {
    const int32_t n = encode_packbits(pixels, std::span<std::uint8_t>(coded.data(), coded.capacity));
    UNFMOP(s, std::span<const std::uint8_t>(coded.data(), static_cast<std::size_t>(n)));
    t.strip_bytes += n;
    if (!row_end) return;
    t.rows_written += 1;
    // A strip closes after its full number of rows or, if the last one is shorter, at the height
    // of the picture. A height of 129 gives 2 rows per strip: 64 strips close on the remainder,
    // the 65th on the last row.
    if (t.rows_written % t.rows_per_strip != 0 && t.rows_written != t.height) return;
    if (t.strip > t.strip_count) return;
    t.counts[t.strip] = static_cast<uint32_t>(t.strip_bytes);
    // Strips lie back to back, so each offset is the one before plus its bytes, starting from the
    // offsets[1] that begin_tiff set.
    if (t.strip < t.strip_count) t.offsets[t.strip + 1] = t.offsets[t.strip] + static_cast<uint32_t>(t.strip_bytes);
    t.strip += 1;
    t.strip_bytes = 0;
}

void finish_tiff(RecordStream& s, TiffWriter& t) {
    const int64_t n = t.strip_count;
    Head h;
    std::copy(t.head.begin(), t.head.end(), h.b.begin());
    for (int64_t k = 1; k <= n; ++k) {
        h.u32(kTiffArraysOffset + 4 * (k - 1), t.offsets[static_cast<int>(k)]);
        h.u32(kTiffArraysOffset + 4 * n + 4 * (k - 1), t.counts[static_cast<int>(k)]);
    }
    // One strip: its offset and byte count stand in the directory entries themselves.
    if (n == 1) {
        h.entry(5, 273, kLong, 1, t.offsets[1]);
        h.entry(7, 279, kLong, 1, t.counts[1]);
    }
    end_stream(s);
    // Rounded up, so that the records cover the arrays to their last byte. What follows the arrays
    // in the last of them comes from the kept head.
    const int64_t records = (kTiffArraysOffset + 8 * n + kRecordBytes - 1) / kRecordBytes;
    for (int64_t r = 0; r < records; ++r) {
        rewrite_record(s, static_cast<int32_t>(r + 1),
                       std::span<const std::uint8_t, kRecordBytes>(h.b.data() + r * kRecordBytes, kRecordBytes));
    }
}

// Collects the values in whatever order the entries stand and checks them afterwards. A missing
// own header is tested first, so such a file counts as foreign even if its sizes would also be
// refused.
int32_t read_tiff_directory(RecordStream& s, TiffReader& r, RasterHeader& own) {
    r = TiffReader{};
    const auto damaged = [&r](RasterRefusal why) {
        r.refusal = why;
        return kTiffDamaged;
    };
    uint32_t directory = 0;
    int32_t entries = 0;
    if (!read_u32_at(s, 4, directory) || !UNFMN2(s, directory, entries)) return damaged(RasterRefusal::cut_short);
    if (entries < 1) return damaged(RasterRefusal::unreadable);
    int32_t compression = 1;
    uint32_t strip_values = 0, strip_count = 0, count_values = 0, count_count = 0;
    int32_t strip_type = kLong, count_type = kLong;
    int64_t own_header_at = -1;
    for (int32_t k = 0; k < entries; ++k) {
        std::array<std::uint8_t, 12> e{};
        if (!UNFMN1(s, static_cast<int64_t>(directory) + 2 + 12 * static_cast<int64_t>(k), e)) {
            return damaged(RasterRefusal::cut_short);
        }
        const int32_t tag = e[0] * 256 + e[1];
        const int32_t type = e[2] * 256 + e[3];
        const uint32_t count = get_u32(&e[4]);
        const uint32_t value = type == kShort && count == 1 ? uint32_t{e[8]} * 256 + e[9] : get_u32(&e[8]);
        switch (tag) {
            // Limited first, because a larger unsigned value would turn negative in the cast; the
            // width is then refused as too large.
            case 256: r.width = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); break;
            case 257: r.height = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); break;
            case 259:
                compression = static_cast<int32_t>(value);
                if (compression != kPackBits) return kTiffForeign;
                break;
            case 273:
                strip_values = value;
                strip_count = count;
                strip_type = type;
                break;
            case 278: r.rows_per_strip = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); break;
            case 279:
                count_values = value;
                count_count = count;
                count_type = type;
                break;
            case 320: r.colour_map_offset = value; break;
            case kOwnHeaderTag:
                if (count >= static_cast<uint32_t>(kOwnHeaderBytes)) own_header_at = value;
                break;
            default: break;
        }
    }
    if (own_header_at < 0) return kTiffForeign;
    if (r.width > kRasterRowPixels) return damaged(RasterRefusal::too_large);
    if (r.width < 1 || r.height < 1) return damaged(RasterRefusal::size_does_not_fit);
    if (r.colour_map_offset < 0) return damaged(RasterRefusal::bad_palette);
    if (strip_count < 1 || strip_count > static_cast<uint32_t>(kMaxTiffStrips)) {
        return damaged(RasterRefusal::size_does_not_fit);
    }
    // Without this entry, or with a value above the height, one strip holds the whole picture.
    // From here on the value is at least 1, as the divisions here and in read_tiff_row need.
    if (r.rows_per_strip < 1 || r.rows_per_strip > r.height) r.rows_per_strip = r.height;
    // Strips needed, rounded up without a sum that could overflow: 480 rows at 7 give 479 / 7 + 1
    // = 69. A file may list more than it needs.
    if ((r.height - 1) / r.rows_per_strip + 1 > static_cast<int32_t>(strip_count)) {
        return damaged(RasterRefusal::size_does_not_fit);
    }
    r.strip_count = static_cast<int32_t>(strip_count);
    // One value stands in the entry itself; more stand in an array at its offset.
    const auto array_value = [&s](uint32_t values, uint32_t n, int32_t type, int32_t k, uint32_t& v) {
        if (n == 1) {
            v = values;
            return true;
        }
        const int64_t size = type == kShort ? 2 : 4;
        // k counts from 1: the third LONG of an array at 194 lies at 194 + 4 * 2 = 202.
        const int64_t at = static_cast<int64_t>(values) + size * (k - 1);
        int32_t v16 = 0;
        if (size == 2 ? !UNFMN2(s, at, v16) : !read_u32_at(s, at, v)) return false;
        if (size == 2) v = static_cast<uint32_t>(v16);
        return true;
    };
    for (int32_t k = 1; k <= r.strip_count; ++k) {
        if (!array_value(strip_values, strip_count, strip_type, k, r.offsets[k])) return damaged(RasterRefusal::cut_short);
    }
    // Every strip must lie within the file: its offset, and its byte count where the file
    // gives one for each strip.
    const int64_t file_size = s.file_size;
    // A file size below 0 skips the test. Without a matching list of byte counts a strip is taken
    // as one byte long, so only its start is tested.
    for (int32_t k = 1; k <= r.strip_count && file_size >= 0; ++k) {
        uint32_t bytes = 1;
        if (count_count == strip_count && !array_value(count_values, count_count, count_type, k, bytes)) {
            return damaged(RasterRefusal::cut_short);
        }
        if (static_cast<int64_t>(r.offsets[k]) + bytes > file_size) return damaged(RasterRefusal::cut_short);
    }
    if (file_size >= 0 && r.colour_map_offset + 2 * 3 * kPaletteEntries > file_size) {
        return damaged(RasterRefusal::cut_short);
    }
    std::array<std::uint8_t, kOwnHeaderBytes> bytes{};
    if (!UNFMN1(s, own_header_at, bytes)) return damaged(RasterRefusal::cut_short);
    const RasterRefusal why = decode_raster_header_checked(bytes, own);
    if (why != RasterRefusal::none) return damaged(why);
    // The size stands in the file twice. Both must agree, since the restore takes its width from
    // the own header's corners while the rows follow the TIFF entries.
    if (own.x1 - own.x0 + 1 != r.width || own.y1 - own.y0 + 1 != r.height) {
        return damaged(RasterRefusal::size_does_not_fit);
    }
    return kTiffReadable;
}

bool read_tiff_colour_map(RecordStream& s, const TiffReader& r, FilePalette& palette) {
    std::array<std::uint8_t, 2 * 3 * kPaletteEntries> map{};
    if (!UNFMN1(s, r.colour_map_offset, map)) return false;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kPaletteEntries; ++i) {
            palette.rgb[static_cast<std::size_t>(3 * i + c)] = map[static_cast<std::size_t>(2 * (c * kPaletteEntries + i) + 1)];
        }
    }
    return true;
}

int32_t read_tiff_row(RecordStream& s, TiffReader& r, int32_t w, Placement& p, PixelRow& b, int32_t& overlong) {
    start_row(p);
    overlong = 0;
    // The first row of a strip takes its start from the offsets; later rows go on where the codes
    // of the previous one ended. Rows must therefore be read in sequence.
    if (r.row % r.rows_per_strip == 0) {
        const int32_t strip = r.row / r.rows_per_strip + 1;
        if (strip > r.strip_count) return -1;
        r.next_offset = r.offsets[strip];
    }
    r.row += 1;
    int32_t n = 0;
    std::uint8_t c = 0, v = 0;
    for (int32_t codes = 0; n < w && codes < kMaxCodesPerRow; ++codes) {
        if (!get_byte_at(s, r.next_offset, c)) return -1;
        // Codes 0 to 127 bring c + 1 single pixels, so 2 is followed by three bytes. Bytes past w
        // are still read, to leave next_offset behind the whole code.
        if (c < 128) {
            for (int32_t k = 0; k <= c; ++k) {
                if (!get_byte_at(s, r.next_offset, v)) return -1;
                if (++n <= w) place_pixel(p, b, n, v);
            }
        } else if (c > 128) {
            if (!get_byte_at(s, r.next_offset, v)) return -1;
            // Codes from 129 repeat one byte, so 254 gives three pixels. Code 128 enters neither
            // branch.
            const int32_t count = 257 - c;
            for (int32_t k = 0; k < count; ++k) {
                if (++n <= w) place_pixel(p, b, n, v);
            }
        }
    }
    // n counts on past w although nothing more is placed: with w = 10, eight pixels and a run of
    // five leave overlong at 13.
    if (n > w) overlong = n;
    return 0;
}

}  // namespace gittron

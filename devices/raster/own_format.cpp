/*
 * Reads and writes raster files in the program's own format through record streams. A restore
 * first checks the whole file with read_own_head, then takes the rows in sequence with
 * read_own_row. For rows wanted in another order, index_own_rows notes where each begins and
 * read_own_row_at fetches one by its offset. Writing follows the file's order, header and palette
 * first, then row after row.
 */
#include "devices/raster/own_format.hpp"

#include <array>

namespace gittron {

bool read_own_header(RecordStream& s, RasterHeader& h) {
    std::array<std::uint8_t, kOwnHeaderBytes> bytes{};
    return UNFMIN(s, bytes) && decode_raster_header(bytes, h);
}

bool read_own_palette(RecordStream& s, int32_t entries, FilePalette& palette) {
    return UNFMIN(s, std::span<std::uint8_t>(palette.rgb.data(), static_cast<std::size_t>(3 * entries)));
}

namespace {

// Where the rows of a header end in the file, walked through their coded lengths on a
// stream of their own (the caller's stays where it is).
RasterRefusal own_rows_refusal(int unit, const RasterHeader& h, int64_t file_size) {
    if (file_size < 0) return RasterRefusal::none;
    const int64_t w = h.x1 - h.x0 + 1, rows = h.y1 - h.y0 + 1;
    int64_t at = own_rows_offset(h);
    if (h.plain != 0) {
        at += w * rows;
    } else {
        // UNFMN1 replaces the stream's record buffer, so walking on the caller's stream would
        // spoil its next sequential read.
        RecordStream walk;
        start_input_stream(walk, unit);
        for (int64_t k = 0; k < rows; ++k) {
            std::array<std::uint8_t, 2> length{};
            if (!UNFMN1(walk, at, length)) return RasterRefusal::cut_short;
            // A packed row of w pixels takes 1 to w code bytes.
            const int64_t n = length[0] + 256 * length[1];
            if (n < 1 || n > w) return RasterRefusal::size_does_not_fit;
            at += 2 + n;
        }
    }
    // The walk reads only the lengths of packed rows, so codes of the last row that run past the
    // end show up here.
    if (at > file_size) return RasterRefusal::cut_short;
    // The last record is filled with zeros, no more.
    if (file_size - at > kRecordBytes) return RasterRefusal::size_does_not_fit;
    return RasterRefusal::none;
}

}  // namespace

// On success the stream stands at the first row, ready for read_own_row. h is set only when the
// rows fit too, but palette may already be overwritten when the file is refused.
RasterRefusal read_own_head(RecordStream& s, RasterHeader& h, FilePalette& palette) {
    std::array<std::uint8_t, kOwnHeaderBytes> bytes{};
    if (!UNFMIN(s, bytes)) return RasterRefusal::cut_short;
    RasterHeader read;
    const RasterRefusal why = decode_raster_header_checked(bytes, read);
    if (why != RasterRefusal::none) return why;
    if (!read_own_palette(s, read.palette_size, palette)) return RasterRefusal::cut_short;
    const RasterRefusal rows = own_rows_refusal(s.unit, read, s.file_size);
    if (rows == RasterRefusal::none) h = read;
    return rows;
}

namespace {

// Pixels of one coded row (plain: w bytes) into b.
int32_t decode_own_row(std::span<const std::uint8_t> code, int32_t plain, int32_t w, Placement& p, PixelRow& b) {
    start_row(p);
    if (plain == 0) return unpack_own_row(code, w, p, b);
    for (int32_t n = 1; n <= w; ++n) place_pixel(p, b, n, code[static_cast<std::size_t>(n - 1)]);
    return kRowRead;
}

// Low byte first: the bytes 44 and 1 give 44 + 256 = 300.
int32_t coded_length(const std::array<std::uint8_t, 2>& length) { return length[0] + 256 * length[1]; }

}  // namespace

int32_t read_own_row(RecordStream& s, int32_t plain, int32_t w, CodedRow& coded, Placement& p, PixelRow& b) {
    int32_t n = w;
    if (plain == 0) {
        std::array<std::uint8_t, 2> length{};
        if (!UNFMIN(s, length)) return kRowUnreadable;
        n = coded_length(length);
    }
    // Two length bytes can announce up to 65535, so the length is tested before the span over
    // coded is made.
    if (n > kCodedRowBytes) return kRowUnreadable;
    const std::span<std::uint8_t> code(coded.data(), static_cast<std::size_t>(n));
    if (!UNFMIN(s, code)) return kRowUnreadable;
    return decode_own_row(code, plain, w, p, b);
}

// Packed rows are found by hopping from length to length, plain ones by arithmetic without a read,
// so a short plain file shows only when a row is read. With 256 palette entries and w = 800 the
// first offsets are 843 and 1643.
bool index_own_rows(RecordStream& s, const RasterHeader& h, int32_t w, int32_t rows, std::span<uint32_t> offsets) {
    int64_t at = own_rows_offset(h);
    for (int32_t k = 0; k < rows; ++k) {
        if (at > UINT32_MAX) return false;
        offsets[static_cast<std::size_t>(k)] = static_cast<uint32_t>(at);
        if (h.plain != 0) {
            at += w;
            continue;
        }
        std::array<std::uint8_t, 2> length{};
        if (!UNFMN1(s, at, length)) return false;
        at += 2 + coded_length(length);
    }
    return true;
}

int32_t read_own_row_at(RecordStream& s, int64_t offset, int32_t plain, int32_t w, CodedRow& coded, Placement& p,
                        PixelRow& b) {
    int32_t n = w;
    if (plain == 0) {
        std::array<std::uint8_t, 2> length{};
        if (!UNFMN1(s, offset, length)) return kRowUnreadable;
        n = coded_length(length);
        offset += 2;
    }
    if (n > kCodedRowBytes) return kRowUnreadable;
    const std::span<std::uint8_t> code(coded.data(), static_cast<std::size_t>(n));
    if (!UNFMN1(s, offset, code)) return kRowUnreadable;
    return decode_own_row(code, plain, w, p, b);
}

// The whole palette table is written whatever h says, while own_rows_offset finds the rows through
// palette_size, so the stored size must match the table.
void write_own_header(RecordStream& s, const RasterHeader& h, const FilePalette& palette) {
    std::array<std::uint8_t, kOwnHeaderBytes> bytes{};
    encode_raster_header(h, bytes);
    UNFMOP(s, bytes);
    UNFMOP(s, palette.rgb);
}

int32_t write_own_row(RecordStream& s, int32_t plain, std::span<const int32_t> pixels, CodedRow& coded) {
    if (plain != 0) {
        for (std::size_t i = 0; i < pixels.size(); ++i) coded.data()[i] = static_cast<std::uint8_t>(pixels[i]);
        UNFMOP(s, std::span<const std::uint8_t>(coded.data(), pixels.size()));
        return 0;
    }
    int32_t length = 0;
    // The row is packed in full before anything goes out, as its length precedes the codes and a
    // refused pixel must leave the stream unchanged.
    if (pack_own_row(pixels, std::span<std::uint8_t>(coded.data(), coded.capacity), length) != 0) return 1;
    const std::array<std::uint8_t, 2> prefix{static_cast<std::uint8_t>(length & 255), static_cast<std::uint8_t>(length >> 8)};
    UNFMOP(s, prefix);
    UNFMOP(s, std::span<const std::uint8_t>(coded.data(), static_cast<std::size_t>(length)));
    return 0;
}

}  // namespace gittron

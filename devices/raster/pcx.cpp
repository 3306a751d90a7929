#include "devices/raster/pcx.hpp"

#include <array>

#include "platform/runtime_units.hpp"

namespace gittron {

namespace {

int32_t le16(const std::array<std::uint8_t, kPcxHeaderBytes>& b, int at) {
    return b[static_cast<std::size_t>(at - 1)] + 256 * b[static_cast<std::size_t>(at)];
}

void put_le16(std::array<std::uint8_t, kPcxHeaderBytes>& b, int at, int32_t v) {
    b[static_cast<std::size_t>(at - 1)] = static_cast<std::uint8_t>(v & 255);
    b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>((v >> 8) & 255);
}

constexpr int32_t kPaletteMarker = 12;
constexpr int32_t kPaletteSearch = 100000;
constexpr int64_t kPaletteFillLimit = 255 + kRecordBytes;  // zero bytes before the marker, at most

}  // namespace

RasterRefusal read_pcx_header(RecordStream& s, PcxReader& r) {
    std::array<std::uint8_t, kPcxHeaderBytes> b{};
    if (!UNFMIN(s, b)) return RasterRefusal::cut_short;
    r.x0 = le16(b, 5);
    r.y0 = le16(b, 7);
    r.x1 = le16(b, 9);
    r.y1 = le16(b, 11);
    r.bytes_per_row = le16(b, 67);
    const int32_t w = r.x1 - r.x0 + 1;
    if (b[65] != 1) return RasterRefusal::unreadable;
    if (w > kRasterRowPixels) return RasterRefusal::too_large;
    if (w < 1 || r.y1 < r.y0 || r.bytes_per_row < w) return RasterRefusal::size_does_not_fit;
    return RasterRefusal::none;
}

namespace {

// Passes over the codes of one row as read_pcx_row takes them; false at the file's end.
bool skip_pcx_row(RecordStream& s, int32_t bytes_per_row) {
    int32_t n = 0;
    std::uint8_t c = 0, v = 0;
    while (n < bytes_per_row) {
        if (!get_byte(s, c)) return false;
        if (c > 192) {
            if (!get_byte(s, v)) return false;
            n += c - 192;
        } else {
            n += 1;
        }
    }
    return true;
}

}  // namespace

RasterRefusal pcx_rows_refusal(int unit, const PcxReader& r, bool end_palette) {
    RecordStream s;
    start_input_stream(s, unit);
    std::array<std::uint8_t, kPcxHeaderBytes> head{};
    if (!UNFMIN(s, head)) return RasterRefusal::cut_short;
    for (int32_t row = r.y0; row <= r.y1; ++row) {
        if (!skip_pcx_row(s, r.bytes_per_row)) return RasterRefusal::cut_short;
    }
    const int64_t at = static_cast<int64_t>(s.record_number - 1) * kRecordBytes + s.position;
    if (end_palette) {
        // The writer fills at most 1279 bytes between the rows and the palette marker; more
        // left over means the header's size does not fit the rows stored.
        if (at > s.file_size - 769) return RasterRefusal::cut_short;
        return s.file_size - 769 - at <= kPaletteFillLimit ? RasterRefusal::none : RasterRefusal::size_does_not_fit;
    }
    std::uint8_t c = 0;
    for (int32_t k = 0;; ++k) {
        if (!get_byte(s, c)) return RasterRefusal::cut_short;
        if (c == kPaletteMarker) break;
        if (k + 1 >= kPaletteSearch) return RasterRefusal::bad_palette;
    }
    FilePalette palette;
    return UNFMIN(s, palette.rgb) ? RasterRefusal::none : RasterRefusal::cut_short;
}

int32_t read_pcx_row(RecordStream& s, const PcxReader& r, Placement& p, PixelRow& b) {
    start_row(p);
    const int32_t w = r.x1 - r.x0 + 1;
    int32_t n = 0;
    std::uint8_t c = 0, v = 0;
    while (n < r.bytes_per_row) {
        if (!get_byte(s, c)) return -1;
        int32_t count = 1;
        v = c;
        if (c > 192) {
            count = c - 192;
            if (!get_byte(s, v)) return -1;
        }
        for (int32_t k = 0; k < count && n < r.bytes_per_row; ++k) {
            if (++n <= w) place_pixel(p, b, n, v);
        }
    }
    return 0;
}

bool read_pcx_palette(RecordStream& s, FilePalette& palette) {
    std::uint8_t c = 0;
    for (int32_t k = 0;; ++k) {
        if (k >= kPaletteSearch || !get_byte(s, c)) return false;
        if (c == kPaletteMarker) break;
    }
    return UNFMIN(s, palette.rgb);
}

bool read_pcx_end_palette(int unit, FilePalette& palette) {
    RecordStream end;
    start_input_stream(end, unit);
    const int64_t size = end.file_size;
    std::array<std::uint8_t, 1> marker{};
    if (size < kPcxHeaderBytes + 769 || !UNFMN1(end, size - 769, marker) || marker[0] != kPaletteMarker) return false;
    return UNFMN1(end, size - 768, palette.rgb);
}

void write_pcx_header(RecordStream& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bytes_per_row) {
    std::array<std::uint8_t, kPcxHeaderBytes> b{};
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    put_le16(b, 5, x0);
    put_le16(b, 7, y0);
    put_le16(b, 9, x1);
    put_le16(b, 11, y1);
    put_le16(b, 13, 93);
    put_le16(b, 15, 93);
    b[65] = 1;
    put_le16(b, 67, bytes_per_row);
    UNFMOP(s, b);
}

void write_pcx_piece(RecordStream& s, std::span<const int32_t> pixels, CodedRow& coded) {
    const int32_t n = encode_pcx_row(pixels, std::span<std::uint8_t>(coded.data(), coded.capacity));
    UNFMOP(s, std::span<const std::uint8_t>(coded.data(), static_cast<std::size_t>(n)));
}

void write_pcx_palette(RecordStream& s, const FilePalette& palette) {
    put_byte(s, kPaletteMarker);
    UNFMOP(s, palette.rgb);
    // The file ends with the palette, where readers look for it (769 bytes before the end).
    // The marker follows the last row at once: netpbm's pcxtoppm takes the byte after the
    // rows as the marker and refuses a file with zero bytes between (our reader takes both).
    const int64_t size = s.stream_bytes;
    if (s.position > 0) end_stream(s);
    if (truncate_direct(s.unit, size) != Io::ok) s.failed = 1;
}

}  // namespace gittron

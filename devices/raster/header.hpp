// The own raster header: 75 bytes (76 in the TIFF private tag) that carry the saved area
// and the colour set-up, so that a restore brings the colour set-up back with the picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/fixed_array.hpp"
#include "common/palette.hpp"

namespace gittron {

inline constexpr int kOwnHeaderBytes = 75;
inline constexpr int kTiffHeaderBytes = 76;

// The values of one header, as stored (0 steps or main colours stand for the defaults).
struct RasterHeader {
    int32_t plain = 0;  // 1: own-format rows plain ("P"); 0 packed ("S")
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t colour_steps = 19;
    int32_t main_colours = 13;
    int32_t setup_code = 0;
    int32_t palette_size = 256;
    int32_t main_entries = kMainColourTable;
    int32_t lighting_flag = 0;
    FixedArray<int32_t, 4> lighting{};  // lightness floor, lightness margin, saturation boost, warm tint
    int32_t background_by_code = 0;     // 1: the background was given as a colour code
    int32_t background_code = 0;        // step * 1000 + main colour
    int32_t background_packed = 0;      // hue + 1000 * lightness + 1000000 * saturation
    FixedArray<int32_t, kMainColourTable> hue{};
    FixedArray<int32_t, kMainColourTable> saturation{};
};

// Why a raster file is refused before its picture is announced: a file the reader does not
// know at all, one that ends before what its header announces, a picture wider than a row
// buffer, a palette or colour layout that does not fit, and a size that does not fit the
// rows stored behind the header.
enum class RasterRefusal { none, unreadable, cut_short, too_large, bad_palette, size_does_not_fit };

// The palette of a raster file: red, green, blue of palette indices 0-255.
struct FilePalette {
    std::array<std::uint8_t, 3 * kPaletteEntries> rgb{};
};

// The header of the current colour set-up for an area (x0 .. x1, rows y0 .. y1).
RasterHeader header_of_colour_set_up(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t plain);
// Builds the header bytes (bytes beyond 75 are zero).
void encode_raster_header(const RasterHeader& h, std::span<std::uint8_t> bytes);
// Reads header bytes. False when they do not begin with "GTN9" or when a value does not
// fit (a palette of more than 256 entries, more than 13 main-colour entries, more colour
// steps times main colours than the palette holds, an empty or too wide area).
bool decode_raster_header(std::span<const std::uint8_t> bytes, RasterHeader& h);
// The same, telling why a header is refused (none when it is taken).
RasterRefusal decode_raster_header_checked(std::span<const std::uint8_t> bytes, RasterHeader& h);
// Puts the colour words of a header read into the colour model.
void apply_raster_header(const RasterHeader& h);

// Steps and main colours of a header with their defaults (0 reads as 19 and 13).
inline int32_t header_steps(const RasterHeader& h) { return h.colour_steps == 0 ? 19 : h.colour_steps; }
inline int32_t header_main_colours(const RasterHeader& h) { return h.main_colours == 0 ? 13 : h.main_colours; }

}  // namespace gittron

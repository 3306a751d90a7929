// Row codes of the raster files and the placement of decoded pixels: the own format's
// run-length code, the PCX row code and PackBits (TIFF), each coding one row (or one
// piece of a row) of palette indices by itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "common/fixed_array.hpp"
#include "devices/raster/records.hpp"
#include "devices/text_area.hpp"

namespace gittron {

// Longest row of a picture or a file, in pixels.
inline constexpr int kRasterRowPixels = kRasterRowLength;
// Coded bytes of one row: room for the worst case of every code.
inline constexpr int kCodedRowBytes = 2 * kRasterRowPixels + 64;

using PixelRow = FixedArray<int32_t, kRasterRowPixels>;
using CodedRow = FixedArray<std::uint8_t, kCodedRowBytes>;

// Where the n-th pixel of a file row goes in the row to draw: mode 0 one file pixel per
// window pixel, 1 shrink by a factor (pixels whose counter mod factor exceeds the
// threshold are dropped), -1 the window of one tile (x offset < n <= x offset + width).
struct Placement {
    int32_t mode = 0;
    float factor = 1.0f;
    float threshold = 1.0f;
    int32_t x_offset = 0;
    int32_t width = 0;   // area width W
    int32_t drops = 0;   // pixels dropped in this row (shrink)
    int32_t last = 0;    // last position computed
};

// Starts a row: no drops, nothing placed.
inline void start_row(Placement& p) {
    p.drops = 0;
    p.last = 0;
}

// Places file pixel n (from 1) of value v into row b.
inline void place_pixel(Placement& p, PixelRow& b, int32_t n, int32_t v) {
    int32_t m = n;
    if (p.mode == 1) {
        if (std::fmod(static_cast<float>(n), p.factor) > p.threshold) {
            p.drops += 1;
            return;
        }
        m = n - p.drops;
    } else if (p.mode == -1) {
        m = n - p.x_offset;
        if (m > p.width) return;
    }
    p.last = m;
    if (m >= 1 && m <= kRasterRowPixels) b[m] = v;
}

// Own format. Packs pixels (values 0-253) into out; returns the row error: 0, or 1 when a
// pixel is 254 or 255 (nothing more is packed). length = coded bytes.
int32_t pack_own_row(std::span<const int32_t> pixels, std::span<std::uint8_t> out, int32_t& length);
// What reading one coded row of a file gives: the row; a row that a pixel of its own takes
// past the file width (the restore stops there as when interrupted, without a message);
// codes or a file that cannot be read.
inline constexpr int32_t kRowRead = 0;
inline constexpr int32_t kRowPastWidth = 1;
inline constexpr int32_t kRowUnreadable = -1;

// Unpacks coded bytes into the pixels of a row w wide. Repetitions that run past w are
// placed as far as the row buffer goes; a single pixel past w gives kRowPastWidth, a
// repetition without a value before it or without its counts kRowUnreadable.
int32_t unpack_own_row(std::span<const std::uint8_t> code, int32_t w, Placement& p, PixelRow& b);

// PCX row code of pixels; returns the coded length.
int32_t encode_pcx_row(std::span<const int32_t> pixels, std::span<std::uint8_t> out);
// PackBits code of pixels; returns the coded length.
int32_t encode_packbits(std::span<const int32_t> pixels, std::span<std::uint8_t> out);

}  // namespace gittron

/*
 * Converts the current colour set-up and picture area to header bytes and back. On saving, the
 * global parameter block and colour tables are gathered into a RasterHeader, which is then
 * encoded. On restoring, the bytes are decoded and checked first, and a separate call puts the
 * result into the same globals, so a refused header changes no colour state. Encoder and decoder
 * share one fixed layout with byte positions counted from 1, so a change to one needs the same
 * change in the other.
 */
#include "devices/raster/header.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/parameter_block.hpp"
#include "devices/raster/row_codes.hpp"

namespace gittron {

namespace {

// High byte first; only the low 16 bits survive, so 300 is stored as 1, 44 and a negative value
// would read back as positive.
void put16(std::span<std::uint8_t> b, int at, int32_t v) {
    b[static_cast<std::size_t>(at - 1)] = static_cast<std::uint8_t>((v >> 8) & 255);
    b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v & 255);
}

void put8(std::span<std::uint8_t> b, int at, int32_t v) { b[static_cast<std::size_t>(at - 1)] = static_cast<std::uint8_t>(v & 255); }

int32_t get16(std::span<const std::uint8_t> b, int at) {
    return b[static_cast<std::size_t>(at - 1)] * 256 + b[static_cast<std::size_t>(at)];
}

int32_t get8(std::span<const std::uint8_t> b, int at) { return b[static_cast<std::size_t>(at - 1)]; }

}  // namespace

// Palette size and main-entry count keep the defaults of RasterHeader, so all kMainColourTable
// entries are filled here.
RasterHeader header_of_colour_set_up(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t plain) {
    const ParameterBlock& p = parameters;
    RasterHeader h;
    h.plain = plain;
    h.x0 = x0;
    h.x1 = x1;
    h.y0 = y0;
    h.y1 = y1;
    h.colour_steps = p.colour_steps;
    h.main_colours = p.main_colour_count;
    h.setup_code = p.colour_setup_code;
    h.lighting_flag = p.lighting_switch != 0 ? 1 : 0;
    h.lighting[1] = p.lightness_floor;
    h.lighting[2] = p.lightness_margin;
    h.lighting[3] = p.saturation_boost;
    h.lighting[4] = p.warm_tint;
    h.background_by_code = p.background_mode != 0 ? 1 : 0;
    h.background_code = p.background_step_code;
    h.background_packed = p.background_colour_code;
    for (int m = 1; m <= kMainColourTable; ++m) {
        h.hue[m] = colour_tables.hue[m];
        h.saturation[m] = colour_tables.saturation[m];
    }
    return h;
}

// The span must hold every position written; its size is not checked here.
void encode_raster_header(const RasterHeader& h, std::span<std::uint8_t> bytes) {
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    std::memcpy(bytes.data(), "GTN99", 5);
    put8(bytes, 6, h.plain != 0 ? 'P' : 'S');
    put16(bytes, 7, h.x0);
    put16(bytes, 9, h.x1);
    put16(bytes, 11, h.y0);
    put16(bytes, 13, h.y1);
    put8(bytes, 15, h.colour_steps);
    put8(bytes, 16, h.main_colours);
    // The sign travels as 1000 added to the lower part: -12345 is stored as 12 and 1345, and 12345
    // as 12 and 345.
    const int32_t setup = std::abs(h.setup_code);
    put16(bytes, 17, setup / 1000);
    put16(bytes, 19, setup % 1000 + (h.setup_code < 0 ? 1000 : 0));
    put16(bytes, 22, h.palette_size);
    put8(bytes, 24, h.main_entries);
    // The flag itself has no byte; the decoder infers it from a non-zero lighting value.
    if (h.lighting_flag != 0) {
        for (int k = 1; k <= 4; ++k) put8(bytes, 24 + k, h.lighting[k]);
    }
    if (h.background_by_code != 0) {
        put8(bytes, 31, h.background_code % 1000);
        put8(bytes, 32, h.background_code / 1000);
    }
    // Split by decimal digits: 45060120 gives hue 120, saturation 45 and lightness 60. The sign is
    // dropped.
    const int32_t packed = std::abs(h.background_packed);
    put16(bytes, 33, packed % 1000);
    put8(bytes, 35, packed / 1000000);
    put8(bytes, 36, (packed % 1000000) / 1000);
    const int entries = std::clamp(h.main_entries, 0, kMainColourTable);
    // Three bytes per entry: entry 1 takes positions 37 to 39, entry 13 ends at 75.
    for (int m = 1; m <= entries; ++m) {
        put16(bytes, 34 + 3 * m, h.hue[m]);
        put8(bytes, 36 + 3 * m, h.saturation[m]);
    }
}

bool decode_raster_header(std::span<const std::uint8_t> bytes, RasterHeader& h) {
    return decode_raster_header_checked(bytes, h) == RasterRefusal::none;
}

// Works on a local copy, so h keeps its old content on refusal.
RasterRefusal decode_raster_header_checked(std::span<const std::uint8_t> bytes, RasterHeader& h) {
    if (bytes.size() < static_cast<std::size_t>(kOwnHeaderBytes) || std::memcmp(bytes.data(), "GTN9", 4) != 0) {
        return RasterRefusal::unreadable;
    }
    RasterHeader r;
    r.plain = get8(bytes, 6) == 'P' ? 1 : 0;
    r.x0 = get16(bytes, 7);
    r.x1 = get16(bytes, 9);
    r.y0 = get16(bytes, 11);
    r.y1 = get16(bytes, 13);
    r.colour_steps = get8(bytes, 15);
    r.main_colours = get8(bytes, 16);
    const int32_t low = get16(bytes, 19);
    // Undoes the sign coding: 12 and 1345 give 12345, then -12345.
    r.setup_code = get16(bytes, 17) * 1000 + low % 1000;
    if (low > 999) r.setup_code = -r.setup_code;
    r.palette_size = get16(bytes, 22);
    r.main_entries = get8(bytes, 24);
    for (int k = 1; k <= 4; ++k) {
        r.lighting[k] = get8(bytes, 24 + k);
        if (r.lighting[k] != 0) r.lighting_flag = 1;
    }
    r.background_by_code = get8(bytes, 31) != 0 || get8(bytes, 32) != 0 ? 1 : 0;
    r.background_code = get8(bytes, 32) * 1000 + get8(bytes, 31);
    r.background_packed = get8(bytes, 35) * 1000000 + get8(bytes, 36) * 1000 + get16(bytes, 33);
    if (r.palette_size < 1 || r.palette_size > kPaletteEntries) return RasterRefusal::bad_palette;
    // Must precede the loop, which would otherwise index past the hue and saturation tables.
    if (r.main_entries > kMainColourTable) return RasterRefusal::bad_palette;
    for (int m = 1; m <= r.main_entries; ++m) {
        r.hue[m] = get16(bytes, 34 + 3 * m);
        r.saturation[m] = get8(bytes, 36 + 3 * m);
    }
    // Stored zeros count as their defaults here, 19 * 13 = 247.
    if (header_steps(r) * header_main_colours(r) > kMaxPaletteSteps) return RasterRefusal::bad_palette;
    // Both ends belong to the area: 0 to 639 is 640 pixels wide, and x1 = x0 - 1 gives 0, which is
    // refused.
    const int32_t w = r.x1 - r.x0 + 1, height = r.y1 - r.y0 + 1;
    if (w > kRasterRowPixels) return RasterRefusal::too_large;
    if (w < 1 || height < 1) return RasterRefusal::size_does_not_fit;
    h = r;
    return RasterRefusal::none;
}

void apply_raster_header(const RasterHeader& h) {
    ParameterBlock& p = parameters;
    p.colour_steps = header_steps(h);
    p.colour_count = p.colour_steps;
    // One more than the steps: a header with 0 steps gives 19 and 20.
    p.real_step_count = p.colour_steps + 1;
    p.main_colour_count = header_main_colours(h);
    p.colour_setup_code = h.setup_code;
    p.lighting_switch = h.lighting_flag;
    // Without the flag, the four lighting values in the parameter block stay as they were.
    if (h.lighting_flag != 0) {
        p.lightness_floor = h.lighting[1];
        p.lightness_margin = h.lighting[2];
        p.saturation_boost = h.lighting[3];
        p.warm_tint = h.lighting[4];
    }
    if (h.background_by_code != 0) {
        p.background_mode = 1;
        p.background_step_code = h.background_code;
    }
    p.background_colour_code = h.background_packed;
    // Table entries beyond the header's count keep their present colours.
    for (int m = 1; m <= std::min(h.main_entries, kMainColourTable); ++m) {
        colour_tables.hue[m] = h.hue[m];
        colour_tables.saturation[m] = h.saturation[m];
    }
}

}  // namespace gittron

// Resolution enhancement: the N x N tiles of a picture larger than the screen, each saved
// as a raster file named prefix + "gtn99_" + i + j + ".tif" (i the tile column from the
// left, j the tile row from the bottom), joined row by row into one TIFF or PCX file of
// N w x N h pixels. The merge never touches the window's palette or the colour set-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_array.hpp"
#include "devices/raster/header.hpp"
#include "devices/raster/records.hpp"
#include "devices/raster/row_codes.hpp"
#include "devices/raster/tiff.hpp"

namespace gittron {

inline constexpr int kMaxTileColumns = 8;
inline constexpr int kTileSlots = kMaxTileColumns + 1;  // the tiles of one tile row and the target
inline constexpr int kMaxTileRows = 8192;
inline constexpr int kFirstTileUnit = 50;
inline constexpr int kTargetUnit = 59;

// Tile types: 1 own format, 3 TIFF, 0 neither, -1 incomplete file, -2 missing file.
inline constexpr int32_t kTileIncomplete = -1;
inline constexpr int32_t kTileMissing = -2;

struct TileSlot {
    int32_t type = 0;
    RecordStream stream;
    RasterHeader header;
    TiffReader tiff;
    FixedArray<uint32_t, kMaxTileRows> row_offsets{};  // own format: where each stored row begins
};

struct MergeState {
    int32_t factor = 0;      // N
    int32_t target_type = 3;  // 3 TIFF, 2 PCX
    int32_t tile_width = 0, tile_height = 0;
    FixedArray<TileSlot, kMaxTileColumns> tiles{};
    RecordStream target;
    TiffWriter tiff_out;
    RasterHeader header;     // the tile header's values, as stored
    FilePalette palette;     // the last tile's palette
    Placement placement;
    PixelRow row{};          // one row of one tile
    CodedRow coded{};
};

extern MergeState merge_state;

// Name of tile (i, j): prefix (without trailing blanks) + "gtn99_" + i + j + ".tif".
std::string tile_name(std::string_view prefix, int i, int j);

// Checks that all N x N tiles exist (N = |factor| limited to 2..8) and merges them into
// the target, a TIFF file, or a PCX file when pcx_flag is set. The status word is not 0
// afterwards when the merge did not complete; the target is then not written.
void MERGER(std::string_view prefix, std::string_view target, int32_t pcx_flag, int32_t factor);

}  // namespace gittron

// Saving the picture of the drawing area into a raster file and restoring such a file into
// the drawing area, row by row: the program's own format (run-length packed or plain), PCX
// and TIFF. The file is open on the raster unit (direct access, 1024-byte records).
#pragma once

#include <cstdint>

#include "devices/raster/header.hpp"
#include "devices/raster/pcx.hpp"
#include "devices/raster/records.hpp"
#include "devices/raster/row_codes.hpp"
#include "devices/raster/tiff.hpp"

namespace gittron {

// Raster file types: on saving 0 own packed, 1 own plain, 2 PCX, 3 TIFF; on restoring
// 1 own, 2 PCX, 3 TIFF, 0 not recognised.
inline constexpr int32_t kRasterOwnPacked = 0;
inline constexpr int32_t kRasterOwn = 1;
inline constexpr int32_t kRasterPcx = 2;
inline constexpr int32_t kRasterTiff = 3;

// The message of a file or row that cannot be read.
inline constexpr const char* kReadError = " READ ERROR !! Picture cannot be restored !";

// Called after every row written or drawn, with the number of rows done (tests).
using RasterRowObserver = void (*)(int32_t rows_done);

struct RasterTransfer {
    // Drawing area in window pixels (rows counted down from the window top) and its size.
    int32_t x_min = 0, x_max = 0, top_row = 0, bottom_row = 0;
    int32_t area_width = 0, area_height = 0;
    // File extent and size.
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t file_width = 0, file_height = 0;
    // Tile offsets of a Resolution Enhancement.
    int32_t x_offset = 0, y_offset = 0;
    Placement placement;
    int32_t row_error = 0;
    int32_t file_type = 0;
    int32_t plain_rows = 0;
    int32_t main_entries = kMainColourTable;
    int32_t palette_size = kPaletteEntries;
    int32_t transparent_index = 0;
    int32_t restore_code = 0;         // the save type, or the overlay code of a restore
    int32_t option_word = 0;          // the last value handed to SLPCX
    int32_t palette_loaded = 0;       // a PCX palette found at the file end went in before the rows
    float progress = 0.0f;            // fraction of the rows done
    RasterHeader header;
    FilePalette palette;
    RecordStream stream;
    PcxReader pcx;
    TiffReader tiff_in;
    TiffWriter tiff_out;
    CodedRow coded{};
    RasterRowObserver row_observer = nullptr;
};

extern RasterTransfer raster_transfer;

// mode 2 saves, mode 1 restores the file open on the raster unit, which is closed at the
// end. Saving: code mod 10 chooses the type (0 TIFF, 1 PCX, 2 own packed, 3 own plain, 4
// and above TIFF; PCX and TIFF change places while the PCX default flag is set and the code
// is below 10). Restoring: code div 10 not 0 lays the picture over the window (pixels of
// the transparent index keep the window's pixel). The status word is not 0 afterwards when
// the transfer was interrupted or failed.
void SAVRES(int code, int mode);

// Keeps k as the raster option word (nothing reads it).
void SLPCX(int k);

// The window's palette read back into a file palette, and a file palette put into the
// window's palette (entry 0 sets the background and its brightness).
void read_back_palette(FilePalette& palette);
void load_palette(const FilePalette& palette, int32_t entries);

}  // namespace gittron

// Windows metafile plot files (device 7): a placeable metafile of pens, moves, lines and
// polylines, written as 1024-byte direct-access records so that the writer can go back to
// any byte of it. Pictures are separated by mark records (a comment escape that readers of
// the format skip); the file is read back to redraw it, to erase pictures and to continue it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "devices/plot_file_io.hpp"

namespace gittron {

inline constexpr int kMetafileRecordBytes = 1024;
inline constexpr int kPolylinePoints = 200;

// Record functions of the format.
inline constexpr uint16_t kWmfEnd = 0x0000;
inline constexpr uint16_t kWmfWindowOrigin = 0x020B;
inline constexpr uint16_t kWmfWindowExtent = 0x020C;
inline constexpr uint16_t kWmfDrawingMode = 0x0104;
inline constexpr uint16_t kWmfPen = 0x02FA;
inline constexpr uint16_t kWmfSelectObject = 0x012D;
inline constexpr uint16_t kWmfDeleteObject = 0x01F0;
inline constexpr uint16_t kWmfMove = 0x0214;
inline constexpr uint16_t kWmfLine = 0x0213;
inline constexpr uint16_t kWmfPolyline = 0x0325;
inline constexpr uint16_t kWmfPalette = 0x00F7;
inline constexpr uint16_t kWmfEscape = 0x0626;
inline constexpr uint16_t kWmfCommentEscape = 15;
inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

struct MetafileWords {
    std::array<uint8_t, kMetafileRecordBytes> buffer{};  // the record being filled
    int32_t position = 0;        // bytes of it filled
    int32_t record = 0;          // records before it (it is record number record + 1)
    int32_t highest = 0;         // highest record number written to the file
    int32_t largest = 0;         // largest record written or read, in words
    int32_t y_max = 0;           // file y = y max - device y
    int64_t mark_offset = 0;     // byte offset right after the last mark record
    int32_t mark_in_place = 0;   // 1: the file stands right after a mark record a read-back found
    int32_t points = 0;          // pending polyline points
    int32_t carried = 0;         // 1: the only pending point is where the last polyline ended
    std::array<int32_t, kPolylinePoints> point_x{}, point_y{};
};

extern MetafileWords metafile;

// The metafile behind the device layer.
class MetafileWriter final : public PlotFileWriter {
public:
    void replay() const override;
    void mark() const override;
    void flush(bool for_read_back) const override;  // only before a read-back: the record is ended
    void read_back() const override;                // the pen colours come from the screen palette

private:
    void open(int k) const override;
    void close() const override;
    void erase_file(int32_t& word) const override;
    void write() const override;
    void select_colour() const override;
};

void WMFINI(int k);          // k >= 0 begin a new file, k < 0 reopen and continue one
void WMFEND();               // finish and close it
void WMFMRK();               // mark the start of a picture
void WMFERS(int32_t& word);  // erase: 0 the last pictures, otherwise the picture being drawn
void WMFRED(int k);          // read back: 0 redraw, < 0 continue, > 0 the picture being erased
void WMFPLT();               // move (pen word 1), draw (0), or only flush the polyline (< 0)
void WMFCLR();               // colour change to the palette index in the pen word
void WMFEMP(int k);          // flush the polyline; k != 0 also write the file out; k < 0 finish it

// A source of 1024-byte records, numbered from 1: false when the record is not there.
using RecordSource = std::function<bool(int32_t number, std::array<uint8_t, kMetafileRecordBytes>& out)>;

// What a read-back found.
struct MetafileReadResult {
    int32_t marks = 0;
    int64_t stop = -1;           // byte offset where the reading ended (see ended_at)
    enum class End { end_record, mark, data_end, bad_record, stopped } ended = End::data_end;
    bool placeable = false;
    int32_t largest = 0;         // largest record read, in words
};

// Reads records from byte `start` as WMFRED(k) does, drawing them unless `quiet`; the
// reading stops at the end record, right after mark number `stop_mark` (none when below 1),
// at a bad record or at the end of the data. With `headers` the file's headers come first.
MetafileReadResult read_metafile(const RecordSource& source, int64_t start, bool headers, int k, int32_t stop_mark,
                                 bool quiet = false);

}  // namespace gittron

// Reading metafiles back record by record: every count comes from the file and is bounded
// by the record it stands in.
#include <algorithm>
#include <cstdint>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "devices/device_layer.hpp"
#include "devices/metafile.hpp"
#include "devices/plot_file_io.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

namespace {

// Must equal the text put_mark writes, byte for byte, or no mark is counted and a continued file
// seems to hold no pictures.
constexpr char kMarkText[8] = {'G', 'T', 'N', ' ', 'M', 'A', 'R', 'K'};

// Reads forward from a byte offset, holding one 1024-byte record at a time. The source is kept by
// reference and must outlive the object. A failed read returns false and may leave the position
// inside a value, so read_metafile notes where each record began.
class Bytes {
public:
    Bytes(const RecordSource& source, int64_t at) : source_(source), pos_(at) {}
    bool byte(uint8_t& b) {
        const int64_t number = pos_ / kMetafileRecordBytes + 1;
        // Keeps the record number within the range of the int32_t cast below.
        if (number > (int64_t{1} << 30)) return false;
        if (number != loaded_) {
            if (!source_(static_cast<int32_t>(number), block_)) return false;
            loaded_ = number;
        }
        b = block_[static_cast<std::size_t>(pos_ % kMetafileRecordBytes)];
        ++pos_;
        return true;
    }
    bool word(uint32_t& w) {
        uint8_t lo = 0, hi = 0;
        if (!byte(lo) || !byte(hi)) return false;
        w = lo | static_cast<uint32_t>(hi) << 8;
        return true;
    }
    bool dword(uint32_t& d) {
        uint32_t lo = 0, hi = 0;
        if (!word(lo) || !word(hi)) return false;
        d = lo | hi << 16;
        return true;
    }
    bool skip(int64_t n) {
        pos_ += n;
        return true;
    }
    int64_t position() const { return pos_; }
    // Nothing is checked here: an offset past the data shows up as false from the next read.
    void seek(int64_t at) { pos_ = at; }

private:
    const RecordSource& source_;
    int64_t pos_;
    int64_t loaded_ = -1;
    std::array<uint8_t, kMetafileRecordBytes> block_{};
};

struct Drawer {
    bool quiet = false;
    void go(bool draw, uint32_t x, uint32_t y) const {
        if (quiet) return;
        float sx = 0, sy = 0;
        // Undoes file_y. The y is widened first, so one above y_max gives a negative number
        // instead of wrapping round.
        preview_point(x, metafile.y_max - static_cast<int64_t>(y), sx, sy);
        pen_to(draw, sx, sy);
    }
};

}  // namespace

// Takes one record per turn: size and function are read, the matching case reads what it needs,
// and the seek to the next record makes up the rest, so unknown records are passed over.
MetafileReadResult read_metafile(const RecordSource& source, int64_t start, bool headers, int k, int32_t stop_mark,
                                 bool quiet) {
    MetafileReadResult r;
    Bytes in(source, start);
    const Drawer drawer{quiet};
    using End = MetafileReadResult::End;
    if (headers) {
        uint32_t first = 0;
        if (!in.word(first)) return r;
        r.placeable = first == (kPlaceableKey & 0xFFFFu);
        // The placeable header, then the standard one; without a placeable header the first
        // word was already the standard header's type.
        in.seek(start + ((first & 0xFFu) == 0xD7u ? 22 + 18 : 18));
    }
    int64_t records = 0;
    for (;;) {
        const int64_t at = in.position();
        uint32_t size = 0, function = 0;
        if (!in.dword(size) || !in.word(function)) {
            r.ended = End::data_end;
            r.stop = at;
            return r;
        }
        // Zeros where a record should stand are a file cut short, not an end record.
        if (size < 3) {
            r.ended = End::bad_record;
            r.stop = at;
            return r;
        }
        // Must follow the size test, because zeros also give function 0, the value of kWmfEnd.
        if (function == kWmfEnd) {
            r.ended = End::end_record;
            r.stop = at;
            return r;
        }
        r.largest = static_cast<int32_t>(std::min<uint32_t>(std::max<uint32_t>(static_cast<uint32_t>(r.largest), size),
                                                            0x7FFFFFFF));
        // Worked out in 64 bits, as a size from the file can come near 2^32 words. A record at
        // byte 40 with size 5 is followed by one at byte 50.
        const int64_t next = at + 2 * static_cast<int64_t>(size);
        const uint32_t params = size - 3;
        uint32_t a = 0, b = 0, c = 0;
        switch (function) {
            case kWmfMove:
            case kWmfLine:
                // Move and line records hold y before x, polylines x before y.
                if (params >= 2 && in.word(a) && in.word(b)) drawer.go(function == kWmfLine, b, a);
                break;
            case kWmfPolyline: {
                uint32_t n = 0;
                if (params < 1 || !in.word(n)) break;
                // Behind the count word stand params - 1 words, two per point: a size of 404
                // allows 200 points, whatever the count says.
                n = std::min<uint32_t>(n, (params - 1) / 2);
                for (uint32_t i = 0; i < n && in.word(a) && in.word(b); ++i) drawer.go(i > 0, a, b);
                break;
            }
            case kWmfPen:
                // The third word is the palette index that WMFCLR put there. While a picture is
                // being erased (k above 0) it is ignored.
                if (params >= 3 && in.word(a) && in.word(b) && in.word(c) && k <= 0 && !quiet &&
                    c < static_cast<uint32_t>(kPaletteEntries)) {
                    pen.pen_word = static_cast<int32_t>(c);
                    NEWCOL();
                }
                break;
            case kWmfEscape: {
                uint32_t count = 0;
                // The escape number, the byte count and four words of text make the 6.
                if (params < 6 || !in.word(a) || a != kWmfCommentEscape || !in.word(count) || count != 8) break;
                bool same = true;
                for (char t : kMarkText) {
                    uint8_t byte = 0;
                    same = in.byte(byte) && same && byte == static_cast<uint8_t>(t);
                }
                if (!same) break;
                ++r.marks;
                if (stop_mark >= 1 && r.marks >= stop_mark) {
                    r.ended = End::mark;
                    r.stop = next;
                    return r;
                }
                break;
            }
            default: break;
        }
        in.seek(next);
        ++records;
        if (k <= 0 && !quiet) {
            if (records % 1000 == 0) KEYCHK(key_check::escape_only);
            if (records % 5000 == 0 && control_block.status == 0) WINFUN(WindowService::poll_escape);
            // The status is cleared, so the stop reaches the caller only as End::stopped, and
            // WMFRED(-1) then refuses the file. An erase, with k above 0, cannot be stopped here.
            if (control_block.status == 1) {
                control_block.status = 0;
                r.ended = End::stopped;
                r.stop = next;
                return r;
            }
        }
    }
}

}  // namespace gittron

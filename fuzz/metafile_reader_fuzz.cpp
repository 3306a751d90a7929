// Fuzz target of the metafile reader: the input is a metafile read back record by record as
// a redraw (stopping at a mark or not), as a continuation and from a mark, drawn onto a
// headless preview. Where it stops lies within the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "devices/metafile.hpp"
#include "plot_reader_setup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    static const bool ready = fuzzing::set_up_preview_screen();
    (void)ready;
    metafile.y_max = 7681;
    const RecordSource source = [data, size](int32_t number, std::array<uint8_t, kMetafileRecordBytes>& out) {
        const std::size_t at = static_cast<std::size_t>(number - 1) * kMetafileRecordBytes;
        if (number < 1 || at >= size) return false;
        out.fill(0);
        std::memcpy(out.data(), data + at, std::min<std::size_t>(kMetafileRecordBytes, size - at));
        return true;
    };
    const int64_t limit = static_cast<int64_t>((size + kMetafileRecordBytes - 1) / kMetafileRecordBytes) * kMetafileRecordBytes;
    for (int k : {0, -1, 1}) {
        for (int32_t stop : {0, 1, 3}) {
            const MetafileReadResult r = read_metafile(source, k > 0 ? 40 : 0, k <= 0, k, stop);
            if (r.largest < 0 || r.marks < 0) __builtin_trap();
            if (r.ended == MetafileReadResult::End::end_record && r.stop + 6 > limit) __builtin_trap();
        }
    }
    return 0;
}

// Fuzz target of the HP-GL family reader: the input is a plot file read back as a redraw,
// as a continuation and as the picture being erased, drawn onto a headless preview. Every
// count it reports stays within the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "devices/hpgl_reader.hpp"
#include "plot_reader_setup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    static const bool ready = fuzzing::set_up_preview_screen();
    (void)ready;
    const ByteSource source = [data, size](int64_t offset, std::span<char> out) -> int64_t {
        if (offset < 0) return -1;
        if (static_cast<uint64_t>(offset) >= size) return 0;
        const std::size_t n = std::min(out.size(), size - static_cast<std::size_t>(offset));
        std::memcpy(out.data(), data + offset, n);
        return static_cast<int64_t>(n);
    };
    for (int k : {0, -1, 1}) {
        const HpglReadResult r = read_hpgl_file(source, 0, k, false);
        if (r.marks > r.lines || r.resume > static_cast<int64_t>(size) || r.last_mark >= static_cast<int64_t>(size)) {
            __builtin_trap();
        }
    }
    return 0;
}

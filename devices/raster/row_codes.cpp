/*
 * Codes rows of pixels for three file formats and decodes the program's own one. The encoders put
 * their bytes through a Writer and hand back the coded length; pack_own_row and unpack_own_row
 * mirror each other and must change together. A row is coded from its own pixels alone, so no
 * state passes from one row to the next.
 */
#include "devices/raster/row_codes.hpp"

#include <algorithm>

namespace gittron {

namespace {

struct Writer {
    std::span<std::uint8_t> out;
    int32_t length = 0;
    // out must have room for the longest coding: one byte per pixel in the own format, two per
    // pixel in PCX.
    void put(int32_t byte) { out[static_cast<std::size_t>(length++)] = static_cast<std::uint8_t>(byte); }
};

// The repetitions of a packed own-format value: up to 3 as the value again, 4-63 as the
// marker 255 and the count, 64 and more as the marker 254 and the count in two bytes.
void put_repetitions(Writer& w, int32_t value, int32_t r) {
    if (r <= 0) return;
    if (r <= 3) {
        for (int32_t k = 0; k < r; ++k) w.put(value);
    } else if (r <= 63) {
        w.put(255);
        w.put(r);
    } else {
        // A count of 200 becomes 254, 3, 8, as 3 * 64 + 8 = 200. The two bytes reach up to 255 *
        // 64 + 63 = 16383.
        w.put(254);
        w.put(r / 64);
        w.put(r % 64);
    }
}

}  // namespace

int32_t pack_own_row(std::span<const int32_t> pixels, std::span<std::uint8_t> out, int32_t& length) {
    Writer w{out};
    // No accepted pixel is 255, so the first one is written as a value, which unpack_own_row needs
    // before a repetition. The pixels 7 7 7 7 7 9 become 7, 255, 4, 9.
    int32_t previous = 255;
    int32_t r = 0;
    int32_t error = 0;
    for (const int32_t v : pixels) {
        if (v < 0 || v > 253) {
            error = 1;
            break;
        }
        if (v == previous) {
            ++r;
            continue;
        }
        put_repetitions(w, previous, r);
        r = 0;
        w.put(v);
        previous = v;
    }
    if (error == 0) put_repetitions(w, previous, r);
    length = w.length;
    return error;
}

// Codes that end before w pixels still give kRowRead. A repetition may carry n past w; a single
// value after it then returns kRowPastWidth.
int32_t unpack_own_row(std::span<const std::uint8_t> code, int32_t w, Placement& p, PixelRow& b) {
    int32_t n = 0;
    int32_t previous = -1;
    const std::size_t size = code.size();
    for (std::size_t j = 0; j < size;) {
        const int32_t c = code[j++];
        if (c < 254) {
            if (++n > w) return kRowPastWidth;
            place_pixel(p, b, n, c);
            previous = c;
            continue;
        }
        // A repetition needs a value before it and its count bytes.
        int32_t count = 0;
        if (previous < 0) return kRowUnreadable;
        if (c == 255) {
            if (j >= size) return kRowUnreadable;
            count = code[j++];
        } else {
            if (j + 1 >= size) return kRowUnreadable;
            count = code[j] * 64 + code[j + 1];
            j += 2;
        }
        // Repetitions are placed without a test against the width; what lies beyond the
        // row is never drawn, and place_pixel keeps within the row buffer.
        for (int32_t k = 0; k < count; ++k) place_pixel(p, b, ++n, previous);
    }
    return kRowRead;
}

int32_t encode_pcx_row(std::span<const int32_t> pixels, std::span<std::uint8_t> out) {
    Writer w{out};
    const std::size_t n = pixels.size();
    for (std::size_t i = 0; i < n;) {
        const int32_t v = pixels[i] & 255;
        std::size_t run = 1;
        while (i + run < n && run < 63 && (pixels[i + run] & 255) == v) ++run;
        if (run == 1) {
            // A lone value from 192 up would read as a count, so it goes out as a run of one: 200
            // becomes 193, 200.
            if (v >= 192) w.put(193);
            w.put(v);
        } else {
            w.put(192 + static_cast<int32_t>(run));
            w.put(v);
        }
        i += run;
    }
    return w.length;
}

int32_t encode_packbits(std::span<const int32_t> pixels, std::span<std::uint8_t> out) {
    Writer w{out};
    const std::size_t n = pixels.size();
    const auto literals = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            const std::size_t block = std::min<std::size_t>(to - from, 128);
            w.put(static_cast<int32_t>(block) - 1);
            for (std::size_t k = 0; k < block; ++k) w.put(pixels[from + k] & 255);
            from += block;
        }
    };
    std::size_t literal_start = 0;
    for (std::size_t i = 0; i < n;) {
        const int32_t v = pixels[i] & 255;
        std::size_t run = 1;
        while (i + run < n && (pixels[i + run] & 255) == v) ++run;
        if (run < 3) {
            i += run;
            continue;
        }
        // Shorter runs stay among the pending literals, which must go out before this run: 1 2 3 3
        // 3 becomes 1, 1, 2, 254, 3.
        literals(literal_start, i);
        std::size_t rest = run;
        // The byte 129 stands for 128 copies, so a run of 130 becomes 129, v, 255, v.
        for (; rest >= 128; rest -= 128) {
            w.put(129);
            w.put(v);
        }
        if (rest >= 2) {
            w.put(257 - static_cast<int32_t>(rest));
            w.put(v);
        } else if (rest == 1) {
            w.put(0);
            w.put(v);
        }
        i += run;
        literal_start = i;
    }
    // The pixels after the last long run, or the whole row when it has none, are still pending.
    literals(literal_start, n);
    return w.length;
}

}  // namespace gittron

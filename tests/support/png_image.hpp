// A tiny PNG writer and reader for golden pictures: 8-bit RGB, stored (uncompressed)
// deflate blocks. The reader accepts exactly what the writer produces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gittron::test {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
};

bool write_png(const std::string& path, const RgbImage& image);
bool read_png(const std::string& path, RgbImage& image);
// A raw PPM page (P6, 8 bits per channel), as Ghostscript's ppmraw device writes it.
bool read_ppm(const std::string& path, RgbImage& image);

}  // namespace gittron::test

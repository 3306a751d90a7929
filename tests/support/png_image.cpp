/*
 * Stores 24-bit RGB images as PNG and reads them back, and also loads raw PPM pages into the same
 * pixel layout. The writer builds filtered rows, wraps them in a zlib stream of stored blocks, and
 * frames that as chunks in a memory buffer before touching the file. The PNG reader reverses this:
 * gather IDAT data, unwrap the blocks, then check the row size against the header. Both readers
 * fill in width and height before all checks are done, so the image is meaningful only when they
 * return true.
 */
#include "png_image.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace gittron::test {

namespace {

// Returns the running CRC without the final inversion, which chunk() applies. The lookup table is
// built once, on the first call.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// PNG integers and the Adler-32 trailer are big-endian: 0x01020304 is appended as 01 02 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

std::uint32_t get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so those two are joined first.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

bool write_png(const std::string& path, const RgbImage& image) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.height; ++y) {
        // Filter byte 0 (no filter) starts each row, so a row takes 3 * width + 1 bytes.
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t pos = 0;
    // A stored block holds at most 65535 bytes, so 70000 raw bytes become blocks of 65535 and
    // 4465, the last one flagged 1. The loop runs its body first so that empty input still yields
    // one final block.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        // The length goes low byte first, followed by its complement: 65535 gives FF FF 00 00.
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, which closes the zlib stream. Both sums stay below
    // 65521, so each fits its 16-bit half.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(image.width));
    put32(ihdr, static_cast<std::uint32_t>(image.height));
    // Bit depth 8, colour type 2 (RGB), then deflate, the standard filter method and no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

bool read_png(const std::string& path, RgbImage& image) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    const std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (in.size() < 8) return false;
    std::size_t pos = 8;
    std::vector<std::uint8_t> z;
    // Length, type and CRC take 12 bytes, the full size of a chunk without data such as IEND.
    while (pos + 12 <= in.size()) {
        const std::uint32_t n = get32(&in[pos]);
        if (pos + 12 + n > in.size()) return false;
        const std::string type(reinterpret_cast<const char*>(&in[pos + 4]), 4);
        const std::uint8_t* data = &in[pos + 8];
        if (type == "IHDR") {
            image.width = static_cast<int>(get32(data));
            image.height = static_cast<int>(get32(data + 4));
            if (data[8] != 8 || data[9] != 2 || image.width <= 0 || image.height <= 0 || image.width > 10000 ||
                image.height > 10000)
                return false;
        } else if (type == "IDAT") {
            // Consecutive IDAT chunks form one stream, so blocks may span them.
            z.insert(z.end(), data, data + n);
        }
        pos += 12 + n;
    }
    std::vector<std::uint8_t> raw;
    // Skips the two-byte zlib header.
    std::size_t p = 2;
    for (;;) {
        if (p + 5 > z.size()) return false;
        const bool last = (z[p] & 1) != 0;
        if ((z[p] & 6) != 0) return false;  // only stored blocks
        const std::size_t n = z[p + 1] | (z[p + 2] << 8);
        p += 5;
        if (p + n > z.size()) return false;
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(p), z.begin() + static_cast<std::ptrdiff_t>(p + n));
        p += n;
        if (last) break;
    }
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3 + 1;
    // This exact match keeps the row reads below in bounds: 2 by 3 pixels need 7 * 3 = 21 bytes.
    if (raw.size() != stride * static_cast<std::size_t>(image.height)) return false;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = &raw[y * stride];
        if (row[0] != 0) return false;
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                (std::uint32_t{row[1 + 3 * x]} << 16) | (std::uint32_t{row[2 + 3 * x]} << 8) | row[3 + 3 * x];
    }
    return true;
}

bool read_ppm(const std::string& path, RgbImage& image) {
    std::ifstream in(path, std::ios::binary);
    // Header words, skipping comment lines.
    const auto word = [&in]() {
        std::string w;
        while (in >> w) {
            if (w[0] != '#') return w;
            std::string rest;
            std::getline(in, rest);
        }
        return std::string();
    };
    const std::string magic = word();
    image.width = std::atoi(word().c_str());
    image.height = std::atoi(word().c_str());
    const int maxval = std::atoi(word().c_str());
    // Consumes just the one whitespace byte after the maximum value. Skipping more could swallow
    // samples, since a sample may equal a whitespace character.
    in.get();
    // Checked before the buffer is sized from these numbers. A header word that is not a number
    // converts to 0 and is rejected here.
    if (magic != "P6" || image.width <= 0 || image.height <= 0 || image.width > 20000 || image.height > 20000 ||
        maxval != 255)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3u);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short file fails, while bytes after the first page are ignored.
    if (static_cast<size_t>(in.gcount()) != bytes.size()) return false;
    image.pixels.resize(bytes.size() / 3);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    return true;
}

}  // namespace gittron::test

// BMP export and import of rectangles, and the picture clipboard.
#include "platform/bitmap.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/window_internal.hpp"

namespace gittron {

namespace {

// Copies rectangles of pixels between the selected region, 24-bit BMP files and a picture
// clipboard, with Picture as the common form in between. Export and clipboard copy both start with
// get_screen_picture, which clips to the region; import and paste both end in paint_picture, which
// clips again. The region and the clipboard live in the shared window system, so a region must be
// selected before a capture can give pixels. An empty Picture, with width 0, stands for no result
// throughout. Reading checks every size against the file length and this pixel limit before memory
// for the picture is taken.
constexpr long long max_picture_pixels = 16384LL * 16384LL;

// Appends the low byte first, as BMP stores its numbers: 0x0118 goes out as 0x18, 0x01. Writing
// byte by byte keeps the result independent of the machine's byte order.
void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 255);
    out += static_cast<char>((v >> 8) & 255);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
// Each char passes through uint8_t because a plain char may be signed, and a byte such as 0xF0
// would otherwise spread ones over the upper bits. The caller must have checked that at + 1 lies
// inside the data.
std::uint32_t get16(const std::string& d, std::size_t at) {
    return static_cast<std::uint8_t>(d[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at + 1])) << 8;
}
std::uint32_t get32(const std::string& d, std::size_t at) { return get16(d, at) | get16(d, at + 2) << 16; }

Picture& clipboard() { return window_system().picture_clipboard; }

}  // namespace

Picture get_screen_picture(int x1, int y1, int x2, int y2) {
    Picture p;
    Region* r = window_system().current;
    if (!r) return p;
    // Sorts the corners and clips them in one step. In a region 100 wide, x1 = 3 and x2 = -5 give
    // left 0 and right 3, so the picture is 4 pixels wide because both ends count.
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), r->width - 1);
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), r->height - 1);
    // A rectangle wholly outside the region leaves left above right or top above bottom, and the
    // empty picture goes back.
    if (left > right || top > bottom) return p;
    p.width = right - left + 1;
    p.height = bottom - top + 1;
    p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        std::copy_n(r->pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * r->width + left, p.width,
                    p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width);
    return p;
}

void paint_picture(const Picture& p, int x, int y) {
    WindowSystem& s = window_system();
    Region* r = s.current;
    if (!r || p.width <= 0 || p.height <= 0) return;
    for (int py = 0; py < p.height; ++py) {
        // The sum is formed in 64 bits so that a position near the int limit cannot overflow
        // before the range test.
        const long long ty = static_cast<long long>(y) + py;
        if (ty < 0 || ty >= r->height) continue;
        for (int px = 0; px < p.width; ++px) {
            const long long tx = static_cast<long long>(x) + px;
            if (tx < 0 || tx >= r->width) continue;
            // The mask drops the top byte, keeping region pixels in the 0x00RRGGBB form.
            r->writable()[static_cast<std::size_t>(ty * r->width + tx)] =
                p.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(p.width) +
                         static_cast<std::size_t>(px)] &
                0xffffffu;
        }
    }
    // Painting marks the system dirty only when the selected number is 1; for other numbers the
    // flag stays as it was.
    if (s.selected == 1) s.dirty = true;
}

bool write_bmp(std::string_view path, const Picture& p) {
    if (p.width <= 0 || p.height <= 0) return false;
    // Each BMP row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3)
    // with the low two bits cleared gives 16.
    const std::size_t row_bytes = (static_cast<std::size_t>(p.width) * 3 + 3) & ~static_cast<std::size_t>(3);
    const std::size_t data = row_bytes * static_cast<std::size_t>(p.height);
    std::string out;
    out.reserve(54 + data);
    // The header is 14 bytes of file header and 40 of picture header, which is why the pixel data
    // starts at 54. The order of these calls is the file layout, so none may be moved or dropped.
    out += "BM";
    put32(out, static_cast<std::uint32_t>(54 + data));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(p.width));
    put32(out, static_cast<std::uint32_t>(p.height));  // positive: bottom row first
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(data));
    put32(out, 11811);  // 300 pixels per inch
    put32(out, 11811);
    put32(out, 0);
    put32(out, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c =
                p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
            // BMP keeps the colour bytes in the order blue, green, red.
            out += static_cast<char>(blue_of(c));
            out += static_cast<char>(green_of(c));
            out += static_cast<char>(red_of(c));
        }
        out.append(row_bytes - (out.size() - start), '\0');
    }
    std::ofstream f{std::string(path), std::ios::binary | std::ios::trunc};
    if (!f) return false;
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing before the test flushes the buffered bytes, so a failure at that last moment, such
    // as a full disk, still makes the result false.
    f.close();
    return static_cast<bool>(f);
}

bool read_bmp(std::string_view path, Picture& p) {
    std::ifstream f{std::string(path), std::ios::binary};
    if (!f) return false;
    const std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // With at least 54 bytes present, the fixed header reads below, the last one ending at byte
    // 49, stay inside the data.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    const std::uint32_t offset = get32(d, 10);
    const std::uint32_t header = get32(d, 14);
    if (header < 40 || 14ull + header > d.size()) return false;
    const auto width = static_cast<std::int32_t>(get32(d, 18));
    const auto raw_height = static_cast<std::int32_t>(get32(d, 22));
    const unsigned planes = get16(d, 26), bits = get16(d, 28);
    const std::uint32_t compression = get32(d, 30);
    if (planes != 1 || compression != 0 || (bits != 8 && bits != 24 && bits != 32)) return false;
    // A negative height marks a file whose top row comes first; the two heights refused here have
    // no usable size.
    if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN) return false;
    const bool top_down = raw_height < 0;
    const long long height = top_down ? -static_cast<long long>(raw_height) : raw_height;
    if (static_cast<long long>(width) * height > max_picture_pixels) return false;
    std::uint32_t palette[256] = {};
    if (bits == 8) {
        // The colour count of the file; 0 stands for the full 256. Palette entries beyond a
        // smaller count stay 0, so a pixel that uses one comes out black.
        std::uint32_t colours = get32(d, 46);
        if (colours == 0 || colours > 256) colours = 256;
        const std::size_t at = 14 + header;
        if (at + 4ull * colours > d.size()) return false;
        for (std::uint32_t i = 0; i < colours; ++i)
            palette[i] = RGB(static_cast<std::uint8_t>(d[at + 4 * i + 2]), static_cast<std::uint8_t>(d[at + 4 * i + 1]),
                             static_cast<std::uint8_t>(d[at + 4 * i]));
    }
    // Bits per row rounded up to whole 32-bit words: width 5 at 8 bits is 40 bits, (40 + 31) / 32
    // = 2 words, hence 8 bytes.
    const std::size_t row_bytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // The offset is tested first because the subtraction is unsigned and would wrap for an offset
    // past the end.
    if (offset > d.size() || row_bytes * static_cast<std::size_t>(height) > d.size() - offset) return false;
    // The caller's picture is changed only from here on, so a refused file leaves it as it was.
    p.width = width;
    p.height = static_cast<int>(height);
    p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (long long row = 0; row < height; ++row) {
        // Turns the file order into top-first rows: in a bottom-up file of height 3, row 0 lands
        // in y = 2 and row 2 in y = 0.
        const long long y = top_down ? row : height - 1 - row;
        const std::size_t src = offset + static_cast<std::size_t>(row) * row_bytes;
        std::uint32_t* dst = p.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int32_t x = 0; x < width; ++x) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(d.data()) + src;
            if (bits == 8)
                dst[x] = palette[b[x]];
            else {
                // 3 or 4 bytes per pixel; the fourth byte of a 32-bit pixel is ignored.
                const std::size_t at = static_cast<std::size_t>(x) * (bits / 8);
                dst[x] = RGB(b[at + 2], b[at + 1], b[at]);
            }
        }
    }
    return true;
}

// An empty capture makes write_bmp fail before it opens the file, so an existing file of that name
// is not truncated.
bool export_bmp(std::string_view path, int x1, int y1, int x2, int y2) {
    return write_bmp(path, get_screen_picture(x1, y1, x2, y2));
}

bool import_bmp(std::string_view path, int x, int y) {
    Picture p;
    if (!read_bmp(path, p)) return false;
    paint_picture(p, x, y);
    return true;
}

bool graphics_to_clipboard(int x1, int y1, int x2, int y2) {
    Picture p = get_screen_picture(x1, y1, x2, y2);
    if (p.width == 0) return false;
#ifdef GITTRON_HAVE_FLTK
    // The display gets its copy first, since the move below empties p.
    if (window_system().real) fltk_picture_to_clipboard(p.width, p.height, p.pixels);
#endif
    clipboard() = std::move(p);
    return true;
}

bool clipboard_has_picture() { return clipboard().width > 0; }

// The clipboard keeps its picture, so it can be painted repeatedly.
bool clipboard_to_screen_block(int x, int y) {
    if (!clipboard_has_picture()) return false;
    paint_picture(clipboard(), x, y);
    return true;
}

}  // namespace gittron

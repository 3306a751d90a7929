// Regions and drawing into the in-memory framebuffers, clipped to the selected region.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/parts_on_threads.hpp"
#include "platform/system_services.hpp"
#include "platform/window_internal.hpp"

namespace gittron {

std::uint64_t region_changes = 1;

namespace {

constexpr int max_region_side = 16384;

Region* find_region(int handle) {
    auto& regions = window_system().regions;
    auto it = regions.find(handle);
    return it == regions.end() ? nullptr : &it->second;
}

void mark_dirty() {
    WindowSystem& s = window_system();
    if (s.selected == 1) s.dirty = true;
}

// A region's pointer may move when the map changes: select again by handle.
void reselect() {
    WindowSystem& s = window_system();
    s.current = s.selected == printer_region && s.printer.open ? nullptr : find_region(s.selected);
    ++region_changes;
}

// Rows of n pixels, w apart, set to rgb: the first row filled, the others copies of it.
void fill_row_band(std::uint32_t* first, std::size_t w, std::size_t n, int rows, std::uint32_t rgb) {
    std::fill_n(first, n, rgb);
    for (int y = 1; y < rows; ++y)
        std::memcpy(first + static_cast<std::size_t>(y) * w, first, n * sizeof(std::uint32_t));
}

// Work on rows [0, rows) of row_bytes each, done by work(from, to) for a band of rows: where
// the rows lie in a region never written before (fresh), hold half a MiB or more and several
// threads may work, in bands, one a thread, all joined before the return (the calling thread
// takes the first band and any that no helper took); else at once. The bands touch rows of
// their own, so the pixels are the same either way. Most of the first writing of a region
// is the system clearing each fresh page as it is first written: the bands' pages are then
// cleared on several cores at once. Pages already there are written faster than threads start.
template <class Work>
void in_row_bands(bool fresh, int rows, std::size_t row_bytes, const Work& work) {
    constexpr std::size_t kBandBytes = 256 * 1024;  // a band's bytes at least
    const std::size_t bytes = fresh ? static_cast<std::size_t>(rows) * row_bytes : 0;
    const auto most_bands = static_cast<std::size_t>(std::min(rows, 16));
    std::size_t bands = std::min(bytes / kBandBytes, most_bands);
    if (bands >= 2) bands = std::min(bands, static_cast<std::size_t>(worker_thread_count()));
    if (bands < 2) {
        work(0, rows);
        return;
    }
    const auto band_rows = [&](std::size_t k) { return static_cast<int>(static_cast<std::size_t>(rows) * k / bands); };
    run_parts_on_threads(bands, [&](std::size_t b) { work(band_rows(b), band_rows(b + 1)); });
}

// fill_row_band on several threads where in_row_bands takes bands.
void fill_rows(bool fresh, std::uint32_t* first, std::size_t w, std::size_t n, int rows, std::uint32_t rgb) {
    in_row_bands(fresh, rows, n * sizeof(std::uint32_t), [=](int from, int to) {
        fill_row_band(first + static_cast<std::size_t>(from) * w, w, n, to - from, rgb);
    });
}

}  // namespace

bool create_region(int handle, int width, int height) {
    if (handle == 1 || handle == printer_region || handle <= 0) return false;
    if (width <= 0 || height <= 0 || width > max_region_side || height > max_region_side) return false;
    Region& r = window_system().regions[handle];
    r.width = width;
    r.height = height;
    r.pixels = black_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    r.untouched = true;
    r.forget_plain();
    reselect();
    return true;
}

int create_region(int width, int height) {
    int handle = 4;
    while (region_exists(handle)) ++handle;
    return create_region(handle, width, height) ? handle : 0;
}

bool select_region(int handle) {
    WindowSystem& s = window_system();
    ++region_changes;
    if (handle == printer_region) {
        if (!s.printer.open) return false;
        s.selected = handle;
        s.current = nullptr;
        return true;
    }
    Region* r = find_region(handle);
    if (!r) return false;
    s.selected = handle;
    s.current = r;
    return true;
}

int selected_region() { return window_system().selected; }

void delete_region(int handle) {
    if (handle == 1 || handle == printer_region) return;
    WindowSystem& s = window_system();
    s.regions.erase(handle);
    ++region_changes;
    if (s.selected == handle) {
        s.selected = 0;
        s.current = nullptr;
    } else {
        reselect();
    }
}

bool region_exists(int handle) { return find_region(handle) != nullptr; }

int region_width(int handle) {
    Region* r = find_region(handle);
    return r ? r->width : 0;
}

int region_height(int handle) {
    Region* r = find_region(handle);
    return r ? r->height : 0;
}

std::uint32_t* region_pixels(int handle) {
    Region* r = find_region(handle);
    return r && !r->pixels.empty() ? r->writable() : nullptr;
}

std::uint32_t* selected_region_pixels(int& width, int& height) {
    Region* r = window_system().current;
    width = height = 0;
    if (r == nullptr || r->pixels.empty()) return nullptr;
    width = r->width;
    height = r->height;
    return r->writable();
}

// Resizes region 1 keeping the overlapping top-left part; new parts are black.
void resize_window_region(int width, int height) {
    WindowSystem& s = window_system();
    Region& r = s.regions[1];
    if (width <= 0 || height <= 0) return;
    width = std::min(width, max_region_side);
    height = std::min(height, max_region_side);
    if (r.width == width && r.height == height) return;
    RegionPixels pixels = black_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    int w = std::min(width, r.width), h = std::min(height, r.height);
    if (r.untouched) h = 0;  // nothing but black to keep
    for (int y = 0; y < h; ++y)
        std::copy_n(r.pixels.begin() + static_cast<std::ptrdiff_t>(y) * r.width, w,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    r.width = width;
    r.height = height;
    r.pixels = std::move(pixels);
    r.forget_plain();
    reselect();
    s.dirty = true;
}

bool copy_region(int dst, int dx, int dy, int src, int sx, int sy, int w, int h) {
    Region* d = find_region(dst);
    Region* s = find_region(src);
    if (!d || !s || w <= 0 || h <= 0) return false;
    // Clip against the source, then against the destination (64-bit: no overflow).
    long long x0 = 0, y0 = 0, x1 = w, y1 = h;  // offsets within the rectangle
    x0 = std::max({x0, -static_cast<long long>(sx), -static_cast<long long>(dx)});
    y0 = std::max({y0, -static_cast<long long>(sy), -static_cast<long long>(dy)});
    x1 = std::min({x1, static_cast<long long>(s->width) - sx, static_cast<long long>(d->width) - dx});
    y1 = std::min({y1, static_cast<long long>(s->height) - sy, static_cast<long long>(d->height) - dy});
    if (x0 >= x1 || y0 >= y1) return true;
    const auto cw = static_cast<std::size_t>(x1 - x0);
    if (s->untouched && d->untouched) return true;  // black onto black
    const bool fresh = d->untouched;
    d->untouched = false;
    auto row = [](Region* r, long long x, long long y) {
        return r->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(r->width) +
               static_cast<std::size_t>(x);
    };
    const long long right = static_cast<long long>(cw) - 1 + x0, bottom = y1 - 1;
    if (s->plain_over(sx + x0, sy + y0, sx + right, sy + bottom)) {
        // A rectangle of one colour: the destination filled with it, or left as it is when
        // it already holds that colour there.
        const std::uint32_t rgb = s->plain_rgb;
        if (!(d->plain_rgb == rgb && d->plain_over(dx + x0, dy + y0, dx + right, dy + bottom))) {
            const auto rows = static_cast<int>(y1 - y0);
            fill_rows(fresh, row(d, dx + x0, dy + y0), static_cast<std::size_t>(d->width), cw, rows, rgb);
            d->plain_left = static_cast<int>(dx + x0);
            d->plain_top = static_cast<int>(dy + y0);
            d->plain_right = static_cast<int>(dx + right);
            d->plain_bottom = static_cast<int>(dy + bottom);
            d->plain_rgb = rgb;
            ++region_changes;  // pointers to the pixels taken before are taken again
        }
        if (dst == 1) window_system().dirty = true;
        return true;
    }
    d->forget_plain();
    if (d == s && dy > sy) {  // overlapping downwards: copy bottom rows first
        for (long long y = y1 - 1; y >= y0; --y)
            std::memmove(row(d, dx + x0, dy + y), row(s, sx + x0, sy + y), cw * sizeof(std::uint32_t));
    } else {  // top rows first; regions apart may be copied in bands side by side
        in_row_bands(fresh && d != s, static_cast<int>(y1 - y0), cw * sizeof(std::uint32_t), [&](int from, int to) {
            for (long long y = y0 + from; y < y0 + to; ++y)
                std::memmove(row(d, dx + x0, dy + y), row(s, sx + x0, sy + y), cw * sizeof(std::uint32_t));
        });
    }
    if (dst == 1) window_system().dirty = true;
    return true;
}

void set_pixel(int x, int y, std::uint32_t rgb) {
    Region* r = window_system().current;
    if (!r) {
        if (window_system().selected == printer_region) printer_line(x, y, x, y, rgb);
        return;
    }
    if (x < 0 || y < 0 || x >= r->width || y >= r->height) return;
    r->writable()[static_cast<std::size_t>(y) * static_cast<std::size_t>(r->width) + static_cast<std::size_t>(x)] = rgb;
    mark_dirty();
}

std::int32_t get_pixel(int x, int y) {
    Region* r = window_system().current;
    if (!r || x < 0 || y < 0 || x >= r->width || y >= r->height) return -1;
    return static_cast<std::int32_t>(
        r->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(r->width) + static_cast<std::size_t>(x)] &
        0xffffffu);
}

// Bresenham: the minor coordinate at step i of the major axis is
// floor((2 i |dminor| + |dmajor|) / (2 |dmajor|)), so both ends are drawn exactly; only the
// steps whose major coordinate lies inside the region are visited.
void draw_line(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    WindowSystem& s = window_system();
    Region* r = s.current;
    if (!r) {
        if (s.selected == printer_region) printer_line(x1, y1, x2, y2, rgb);
        return;
    }
    const long long w = r->width, h = r->height;
    if (std::max(x1, x2) < 0 || std::max(y1, y2) < 0 || std::min(x1, x2) >= w || std::min(y1, y2) >= h) return;
    long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    long long major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
    long long dmajor = x_major ? dx : dy, dminor = x_major ? dy : dx;
    const long long major_size = x_major ? w : h, minor_size = x_major ? h : w;
    const long long smajor = dmajor < 0 ? -1 : 1, sminor = dminor < 0 ? -1 : 1;
    const long long amajor = std::llabs(dmajor), aminor = std::llabs(dminor);
    // Steps i in [0, amajor] whose major coordinate major0 + smajor*i is in [0, major_size).
    long long i0, i1;
    if (smajor > 0) {
        i0 = std::max(0LL, -major0);
        i1 = std::min(amajor, major_size - 1 - major0);
    } else {
        i0 = std::max(0LL, major0 - (major_size - 1));
        i1 = std::min(amajor, major0);
    }
    if (i0 > i1) return;
    std::uint32_t* px = r->writable();
    const long long two_major = 2 * amajor;
    long long num = 2 * i0 * aminor + amajor;
    long long q = amajor == 0 ? 0 : num / two_major;
    long long rem = amajor == 0 ? 0 : num % two_major;
    for (long long i = i0; i <= i1; ++i) {
        const long long major = major0 + smajor * i;
        const long long minor = minor0 + sminor * q;
        if (minor >= 0 && minor < minor_size) {
            const long long x = x_major ? major : minor, y = x_major ? minor : major;
            px[y * w + x] = rgb;
        }
        rem += 2 * aminor;
        if (rem >= two_major) {
            rem -= two_major;
            ++q;
        }
    }
    if (s.selected == 1) s.dirty = true;
}

void fill_rect(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    WindowSystem& s = window_system();
    Region* r = s.current;
    if (!r) {
        if (s.selected == printer_region) printer_rect(x1, y1, x2, y2, rgb);
        return;
    }
    int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), r->width - 1);
    int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), r->height - 1);
    if (left > right || top > bottom) return;
    // Clearing a region that was never drawn on to black leaves its pages unmapped.
    if ((rgb == 0 && r->untouched) || (r->plain_rgb == rgb && r->plain_over(left, top, right, bottom))) {
        if (s.selected == 1) s.dirty = true;
        return;
    }
    const auto n = static_cast<std::size_t>(right - left + 1);
    const auto w = static_cast<std::size_t>(r->width);
    const bool fresh = r->untouched;
    std::uint32_t* const first = r->writable() + static_cast<std::size_t>(top) * w + static_cast<std::size_t>(left);
    fill_rows(fresh, first, w, n, bottom - top + 1, rgb);
    // Kept as one colour until anything draws into the region: whoever holds its pixels
    // takes them again (writable), which forgets it.
    r->plain_left = left;
    r->plain_top = top;
    r->plain_right = right;
    r->plain_bottom = bottom;
    r->plain_rgb = rgb;
    ++region_changes;
    if (s.selected == 1) s.dirty = true;
}

// ---- Text --------------------------------------------------------------------------------

namespace {

const BitmapFont* best_font(int cell_w, int cell_h) {
    const BitmapFont* best = nullptr;
    for (const BitmapFont& f : embedded_fonts) {
        if (f.width > cell_w || f.height > cell_h) continue;
        if (!best || f.width * f.height > best->width * best->height ||
            (f.width * f.height == best->width * best->height && f.height > best->height))
            best = &f;
    }
    if (!best) best = &embedded_fonts[0];  // the smallest font, clipped to the cell
    return best;
}

}  // namespace

void set_text_cell(int width, int height) {
    WindowSystem& s = window_system();
    s.cell_w = std::max(width, 1);
    s.cell_h = std::max(height, 1);
    s.font = best_font(s.cell_w, s.cell_h);
}

int text_cell_width() { return window_system().cell_w; }
int text_cell_height() { return window_system().cell_h; }
void bold_font(bool bold) { window_system().bold = bold; }

void draw_text(std::string_view text, int x, int y, std::uint32_t fg) {
    WindowSystem& s = window_system();
    Region* r = s.current;
    if (!r) return;
    if (!s.font) s.font = best_font(s.cell_w, s.cell_h);
    const BitmapFont& f = *s.font;
    const int gx = (s.cell_w - f.width) / 2 > 0 ? (s.cell_w - f.width) / 2 : 0;
    const int gy = (s.cell_h - f.height) / 2 > 0 ? (s.cell_h - f.height) / 2 : 0;
    const int rows = std::min(f.height, s.cell_h);
    const int cols = std::min(f.width, s.cell_w);
    long long cx = x;
    for (unsigned char c : text) {
        if (cx >= r->width) break;
        if (c > first_glyph && cx + s.cell_w > 0) {
            const std::uint16_t* g = f.rows + static_cast<std::ptrdiff_t>(c - first_glyph) * f.height;
            for (int row = 0; row < rows; ++row) {
                const long long py = static_cast<long long>(y) + gy + row;
                if (py < 0 || py >= r->height) continue;
                std::uint16_t bits = g[row];
                if (s.bold) bits = static_cast<std::uint16_t>(bits | (bits >> 1));
                if (!bits) continue;
                std::uint32_t* line = r->writable() + py * r->width;
                const int ncols = s.bold ? std::min(cols + 1, s.cell_w) : cols;
                for (int col = 0; col < ncols; ++col) {
                    if (!(bits & (0x8000u >> col))) continue;
                    const long long px = cx + gx + col;
                    if (px >= 0 && px < r->width) line[px] = fg;
                }
            }
        }
        cx += s.cell_w;
    }
    if (s.selected == 1) s.dirty = true;
}

}  // namespace gittron

// Pictures: BMP export and import of a rectangle of the selected region, and a
// process-local picture clipboard.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gittron {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row 0 at the top
};

// The rectangle between the corners (inclusive, any order), clipped to the selected region.
Picture get_screen_picture(int x1, int y1, int x2, int y2);
// Paints a picture with its top-left corner at (x, y) of the selected region (clipped).
void paint_picture(const Picture& p, int x, int y);

bool write_bmp(std::string_view path, const Picture& p);  // 24-bit BMP
// Reads 8-, 24- and 32-bit uncompressed BMP files; false for anything else or a bad file.
bool read_bmp(std::string_view path, Picture& p);

bool export_bmp(std::string_view path, int x1, int y1, int x2, int y2);
bool import_bmp(std::string_view path, int x, int y);

// Clipboard: the process-local picture clipboard (and the display's when a window is shown).
bool graphics_to_clipboard(int x1, int y1, int x2, int y2);
bool clipboard_has_picture();
bool clipboard_to_screen_block(int x, int y);  // paints it; false when empty

}  // namespace gittron

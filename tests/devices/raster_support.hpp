// Support of the raster-file tests: a headless window whose drawing area is painted with
// palette colours, saved and restored through SAVRES on the raster unit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "device_fixture.hpp"
#include "devices/raster/transfer.hpp"
#include "devices/text_area.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/text_lines.hpp"

namespace gittron::test {

class RasterTest : public DeviceTest {
public:
    // A picture with runs of every length, single pixels and all drawing colours.
    static int pattern(int x, int y) {
        if ((x / 37 + y / 23) % 3 == 0) return 1 + (x * 7 + y * 3) % 248;
        if (y % 17 == 0) return 0;
        return 2 + ((x / (1 + y % 9)) + y / 5) % 240;
    }

protected:
    // The drawing area: columns x0..x1 and rows r0..r1 of the window (row 0 at the top).
    void set_area(int x0, int x1, int r0, int r1) {
        DeviceEntry& e = device_table.entry[1];
        const int ym = window_y_max();
        e.x_limit = pack_limits(x0, x1);
        e.y_limit = pack_limits(ym - r1, ym - r0);
    }
    // Paints every pixel of the window with the palette colour of index(x, y).
    void paint(const std::function<int(int, int)>& index) {
        select_region(1);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) set_pixel(x, y, palette_colour(index(x, y)));
        }
        // The finished picture: kept under the text area, as after drawing.
        TXTWDW(0);
    }
    // Takes the text lines off the picture.
    void settle() { TXTWDW(1); }
    std::vector<std::uint32_t> pixels() const {
        const std::uint32_t* p = region_pixels(1);
        return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(width_) * height_);
    }
    std::uint32_t pixel(int x, int y) const { return static_cast<std::uint32_t>(get_pixel(x, y)); }
    std::string file(const std::string& name) const { return (folder_ / "user" / name).string(); }
    std::string bytes(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write_bytes(const std::string& name, const std::string& text) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Runs SAVRES on the file, opened as the file manager opens it; returns the status word.
    int32_t transfer(const std::string& name, int code, int mode) {
        const int unit = control_block.foreign_file_unit;
        const bool saving = mode == 2;
        EXPECT_EQ(open_unit(unit, file(name), saving ? OpenMode::replace : OpenMode::old_file, Access::direct,
                            saving ? Keep::old_until_complete : Keep::none),
                  Io::ok)
            << name;
        SAVRES(code, mode);
        return control_block.status;
    }
    int32_t save(const std::string& name, int code) { return transfer(name, code, 2); }
    int32_t restore(const std::string& name, int code = 0) { return transfer(name, code, 1); }
    void clear_window(int index = 5) { paint([index](int, int) { return index; }); }
    std::vector<std::string> shown() {
        std::vector<std::string> lines;
        std::string text = take_shown_text(), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    bool shown_line(const std::string& part) {
        for (const auto& l : shown()) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

}  // namespace gittron::test

// The system printer (device 8): its set-up, the HP-GL/2 file printed onto a page, and the
// drawing area to and from BMP files and the clipboard.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/device_kind.hpp"
#include "devices/hpgl_writer.hpp"
#include "devices/plot_file_command.hpp"
#include "devices/windows_printer.hpp"
#include "platform/printer.hpp"
#include "plot_file_fixture.hpp"
#include "support/png_image.hpp"

namespace gittron::test {
namespace {

class PrinterTest : public PlotFileTest {
protected:
    void pictures(int from, int to) {
        for (int n = from; n <= to; ++n) picture(n, 16 + 19 * (n - 1), 40 + 19 * (n - 1), 500.0f);
    }
};

TEST_F(PrinterTest, SetUpScalesTheHpgl2EntryToThePrinterPage) {
    struct Case {
        int32_t second_argument;
        int32_t raster_step;
    };
    for (const Case c : {Case{0, 2}, Case{15, 1}, Case{25, 1}}) {
        command_reader.integer_arguments[2] = c.second_argument;
        device_table.shading_tens = 1;
        select_device(8, 1, 3);
        ASSERT_EQ(control_block.status, 0);
        EXPECT_EQ(device_table.windows_printer, 8);
        EXPECT_EQ(pen.device_code, 5);
        // Drawn through the HP-GL/2 entry, it is the printer the user chose.
        EXPECT_EQ(selected_device_kind(), DeviceKind::hpgl2);
        EXPECT_TRUE(system_printer_selected());
        EXPECT_EQ(chosen_device_number(), 8);
        EXPECT_EQ(device_table.device_name.view(), "WinPrint");
        const DeviceEntry& e = device_table.entry[5];
        // The page is 2480 x 3508 pixels; the picture keeps the paper's proportions.
        EXPECT_EQ(e.x_limit, 2480);
        EXPECT_EQ(e.y_limit, static_cast<int32_t>(2480.0f * e.paper_height / e.paper_width));
        EXPECT_NEAR(e.units_per_cm, 2480.0f / e.paper_width, 1e-3f);
        EXPECT_EQ(e.raster_step, c.raster_step) << c.second_argument;
        EXPECT_NEAR(e.line_width, static_cast<float>(c.raster_step) / e.units_per_cm, 1e-6f);
        EXPECT_EQ(printer_words.printer_open, 1);
        INTEP(PictureControl::end);
        EXPECT_EQ(printer_words.printer_open, 0);
        select_device(1, 1, 1);
    }
    // A file begun for the printer says so in its third line.
    device_table.shading_tens = 1;
    select_device(8, 1, 3);
    path_ = unit_path(control_block.plot_file_unit);
    INTEP(PictureControl::end);
    EXPECT_EQ(byte_lines(read_bytes(path_)).at(2), "PU;SP1;");
}

TEST_F(PrinterTest, WithoutAPrinterTheDeviceIsNotSelected) {
    headless::set_printer_available(false);
    select_device(8, 1, 3);
    EXPECT_EQ(control_block.status, kStatusDeviceNotInstalled);
    EXPECT_EQ(device_table.windows_printer, 0);
    EXPECT_EQ(device_table.entry[8].resolution_code, 0);
    EXPECT_EQ(pen.device_code, 0);
}

// Printing replays the HP-GL/2 file onto one page in the colours of the palette; Ghostscript
// renders the page as the preview shows it, scaled to the page.
TEST_F(PrinterTest, PrintingPutsThePreviewOnAPage) {
    REQUIRE_PROGRAM("gs", gs);
    shell_words.text_area_switch = 0;
    select_device(8, 1, 3);
    ASSERT_EQ(control_block.status, 0);
    pictures(1, 3);
    move(100, 100);
    draw(2300, 1600);
    INTEP(PictureControl::flush);
    plot_file_command(2);
    EXPECT_EQ(control_block.status, 0);
    ASSERT_EQ(headless::printed_jobs().size(), 1u);
    const std::string& ps = headless::printed_jobs()[0];
    // The colour of picture 2's box as the palette has it, not its index read as a colour.
    const std::uint32_t c = palette_colour(35);
    char rgb[64];
    std::snprintf(rgb, sizeof rgb, "%.4f %.4f %.4f setrgbcolor", red_of(c) / 255.0, green_of(c) / 255.0,
                  blue_of(c) / 255.0);
    EXPECT_NE(ps.find(rgb), std::string::npos) << rgb;
    const fs::path page = folder_ / "page.ps";
    write_bytes(page, ps);
    const float f = device_table.preview.factor;
    const std::string ppm = (folder_ / "page.ppm").string();
    std::string output;
    ASSERT_EQ(run_reader({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r" + std::to_string(300.0 / f),
                          "-sOutputFile=" + ppm, page.string()},
                         output),
              0)
        << output;
    RgbImage rendered;
    ASSERT_TRUE(read_ppm(ppm, rendered));
    // Page row of device y: y limit - y; preview row: window y max - y / F.
    const int shift = static_cast<int>(static_cast<float>(device_table.entry[5].y_limit) / f) - window_y_max();
    auto inked_preview = [&](int x, int row) {
        const std::int32_t p = get_pixel(x, row);
        return p >= 0 && static_cast<std::uint32_t>(p) != RGB(253, 253, 253) && static_cast<std::uint32_t>(p) != palette_colour(13);
    };
    auto inked_page = [&](int x, int row) {
        const int r = row + shift;
        if (x < 0 || r < 0 || x >= rendered.width || r >= rendered.height) return false;
        return rendered.pixels[static_cast<std::size_t>(r) * rendered.width + x] != 0xFFFFFFu;
    };
    auto near = [](auto inked, int x, int row) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (inked(x + dx, row + dy)) return true;
        return false;
    };
    int preview_ink = 0, matched = 0, page_ink = 0, found = 0;
    for (int row = 0; row < 1024; ++row) {
        for (int x = 0; x < 1280; ++x) {
            if (inked_preview(x, row)) {
                ++preview_ink;
                matched += near(inked_page, x, row);
            }
            if (inked_page(x, row)) {
                ++page_ink;
                found += near(inked_preview, x, row);
            }
        }
    }
    ASSERT_GT(preview_ink, 1000);
    EXPECT_GE(matched, preview_ink * 98 / 100);
    EXPECT_GE(found, page_ink * 98 / 100);
    // The file goes on after printing; the next print is a job of its own.
    pictures(4, 4);
    plot_file_command(2);
    EXPECT_EQ(headless::printed_jobs().size(), 2u);
}

TEST_F(PrinterTest, PrintingOnlyOnThePrinterDevice) {
    select_device(5, 1, 3);
    pictures(1, 1);
    const std::size_t jobs = headless::printed_jobs().size();
    WINPRT(2);
    EXPECT_EQ(headless::printed_jobs().size(), jobs);
    select_device(7, 1, 3);
    take_shown_text();
    plot_file_command(2);
    EXPECT_NE(take_shown_text().find("Inappropriate device"), std::string::npos);
    EXPECT_EQ(headless::printed_jobs().size(), jobs);
}

TEST_F(PrinterTest, DrawingAreaToTheClipboardAndBack) {
    fill_rect(100, 100, 400, 300, RGB(10, 200, 30));
    draw_line(0, 0, 1279, 1023, RGB(200, 0, 0));
    const std::vector<std::uint32_t> drawn = screen();
    WINPRT(-6);  // nothing copied yet: nothing pasted
    EXPECT_TRUE(screen() == drawn);
    WINPRT(-5);
    EXPECT_EQ(printer_words.clipboard_filled, 1);
    fill_rect(0, 0, 1279, 1023, RGB(0, 0, 0));
    WINPRT(-6);
    EXPECT_TRUE(screen() == drawn);
    EXPECT_EQ(printer_words.clipboard_filled, 0);
    fill_rect(0, 0, 1279, 1023, RGB(0, 0, 0));
    WINPRT(-6);  // pasted once only
    EXPECT_EQ(get_pixel(200, 200), 0);
}

TEST_F(PrinterTest, DrawingAreaToABmpFileAndBack) {
    REQUIRE_PROGRAM("identify", identify);
    fill_rect(100, 100, 400, 300, RGB(10, 200, 30));
    draw_line(0, 1023, 1279, 0, RGB(200, 0, 0));
    const std::vector<std::uint32_t> drawn = screen();
    const fs::path bmp = folder_ / "user" / "area.bmp";
    file_name_block.requested_file_name = bmp.string();
    WINPRT(5);
    std::string output;
    ASSERT_EQ(run_reader({identify, "-format", "%m %w %h", bmp.string()}, output), 0) << output;
    EXPECT_EQ(output.rfind("BMP", 0), 0u) << output;
    EXPECT_NE(output.find(" 1280 1024"), std::string::npos) << output;
    fill_rect(0, 0, 1279, 1023, RGB(0, 0, 0));
    WINPRT(6);
    EXPECT_TRUE(screen() == drawn);
}

}  // namespace
}  // namespace gittron::test

// BMP export and import, the picture clipboard, and the printer job headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "headless_fixture.hpp"
#include "platform/bitmap.hpp"
#include "platform/printer.hpp"

namespace gittron {
namespace {

using BitmapTest = HeadlessTest;

// Red follows the column, green the row and blue their product, so a flipped, shifted or
// channel-swapped copy shows up. Red stays within a byte up to x = 15 and green up to y = 8.
void paint_pattern(int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set_pixel(x0 + x, y0 + y, RGB(x * 17, y * 31, (x * y) & 255));
}

std::string file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST_F(BitmapTest, BmpRoundTripWithOddWidth) {
    open_window(40, 30);
    paint_pattern(5, 4, 13, 7);
    const std::string path = ::testing::TempDir() + "round_trip.bmp";
    // Corners given bottom-right first: the same rectangle.
    ASSERT_TRUE(export_bmp(path, 17, 10, 5, 4));
    // Both corners belong to the rectangle: 17 - 5 + 1 = 13 columns and 10 - 4 + 1 = 7 rows. The
    // 54 bytes are the 14-byte file header and the 40-byte info header, which makes 334 in all.
    EXPECT_EQ(file_bytes(path).size(), 54u + 40u * 7u);  // 13 * 3 = 39 bytes, padded to 40
    // Blanks the whole window so that the colours compared below can only come from the import.
    fill_rect(0, 0, 39, 29, 0);
    ASSERT_TRUE(import_bmp(path, 20, 20));  // clipped at the bottom edge
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            const std::int32_t expected = 20 + y < 30 ? static_cast<std::int32_t>(RGB(x * 17, y * 31, (x * y) & 255)) : -1;
            EXPECT_EQ(get_pixel(20 + x, 20 + y), expected) << x << "," << y;
        }
    Picture p;
    ASSERT_TRUE(read_bmp(path, p));
    EXPECT_EQ(p.width, 13);
    EXPECT_EQ(p.height, 7);
    std::remove(path.c_str());
}

// Starts from a valid file of 3 by 2 pixels and spoils one thing at a time. Its rows take 9 bytes
// padded to 12, so it has 54 + 24 = 78 bytes, and cutting it at 60 leaves 6 bytes of pixels.
TEST_F(BitmapTest, BadBmpFilesAreRefused) {
    const std::string path = ::testing::TempDir() + "bad.bmp";
    Picture good;
    good.width = 3;
    good.height = 2;
    good.pixels.assign(6, RGB(1, 2, 3));
    ASSERT_TRUE(write_bmp(path, good));
    const std::string bytes = file_bytes(path);
    // Patches a fresh copy, so the faults do not add up. The patches with zero bytes need an
    // explicit length, since a plain literal would end at the first zero.
    auto with = [&](std::size_t at, std::string patch) {
        std::string b = bytes;
        b.replace(at, patch.size(), patch);
        return b;
    };
    const std::string cases[] = {
        bytes.substr(0, 60),                       // truncated pixel data
        with(0, "XM"),                             // not a BMP
        with(28, std::string("\x10\0", 2)),        // 16 bits per pixel
        with(30, std::string("\x01\0\0\0", 4)),    // compressed
        with(18, std::string("\xff\xff\x00\x00", 4)),  // 65535 wide: data missing
        with(22, std::string("\x00\x00\x00\x80", 4)),  // height INT32_MIN
        with(10, std::string("\xff\xff\xff\x7f", 4)),  // data offset beyond the end
    };
    for (const std::string& c : cases) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before read_bmp opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c;
        Picture p;
        EXPECT_FALSE(read_bmp(path, p));
    }
    // A top-down 8-bit file with a palette is read.
    std::string b;
    // Appends the low byte first, as BMP headers require, whatever the byte order of the machine:
    // 62 becomes 3e 00 00 00.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 255);
    };
    b = "BM";
    // The size is 54 bytes of headers, 8 of palette (two entries of 4) and 8 of pixels; the pixels
    // therefore start at 62.
    put32(54 + 8 + 8);
    put32(0);
    put32(54 + 8);
    put32(40);
    put32(2);
    // A negative height marks the rows as stored from the top down.
    put32(static_cast<std::uint32_t>(-2));
    b += std::string("\x01\x00\x08\x00", 4);
    put32(0);
    put32(8);
    put32(0);
    put32(0);
    put32(2);
    put32(0);
    // Palette entries are stored as blue, green, red and a spare byte, so 00 00 ff 00 is red.
    b += std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8);  // red, blue
    // Each row has two index bytes and two of padding: 0 1 in the first row, 1 1 in the second.
    // That gives red, blue, blue, blue.
    b += std::string("\x00\x01\x00\x00\x01\x01\x00\x00", 8);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
    Picture p;
    ASSERT_TRUE(read_bmp(path, p));
    EXPECT_EQ(p.pixels, (std::vector<std::uint32_t>{0xff0000, 0x0000ff, 0x0000ff, 0x0000ff}));
    std::remove(path.c_str());
}

TEST_F(BitmapTest, ClipboardHoldsAPicture) {
    open_window(20, 20);
    paint_pattern(0, 0, 3, 3);
    ASSERT_TRUE(graphics_to_clipboard(0, 0, 2, 2));
    ASSERT_TRUE(clipboard_has_picture());
    // Pasting at 10,10 moves the copied corner 2,2 to 12,12; 13,13 is just outside the 3 by 3
    // block and must stay black.
    ASSERT_TRUE(clipboard_to_screen_block(10, 10));
    EXPECT_EQ(get_pixel(12, 12), get_pixel(2, 2));
    EXPECT_EQ(get_pixel(13, 13), 0);
}

TEST_F(BitmapTest, PrinterJobKeepsItsPageHeadless) {
    open_window(20, 20);
    headless::set_printer_available(false);
    EXPECT_FALSE(open_printer());
    EXPECT_FALSE(select_region(printer_region));
    headless::set_printer_available(true);
    set_printer_orientation(1);
    ASSERT_TRUE(open_printer());
    int w = 0, h = 0;
    ASSERT_TRUE(get_graphical_resolution(w, h));
    // With orientation 1 the page is upright: A4 at 300 dots per inch.
    EXPECT_EQ(w, 2480);
    EXPECT_EQ(h, 3508);
    ASSERT_TRUE(select_region(printer_region));
    set_line_width(4);
    draw_line(100, 200, 300, 400, RGB(255, 0, 0));
    fill_rect(10, 20, 30, 40, RGB(0, 0, 255));
    EXPECT_LT(get_pixel(100, 200), 0);
    select_region(1);
    draw_line(0, 0, 5, 5, RGB(1, 1, 1));  // the window, not the printer
    ASSERT_EQ(close_printer(), PrintOutcome::kept);
    ASSERT_EQ(headless::printed_jobs().size(), 1u);
    const std::string& ps = headless::printed_jobs()[0];
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);
    EXPECT_NE(ps.find("1.0000 0.0000 0.0000 setrgbcolor"), std::string::npos);
    EXPECT_NE(ps.find("4 setlinewidth"), std::string::npos);
    // PostScript counts y from the bottom, so y becomes 3507 - y: 200 gives 3307 and 400 gives
    // 3107.
    EXPECT_NE(ps.find("300 3107 100 3307 L"), std::string::npos);
    // The rectangle includes both corners, hence 21 by 21, and is placed by its lower edge: 3507 -
    // 40 = 3467.
    EXPECT_NE(ps.find("10 3467 21 21 rectfill"), std::string::npos);
    EXPECT_NE(ps.find("showpage"), std::string::npos);
    // The window line's end at 5,5 would appear as 5 3502 if it had leaked into the job.
    EXPECT_EQ(ps.find("5 3502"), std::string::npos);
    // A job closed without printing leaves nothing.
    ASSERT_TRUE(open_printer());
    select_region(printer_region);
    draw_line(1, 1, 2, 2, 0);
    // Drops the open job, so the close_printer that follows finds none and the list keeps its
    // single entry.
    close_printer_only();
    EXPECT_FALSE(printer_is_open());
    EXPECT_EQ(close_printer(), PrintOutcome::no_job);
    EXPECT_EQ(headless::printed_jobs().size(), 1u);
}

}  // namespace
}  // namespace gittron

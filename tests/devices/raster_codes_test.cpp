// Row codes of the raster files (own run-length code, PCX, PackBits), the TIFF strip
// layout and date, and the own raster header as bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/raster/header.hpp"
#include "devices/raster/row_codes.hpp"
#include "devices/raster/tiff.hpp"

namespace gittron {
namespace {

// Expands pairs of count and value into one row, so {{1, 0}, {64, 9}} gives a single 0 followed by
// 64 nines. A count of 0 would add nothing.
std::vector<int32_t> runs(std::initializer_list<std::pair<int, int32_t>> parts) {
    std::vector<int32_t> pixels;
    for (const auto& [count, value] : parts) pixels.insert(pixels.end(), static_cast<std::size_t>(count), value);
    return pixels;
}

// Packs the row into a buffer of kCodedRowBytes and returns only the first `length` bytes, widened
// to int so that they compare with plain lists of numbers. The result code of pack_own_row is
// dropped unless the caller passes `error`.
std::vector<int> own_code(const std::vector<int32_t>& pixels, int32_t* error = nullptr) {
    std::vector<std::uint8_t> out(kCodedRowBytes);
    int32_t length = 0;
    const int32_t e = pack_own_row(pixels, out, length);
    if (error != nullptr) *error = e;
    return std::vector<int>(out.begin(), out.begin() + length);
}

struct CodeCase {
    const char* what;
    std::vector<int32_t> pixels;
    std::vector<int> code;
};

TEST(RasterRowCodes, OwnFormatPacksRunsAndUnpacksToTheSamePixels) {
    // A value stands for itself, and a marker after it repeats it: 255 n gives n more pixels, 254
    // a b gives a * 64 + b more. For 200 equal pixels, 199 remain after the first, and 199 = 3 *
    // 64 + 7. Three equal pixels stay literal. In the mixed row the 70 zeros end as 0, 254, 1, 5,
    // because 69 = 64 + 5.
    const std::vector<CodeCase> cases = {
        {"200 equal", runs({{200, 7}}), {7, 254, 3, 7}},
        {"5 equal", runs({{5, 7}}), {7, 255, 4}},
        {"3 equal", runs({{3, 7}}), {7, 7, 7}},
        {"all different", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"mixed", runs({{1, 0}, {64, 9}, {2, 253}, {70, 0}}), {0, 9, 255, 63, 253, 253, 0, 254, 1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(own_code(c.pixels), c.code);
        std::vector<std::uint8_t> bytes(c.code.begin(), c.code.end());
        // Placement and row buffer are new for each case, so `last` counts only the pixels of this
        // row and ends equal to the width.
        Placement p;
        PixelRow b{};
        const int32_t w = static_cast<int32_t>(c.pixels.size());
        ASSERT_EQ(unpack_own_row(bytes, w, p, b), 0);
        EXPECT_EQ(p.last, w);
        EXPECT_EQ(std::vector<int32_t>(b.data(), b.data() + w), c.pixels);
    }
    int32_t error = 0;
    // 254 and 255 are the markers of the code, so a pixel with one of these values could not be
    // told from a repetition. The packer reports error 1 for them; 253 is the highest value that
    // packs, as the mixed row above shows.
    own_code({3, 254, 3}, &error);
    EXPECT_EQ(error, 1);
    own_code({255}, &error);
    EXPECT_EQ(error, 1);
}

// A row of width 4 whose codes run past it: a pixel of its own past the width stops the
// row; repetitions are placed without a test against the width (what lies beyond it stays
// inside the row buffer, the longest repetition too); codes that cannot be read are refused.
TEST(RasterRowCodes, OwnFormatRowsThatRunPastTheWidth) {
    struct Row {
        const char* what;
        std::vector<std::uint8_t> code;
        int32_t result;
        int32_t placed;  // position of the last pixel placed
    };
    // The placed positions follow from the counts, with the width fixed at 4: 1 + 9 = 10, 1 + 200
    // * 64 + 3 = 12804, and 1 + 253 * 64 + 253 = 16446 for the longest repetition. A refused row
    // still reports what it placed before the fault: one pixel for {1, 255}, none for {255, 3},
    // where there is no value to repeat.
    const std::vector<Row> cases = {
        {"a literal past the width", {1, 2, 3, 4, 5}, kRowPastWidth, 4},
        {"a repetition past the width", {1, 255, 9}, kRowRead, 10},
        {"a long repetition past the width", {1, 254, 200, 3}, kRowRead, 12804},
        {"the longest repetition", {1, 254, 253, 253}, kRowRead, 16446},
        {"a literal after a repetition past the width", {1, 255, 9, 2}, kRowPastWidth, 10},
        {"a marker without its count", {1, 255}, kRowUnreadable, 1},
        {"a long marker without its counts", {1, 254, 1}, kRowUnreadable, 1},
        {"a marker without a value", {255, 3}, kRowUnreadable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Placement p;
        PixelRow b{};
        EXPECT_EQ(unpack_own_row(c.code, 4, p, b), c.result);
        EXPECT_EQ(p.last, c.placed);
        // Pixels are compared only for rows that were read to their end. The buffer starts at
        // zero, so the element at kRasterRowPixels is 1 only if the repetition really reached it.
        if (c.result == kRowRead) {
            EXPECT_EQ(std::vector<int32_t>(b.data(), b.data() + 4), std::vector<int32_t>(4, 1));
            EXPECT_EQ(b[kRasterRowPixels], c.placed >= kRasterRowPixels ? 1 : 0);
        }
    }
}

TEST(RasterRowCodes, PcxAndPackBits) {
    std::vector<std::uint8_t> out(kCodedRowBytes);
    // Both lambdas write into the shared `out` and copy the result at once. The encoder call is an
    // argument of the vector's constructor, so the buffer is filled before it is copied.
    const auto pcx = [&](const std::vector<int32_t>& px) {
        return std::vector<int>(out.begin(), out.begin() + encode_pcx_row(px, out));
    };
    const auto packbits = [&](const std::vector<int32_t>& px) {
        return std::vector<int>(out.begin(), out.begin() + encode_packbits(px, out));
    };
    // A PCX count byte is 192 plus a count of at most 63, so 100 pixels become 63 + 37, that is
    // 255 and 229. Values from 192 up look like count bytes themselves and need a count of 1 (193)
    // even when they stand alone; a single 10 does not.
    EXPECT_EQ(pcx(runs({{100, 200}})), (std::vector<int>{255, 200, 229, 200}));
    EXPECT_EQ(pcx({200}), (std::vector<int>{193, 200}));
    EXPECT_EQ(pcx({10}), (std::vector<int>{10}));
    EXPECT_EQ(pcx({10, 10, 192}), (std::vector<int>{194, 10, 193, 192}));
    // In PackBits a byte n above 128 repeats the next byte 257 - n times: 129 gives 128, and 213
    // gives 44, so 300 = 128 + 128 + 44. A byte n below 128 announces n + 1 literal bytes. The
    // pair 2, 2 stays inside the literal part, and only the three 3s become a run.
    EXPECT_EQ(packbits(runs({{300, 5}})), (std::vector<int>{129, 5, 129, 5, 213, 5}));
    EXPECT_EQ(packbits(runs({{129, 5}})), (std::vector<int>{129, 5, 0, 5}));
    EXPECT_EQ(packbits({1, 2, 2, 3, 3, 3}), (std::vector<int>{2, 1, 2, 2, 254, 3}));
    // Alternating values hold no runs, and a literal part ends at 128 bytes. The 130 pixels
    // therefore need 1 + 128 bytes and then 1 + 2 bytes, 132 in all, with the second length byte
    // at index 129.
    std::vector<int32_t> literal(130);
    for (int i = 0; i < 130; ++i) literal[static_cast<std::size_t>(i)] = i % 2;
    const std::vector<int> coded = packbits(literal);
    ASSERT_EQ(coded.size(), 132u);
    EXPECT_EQ(coded[0], 127);
    EXPECT_EQ(coded[129], 1);
}

TEST(RasterRowCodes, TiffStripsAndDate) {
    struct Strips {
        int32_t rows, per_strip, strips;
    };
    // The expected values match rows / 64 rounded down, but at least 1, with the strip count
    // rounded up. 1000 rows give 15 per strip and 67 strips, the last one short; 127 rows still
    // give 1 per strip, and 128 are the first to give 2.
    for (const Strips& c : std::vector<Strips>{{1024, 16, 64}, {1000, 15, 67}, {50, 1, 50}, {127, 1, 127},
                                               {128, 2, 64}, {1, 1, 1}, {20000, 312, 65}}) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(tiff_rows_per_strip(c.rows), c.per_strip);
        EXPECT_EQ(tiff_strip_count(c.rows), c.strips);
    }
    // The date goes in as day/month/year and comes out in TIFF order, year first. The two-digit
    // year takes its century from its value: 05 becomes 2005 and 99 becomes 1999. The whole array
    // is compared, so its size must be exactly the 19 characters.
    const auto stamp = [](const char* date, const char* time) {
        const auto s = tiff_date_time(date, time);
        return std::string(s.data(), s.size());
    };
    EXPECT_EQ(stamp("07/03/05", "13:04:05"), "2005:03:07 13:04:05");
    EXPECT_EQ(stamp("31/12/99", "23:59:58"), "1999:12:31 23:59:58");
}

// The header is built from and applied to global blocks, so each test starts from reset ones.
class RasterHeaderTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
};

TEST_F(RasterHeaderTest, GoldenBytesAndBack) {
    ParameterBlock& p = parameters;
    p.colour_steps = 10;
    p.main_colour_count = 8;
    p.colour_setup_code = -12345;
    p.lighting_switch = 1;
    p.lightness_floor = 11;
    p.lightness_margin = 12;
    p.saturation_boost = 13;
    p.warm_tint = 29;
    p.background_mode = 1;
    p.background_step_code = 5003;
    p.background_colour_code = 40 * 1000000 + 70 * 1000 + 300;
    for (int m = 1; m <= kMainColourTable; ++m) {
        colour_tables.hue[m] = 20 * m;
        colour_tables.saturation[m] = m;
    }
    // A hue up to 359 does not fit one byte, which is why each hue takes two: 359 = 1 * 256 + 103.
    colour_tables.hue[13] = 359;
    const RasterHeader h = header_of_colour_set_up(3, 642, 17, 496, 0);
    std::array<std::uint8_t, kTiffHeaderBytes> b{};
    encode_raster_header(h, b);
    // Numbers of 16 bits stand high byte first: 642 is 2, 130 and 496 is 1, 240. The pair 1, 0 is
    // the palette size of 256, followed by 13 main-colour entries. Near the end the step code 5003
    // is split into 3 and 5, and the background colour 40070300 into 300 (1, 44), 40 and 70.
    const std::array<int, 36> head = {'G', 'T', 'N', '9', '9', 'S', 0, 3, 2, 130, 0, 17, 1, 240, 10, 8, 0, 12,
                                      5, 65, 0, 1, 0, 13, 11, 12, 13, 29, 0, 0, 3, 5, 1, 44, 40, 70};
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(b[i], head[i]) << "byte " << i + 1;
    for (int m = 1; m <= kMainColourTable; ++m) {
        const int hue = m == 13 ? 359 : 20 * m;
        // Each main colour takes three bytes, two of hue and one of saturation. Entry 1 lies at
        // indices 36 to 38 and entry 13 at 72 to 74, so index 75 is the first byte behind the
        // header.
        EXPECT_EQ(b[static_cast<std::size_t>(33 + 3 * m)] * 256 + b[static_cast<std::size_t>(34 + 3 * m)], hue) << m;
        EXPECT_EQ(b[static_cast<std::size_t>(35 + 3 * m)], m) << m;
    }
    EXPECT_EQ(b[75], 0);

    RasterHeader back;
    ASSERT_TRUE(decode_raster_header(b, back));
    // The blocks are cleared between decoding and applying, so the values checked below can only
    // come from the header. `p` refers to the global block and sees them.
    reset_all_blocks();
    apply_raster_header(back);
    EXPECT_EQ(p.colour_steps, 10);
    // These two were not set above: applying the header derives them from the 10 colour steps.
    EXPECT_EQ(p.colour_count, 10);
    EXPECT_EQ(p.real_step_count, 11);
    EXPECT_EQ(p.main_colour_count, 8);
    EXPECT_EQ(p.colour_setup_code, -12345);
    EXPECT_EQ(p.lighting_switch, 1);
    EXPECT_EQ(p.warm_tint, 29);
    EXPECT_EQ(p.background_mode, 1);
    EXPECT_EQ(p.background_step_code, 5003);
    EXPECT_EQ(p.background_colour_code, 40070300);
    EXPECT_EQ(colour_tables.hue[13], 359);
    EXPECT_EQ(colour_tables.saturation[7], 7);
}

TEST_F(RasterHeaderTest, HeadersThatDoNotFitAreRefused) {
    std::array<std::uint8_t, kTiffHeaderBytes> good{};
    encode_raster_header(header_of_colour_set_up(0, 99, 0, 49, 1), good);
    RasterHeader h;
    ASSERT_TRUE(decode_raster_header(good, h));
    EXPECT_EQ(h.plain, 1);
    struct Bad {
        const char* what;
        int byte;   // from 1
        int value;  // 16 bits, high byte first
    };
    // Each entry overwrites two neighbouring bytes of a header that decodes. 20 steps for 13 main
    // colours would need 260 palette entries, more than 256. An x min of 100 passes the x max of
    // 99, and an x max of 8192 with x min 0 makes a row of 8193 pixels.
    for (const Bad& c : std::vector<Bad>{{"no mark", 1, 'X' * 256 + 'T'},
                                         {"palette of 257 entries", 22, 257},
                                         {"palette of no entries", 22, 0},
                                         {"14 main-colour entries", 23, 14},
                                         {"more steps than the palette holds", 15, 20 * 256 + 13},
                                         {"x max before x min", 7, 100},
                                         {"wider than a row", 9, 8192}}) {
        SCOPED_TRACE(c.what);
        // A new copy for each case keeps the changes apart, so one field alone causes each
        // refusal.
        auto b = good;
        b[static_cast<std::size_t>(c.byte - 1)] = static_cast<std::uint8_t>(c.value >> 8);
        b[static_cast<std::size_t>(c.byte)] = static_cast<std::uint8_t>(c.value & 255);
        EXPECT_FALSE(decode_raster_header(b, h));
    }
}

}  // namespace
}  // namespace gittron

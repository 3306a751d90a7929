// Raster files written and read back through SAVRES: every type round trip, the type
// choice, TIFF strip layouts checked by libtiff, the placement of smaller, larger, shifted
// and overlaid pictures, and files that are interrupted, damaged or foreign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/shift_slots.hpp"
#include "devices/raster/merge.hpp"
#include "devices/colour_model.hpp"
#include "platform/headless.hpp"
#include "raster_support.hpp"
#include "shell/command_reader.hpp"
#include "shell/unbuilt_services.hpp"
#include "tests/e2e/support/external_programs.hpp"
#include "tests/e2e/support/gittron_run.hpp"
#include "tests/support/file_size_limit.hpp"

namespace gittron::test {
namespace {

namespace fs = std::filesystem;

struct TypeCase {
    int code;
    const char* name;
};
// The save codes of the four types: TIFF, PCX, own format with packed rows and own format with
// plain rows. The tests below rely on codes from 2 up being the own format.
const std::vector<TypeCase> kTypes = {{0, "p.tif"}, {1, "p.pcx"}, {2, "ps.gvr"}, {3, "pp.gvr"}};

TEST_F(RasterTest, EveryTypeRestoresTheSamePictureInEitherRowOrder) {
    for (int variant = 0; variant <= 1; ++variant) {
        for (const TypeCase& c : kTypes) {
            SCOPED_TRACE(std::string(c.name) + (variant != 0 ? " reversed" : ""));
            paint(pattern);
            const auto picture = pixels();
            // The flag stays the same for saving and restoring, so a picture written in reversed
            // row order is also read back with the flag set. It is set back to 0 after each round.
            command_reader.command_variant_flag = variant;
            ASSERT_EQ(save(c.name, c.code), 0);
            clear_window();
            ASSERT_EQ(restore(c.name), 0);
            settle();
            EXPECT_TRUE(pixels() == picture);
            command_reader.command_variant_flag = 0;
        }
    }
    // Two own-format files were restored after the last PCX file, so this line is not the newest
    // one shown.
    EXPECT_TRUE(shown_line("A   320 x   240 .pcx file is loaded!)"));
}

TEST_F(RasterTest, SaveCodeChoosesTheType) {
    struct Choice {
        int code, pcx_default;
        const char* magic;
    };
    // Codes 0 and 1 swap their meaning when the PCX default flag is set. Codes 6, 10 and 11 do not
    // follow the flag: 6 and 10 give TIFF and 11 gives PCX although it is 1. The own-format codes
    // are checked without the flag only.
    const std::vector<Choice> cases = {{0, 0, "MM"},  {1, 0, "\x0a\x05"}, {2, 0, "GTN99S"}, {3, 0, "GTN99P"},
                                       {6, 0, "MM"},  {0, 1, "\x0a\x05"}, {1, 1, "MM"},     {6, 1, "MM"},
                                       {10, 1, "MM"}, {11, 1, "\x0a\x05"}};
    paint(pattern);
    for (const Choice& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " flag " + std::to_string(c.pcx_default));
        panel_state.pcx_default_flag = c.pcx_default;
        ASSERT_EQ(save("t.x", c.code), 0);
        // Only as many bytes as the magic has are compared. "MM" also fixes the TIFF byte order,
        // high byte first, on which the tests that patch TIFF bytes depend.
        EXPECT_EQ(bytes("t.x").substr(0, std::string(c.magic).size()), c.magic);
    }
}

// TIFF pictures of many heights: rows per strip and strips as libtiff sees them, pixels
// as tifftopnm decodes them, and the picture restored.
class RasterStripTest : public RasterTest {
protected:
    void SetUp() override {
        width_ = 200;  // wider than the lines shown, which the text area does not keep at its edge
        // 1024 rows is the tallest case of the test below, so each smaller area it sets fits. Both
        // sizes are assigned before the base class sets up.
        height_ = 1024;
        RasterTest::SetUp();
    }
};

TEST_F(RasterStripTest, StripsOfEveryHeightForLibtiff) {
    const std::string tiffinfo = e2e::find_program("tiffinfo"), tifftopnm = e2e::find_program("tifftopnm");
    // Without the tools the test is skipped on a developer's machine. With CI set it goes on, so
    // missing tools do not pass there as a skip.
    if ((tiffinfo.empty() || tifftopnm.empty()) && std::getenv("CI") == nullptr) GTEST_SKIP() << "libtiff tools missing";
    struct Strips {
        int rows, per_strip, strips;
    };
    for (const Strips& c : std::vector<Strips>{{1024, 16, 64}, {1000, 15, 67}, {50, 1, 50}, {104, 1, 104},
                                               {127, 1, 127}, {1, 1, 1}}) {
        SCOPED_TRACE(c.rows);
        set_area(0, width_ - 1, 0, c.rows - 1);
        paint(pattern);
        const auto picture = pixels();
        ASSERT_EQ(save("s.tif", 0), 0);
        const fs::path info = folder_ / "info.txt";
        ASSERT_EQ(e2e::run_program({tiffinfo, "-s", file("s.tif")}, info), 0);
        const std::string text = e2e::read_text_file(info);
        EXPECT_NE(text.find("Rows/Strip: " + std::to_string(c.per_strip) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::to_string(c.strips) + " Strips:"), std::string::npos) << text;
        // The first position of the warning about tag 34620, which holds the own header, must
        // equal the position of the last warning of any kind. So that one warning may appear once,
        // and any other warning after it or without it fails; with no warning at all both searches
        // give npos and agree.
        EXPECT_EQ(text.find("Warning, Unknown field with tag 34620"), text.rfind("Warning")) << text;
        const fs::path ppm = folder_ / "s.ppm";
        ASSERT_EQ(e2e::run_program({tifftopnm, "-quiet", file("s.tif")}, ppm, false), 0);
        const std::string decoded = e2e::read_text_file(ppm);
        // The decoded PPM begins with its type, size and largest value. Exactly these bytes must
        // match, since the pixel offsets below start right after them.
        const std::string head = "P6\n" + std::to_string(width_) + " " + std::to_string(c.rows) + "\n255\n";
        ASSERT_EQ(decoded.substr(0, head.size()), head);
        std::size_t wrong = 0;
        for (int y = 0; y < c.rows; ++y) {
            for (int x = 0; x < width_; ++x) {
                // Three bytes per pixel, rows from the top: with 200 pixels per row, pixel (1, 1)
                // starts 603 bytes behind the head. The casts below keep bytes above 127 from
                // turning negative where char is signed.
                const std::size_t at = head.size() + 3 * (static_cast<std::size_t>(y) * width_ + x);
                const std::uint32_t rgb = RGB(static_cast<unsigned char>(decoded[at]), static_cast<unsigned char>(decoded[at + 1]),
                                              static_cast<unsigned char>(decoded[at + 2]));
                // The background's stored substitute (2, 2, 2) reads back as black.
                const std::uint32_t want = pattern(x, y) == 0 ? RGB(0, 0, 0) : picture[static_cast<std::size_t>(y * width_ + x)];
                if (rgb != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
        clear_window();
        ASSERT_EQ(restore("s.tif"), 0);
        settle();
        const auto restored = pixels();
        // pixels() covers the whole window with width_ pixels per row, while the file holds only
        // the top c.rows rows. The comparison therefore stops after c.rows * width_ pixels.
        EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + c.rows * width_, restored.begin()));
    }
}

TEST_F(RasterTest, PcxFileEndsWithItsPalette) {
    paint(pattern);
    ASSERT_EQ(save("p.pcx", 1), 0);
    const std::string b = bytes("p.pcx");
    // The PCX palette is the last 769 bytes: a mark byte 12 and 256 entries of three bytes. The
    // assertion keeps the offsets counted from the end inside the file.
    ASSERT_GT(b.size(), 769u);
    EXPECT_EQ(b[b.size() - 769], 12);
    EXPECT_EQ(static_cast<unsigned char>(b[b.size() - 768 + 3]), 255);  // index 1 is white
    // The count stands low byte first, unlike the numbers in the TIFF and own headers: 320 = 64 +
    // 256 * 1.
    EXPECT_EQ(b[66] + 256 * b[67], 320);                                // bytes per row
}

TEST_F(RasterTest, SmallerPicturesLandInTheTopLeftCorner) {
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(c.name);
        set_area(0, 99, 0, 59);
        paint(pattern);
        const auto picture = pixels();
        ASSERT_EQ(save(c.name, c.code), 0);
        // The file was saved from an area of 100 x 60; the area grows back to the full window
        // before restoring, so the file is now smaller than its target.
        set_area(0, width_ - 1, 0, height_ - 1);
        clear_window();
        ASSERT_EQ(restore(c.name), 0);
        settle();
        std::size_t wrong = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                // Around the picture the window keeps its pixels.
                const bool inside = x < 100 && y < 60;
                // `picture` was taken from the whole window, so its rows are width_ apart even
                // though only 100 pixels of each were saved. Index 5 is the colour that
                // clear_window leaves when it is called without an argument.
                const std::uint32_t want = inside ? picture[static_cast<std::size_t>(y * width_ + x)] : palette_colour(5);
                if (pixel(x, y) != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Pixels and rows whose counters (pixels from 1, window rows from 0) are even are kept; the
// own format counts its rows from the bottom row.
TEST_F(RasterTest, FilesTwiceTheAreaKeepEverySecondPixelAndRow) {
    for (const TypeCase& c : kTypes) {
        // The bottom row, 239, is row 0 of the own format and is kept, so the odd window rows
        // survive; the other types keep rows 0, 2, 4 and so on.
        const int bottom_first = c.code >= 2 ? 1 : 0;
        SCOPED_TRACE(c.name);
        set_area(0, width_ - 1, 0, height_ - 1);
        paint(pattern);
        const auto picture = pixels();
        ASSERT_EQ(save(c.name, c.code), 0);
        set_area(0, 159, 0, 119);
        clear_window();
        ASSERT_EQ(restore(c.name), 0);
        settle();
        std::size_t wrong = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                // Pixels counted from 1 keep 2, 4, 6, which are the x positions 1, 3, 5. Pixel (3,
                // 10) of the small area thus shows source column 7 and row 20, or row 21 for the
                // own format.
                if (pixel(x, y) != picture[static_cast<std::size_t>((2 * y + bottom_first) * width_ + 2 * x + 1)]) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
        // This pixel lies outside the area of 160 x 120, so the restore must leave it as cleared.
        EXPECT_EQ(pixel(200, 100), palette_colour(5));
    }
}

// The pattern with a block of 50 x 30 background pixels (index 0) in the top left corner, through
// which an overlay must show what was there before.
int with_hole(int x, int y) { return x < 50 && y < 30 ? 0 : RasterTest::pattern(x, y); }

TEST_F(RasterTest, ShiftedAndOverlaidPictures) {
    paint(with_hole);
    const auto picture = pixels();
    ASSERT_EQ(save("o.tif", 0), 0);
    // Overlay: the file's background pixels (index 0) keep the window's pixels.
    clear_window(7);
    // The 10 asks for the overlay. The same file restored without it, further down, does overwrite
    // the window with background.
    ASSERT_EQ(restore("o.tif", 10), 0);
    settle();
    for (int y = 0; y < height_; y += 7) {
        for (int x = 0; x < width_; x += 3) {
            const std::uint32_t want = with_hole(x, y) == 0 ? palette_colour(7) : picture[y * width_ + x];
            ASSERT_EQ(pixel(x, y), want) << x << ", " << y;
        }
    }
    // Shift by 5 pixels right and 3 rows down.
    shift_slots.x[1] = 5.0f;
    shift_slots.y[1] = 3.0f;
    clear_window(7);
    ASSERT_EQ(restore("o.tif"), 0);
    settle();
    for (int y = 3; y < height_; y += 5) {
        for (int x = 0; x < width_; x += 3) {
            // Window pixel (6, 8) comes from file pixel (1, 5). The five columns left of the
            // picture are filled with background in this restore without overlay, while the rows
            // above it are left alone. The loop starts at row 3, which keeps y - 3 from going
            // below 0.
            const std::uint32_t want = x < 5 ? palette_colour(0) : picture[(y - 3) * width_ + x - 5];
            ASSERT_EQ(pixel(x, y), want) << x << ", " << y;
        }
    }
    EXPECT_EQ(pixel(100, 1), palette_colour(7));  // above the shifted picture
}

TEST_F(RasterTest, InterruptedSaveIsNeverRestored) {
    paint(pattern);
    // The observer is called with the number of rows done and presses Esc (27) at row 20, in the
    // middle of the picture. The save then returns 1.
    raster_transfer.row_observer = [](int32_t rows) {
        if (rows == 20) headless::inject_key(27);
    };
    EXPECT_EQ(save("i.gvr", 2), 1);
    // No earlier file had this name, so a file marked with "ERROR" at its start is left under it.
    // The restore below recognises that mark and refuses the file.
    EXPECT_EQ(bytes("i.gvr").substr(0, 5), "ERROR");
    EXPECT_FALSE(fs::exists(file("i.gvr.part")));
    EXPECT_TRUE(shown_line("Complete"));
    clear_window();
    // Taken after clearing, so that the comparison at the end shows the refused restore drew
    // nothing.
    const auto before = pixels();
    EXPECT_EQ(restore("i.gvr"), 1);
    EXPECT_TRUE(shown_line("Incomplete File !! -- will not be restored"));
    settle();
    EXPECT_TRUE(pixels() == before);
}

// Files whose names begin with '.' in the user folder: a file set aside and left behind.
std::vector<std::string> hidden_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Besides names with a leading dot this also collects names ending in ".part", the files
        // still being written. A directory entry has a name of at least one character, so front()
        // is valid. The folder must exist, or the iterator throws.
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' || name.ends_with(".part")) names.push_back(name);
    }
    return names;
}

// A save that does not end replaces nothing: Esc, a colour the packed rows cannot hold and
// a file that cannot grow (a full disk) all leave the earlier file of that name as it was.
TEST_F(RasterTest, UnfinishedSavesKeepTheFileTheyWouldReplace) {
    paint(pattern);
    ASSERT_EQ(save("old.gvr", 3), 0);
    const std::string old = bytes("old.gvr");
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int code;
    };
    // Each case brings its own save code. Esc and colour 254 use packed rows (2), since plain rows
    // would accept index 254; the disk case writes a TIFF (0). The earlier file is a plain one
    // (3), so it differs in kind from each attempted replacement.
    const std::vector<Case> cases = {
        {"Esc", [] { raster_transfer.row_observer = [](int32_t rows) { if (rows == 20) headless::inject_key(27); }; }, 2},
        {"colour 254",
         [this] {
             store_palette_entry(254, 1, 2, 3);
             paint([](int x, int y) { return x == 10 && y == 30 ? 254 : 4; });
         },
         2},
        {"full disk", [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preparation runs before the size limit starts. The limit lasts only to the end of
        // the inner block, so the checks and the repainting afterwards are not subject to it.
        c.prepare();
        {
            // Files cannot grow beyond 8 kB in the full-disk case (and 1 GB otherwise).
            const testing_support::FileSizeLimit limit(std::string(c.what) == "full disk" ? 8 << 10 : 1 << 30);
            EXPECT_NE(save("old.gvr", c.code), 0);
        }
        raster_transfer.row_observer = nullptr;
        EXPECT_TRUE(bytes("old.gvr") == old);
        EXPECT_TRUE(hidden_files(folder_ / "user").empty());
        // The colour case has painted another picture, so the pattern is restored for the case
        // that follows.
        paint(pattern);
    }
}

TEST_F(RasterTest, PaletteIndex254CannotBePacked) {
    // The entry needs a colour of its own, since the last check finds index 254 again by its
    // colour. A single such pixel, at (10, 30), is enough to stop the packing.
    store_palette_entry(254, 1, 2, 3);
    paint([](int x, int y) { return x == 10 && y == 30 ? 254 : 4; });
    EXPECT_EQ(save("c.gvr", 2), 1);
    EXPECT_TRUE(shown_line("Colour > 253 detected; picture cannot be packed !"));
    EXPECT_EQ(bytes("c.gvr").substr(0, 5), "ERROR");
    EXPECT_EQ(restore("c.gvr"), 1);
    ASSERT_EQ(save("c.gvr", 3), 0);  // plain rows take any index
    clear_window();
    ASSERT_EQ(restore("c.gvr"), 0);
    settle();
    EXPECT_EQ(pixel(10, 30), RGB(1, 2, 3));
}

TEST_F(RasterTest, OtherColourStepsComeBackWithMessage324) {
    int p = 100, a = 10, b = 8;
    GRAE(p, a, b);
    paint(pattern);
    ASSERT_EQ(save("k.tif", 0), 0);
    ASSERT_EQ(save("k.gvr", 2), 0);
    for (const char* name : {"k.tif", "k.gvr"}) {
        SCOPED_TRACE(name);
        // The steps are changed to 19 for 13 main colours before each restore, so 10 and 8 can
        // only come back out of the file. Both the TIFF and the own format carry them.
        int p2 = 100, a2 = 19, b2 = 13;
        GRAE(p2, a2, b2);
        // Text shown by earlier steps is taken away first, so the message looked for must come
        // from this restore.
        take_shown_text();
        ASSERT_EQ(restore(name), 0);
        EXPECT_TRUE(shown_line("New Colour Palette: 10 steps per  8 main colours"));
        EXPECT_EQ(parameters.colour_steps, 10);
        EXPECT_EQ(parameters.main_colour_count, 8);
        // The colour code joins both numbers: 10 steps * 1000 + 8 main colours = 10008.
        EXPECT_EQ(device_table.entry[1].colour_code, 10008);
    }
}

TEST_F(RasterTest, DamagedFilesGiveTheirMessageAndDrawNothing) {
    paint(pattern);
    for (const TypeCase& c : kTypes) ASSERT_EQ(save(c.name, c.code), 0);
    std::vector<std::pair<std::string, std::string>> files = {{"empty", ""}, {"garbage", std::string(3000, 'x')}};
    for (const TypeCase& c : kTypes) {
        const std::string b = bytes(c.name);
        // The cuts fall at fixed places near the start, at half the file and 1100 bytes before its
        // end. The last one is longer than the 769 bytes of a PCX palette, so it removes rows as
        // well.
        for (std::size_t cut : {std::size_t{10}, std::size_t{200}, std::size_t{1024}, std::size_t{1900}, b.size() / 2,
                                b.size() - 1100}) {
            files.push_back({std::string(c.name) + " cut at " + std::to_string(cut), b.substr(0, cut)});
        }
    }
    // Headers that do not fit: a palette of 300 entries, a TIFF row-strip array of 5000.
    std::string own = bytes("ps.gvr");
    // Bytes 22 and 23 of the own header, counted from 1, hold the palette size, high byte first: 1
    // * 256 + 44 = 300.
    own[21] = 1;
    own[22] = 44;
    files.push_back({"own palette of 300", own});
    std::string tiff = bytes("p.tif");
    // The TIFF directory entries start at byte 10, behind the 8-byte file header and the 2-byte
    // entry count, and take 12 bytes each. Offset 6 in an entry is the low half of its element
    // count, and 0x1388 is 5000. The entry changed is the sixth.
    tiff[10 + 12 * 5 + 6] = 0x13;
    tiff[10 + 12 * 5 + 7] = 0x88;
    files.push_back({"5000 strips", tiff});
    // A packed row that begins with a repetition: there is no value to repeat.
    std::string rows = bytes("ps.gvr");
    // The own header takes 75 bytes and the palette 768. Two more bytes stand ahead of the code of
    // the first row, so this replaces its first two code bytes with a marker and a count.
    rows[75 + 768 + 2] = static_cast<char>(254);
    rows[75 + 768 + 3] = 100;
    files.push_back({"packed row repeating nothing", rows});
    for (const auto& [what, content] : files) {
        SCOPED_TRACE(what);
        write_bytes("d.x", content);
        clear_window();
        take_shown_text();
        EXPECT_EQ(restore("d.x"), 1);
        const std::string text = take_shown_text();
        // Either message will do, since it depends on the damage which check refuses the file.
        // "Complete:" must not appear; the search respects case, so "Incomplete" does not match
        // it.
        EXPECT_TRUE(text.find("READ ERROR !! Picture cannot be restored !") != std::string::npos ||
                    text.find("Incomplete File") != std::string::npos)
            << text;
        EXPECT_EQ(text.find("Complete:"), std::string::npos) << text;
    }
}

// A header that cannot be right is refused before the picture is announced, with the
// reason, and nothing is drawn: a size that does not fit the rows stored, rows wider than
// the row buffers, a file cut short, a palette that does not fit.
TEST_F(RasterTest, HeadersThatCannotBeRightAreRefusedWithTheirReason) {
    paint(pattern);
    for (const TypeCase& c : kTypes) ASSERT_EQ(save(c.name, c.code), 0);
    // Replaces bytes in place. `with` takes the room of as many old bytes, so the file keeps its
    // length and only the patched field can be the reason for the refusal.
    const auto patched = [&](const char* name, std::size_t at, const std::string& with) {
        std::string b = bytes(name);
        b.replace(at, with.size(), with);
        return b;
    };
    const auto half = [&](const char* name) {
        const std::string b = bytes(name);
        return b.substr(0, b.size() / 2);
    };
    // The TIFF directory entry of the width (the first entry) holds its value at 18.
    const std::string zero4(4, '\0'), ones4(4, '\xff');
    const std::string cut = "Raster file cut short: not restored !!";
    const std::string large = "Raster picture too large: not restored !!";
    const std::string palette = "Raster palette does not fit: not restored !!";
    const std::string size = "Raster rows do not fit: not restored !!";
    // In the own header x min and x max are the four bytes from offset 6. Setting both to 0, or
    // both to 65535, describes a picture one pixel wide, so the reason is that the rows do not
    // fit, not that the picture is too large. A PCX header holds its four limits from offset 4; x
    // max alone at 65535 gives 65536 pixels per row, which is too large.
    const struct {
        const char* what;
        std::string content;
        std::string reason;
    } cases[] = {
        {"packed rows, x min and x max 0", patched("ps.gvr", 6, zero4), size},
        {"packed rows, x min and x max 65535", patched("ps.gvr", 6, ones4), size},
        {"plain rows, x min and x max 0", patched("pp.gvr", 6, zero4), size},
        {"packed rows cut at half", half("ps.gvr"), cut},
        {"plain rows cut at half", half("pp.gvr"), cut},
        {"palette of no entries", patched("ps.gvr", 21, std::string(2, '\0')), palette},
        {"PCX cut at half", half("p.pcx"), cut},
        {"PCX of one pixel holding a whole picture", patched("p.pcx", 4, std::string(8, '\0')), size},
        {"PCX x max 65535", patched("p.pcx", 8, std::string(2, '\xff')), large},
        {"TIFF cut at half", half("p.tif"), cut},
        {"TIFF width 0", patched("p.tif", 18, zero4), size},
        {"TIFF width 0xFFFFFFFF", patched("p.tif", 18, ones4), large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("d.x", c.content);
        clear_window();
        const auto before = pixels();
        take_shown_text();
        EXPECT_EQ(restore("d.x"), 1);
        const std::string text = take_shown_text();
        // The reason has to stand before the general error message. A missing reason fails both
        // checks, since npos is the largest position.
        const std::size_t reason = text.find(c.reason), error = text.find("READ ERROR !! Picture cannot be restored !");
        EXPECT_NE(reason, std::string::npos) << text;
        EXPECT_LT(reason, error) << text;
        EXPECT_EQ(text.find("is loaded"), std::string::npos) << text;
        settle();
        EXPECT_TRUE(pixels() == before);
    }
}

}  // namespace
}  // namespace gittron::test

namespace gittron::test {
namespace {

// Flushes the units first; otherwise lines still held in a buffer would be missing from the file
// that is read.
std::string log_text(const fs::path& path) {
    flush_all_units();
    return e2e::read_text_file(path);
}

TEST_F(RasterTest, ForeignTiffFilesAreRefusedWithALogLine) {
    const fs::path log = folder_ / "user" / "gtn99.pro";
    ASSERT_EQ(open_unit(control_block.log_unit, log.string(), OpenMode::unknown), Io::ok);
    paint(pattern);
    ASSERT_EQ(save("f.tif", 0), 0);
    const std::string tiff = bytes("f.tif");
    std::string lzw = tiff;
    // The value of a directory entry starts at its offset 8. Entry 3, counted from 0, is the
    // compression, and 5 stands for LZW.
    lzw[10 + 12 * 3 + 8] = 0;  // compression 5
    lzw[10 + 12 * 3 + 9] = 5;
    std::string untagged = tiff;
    // 34620 is 0x873C, so changing the low byte to 0x3D turns the tag into 34621. The own header
    // is still in the file but can no longer be found by its tag.
    untagged[10 + 12 * 14 + 1] = 0x3d;  // tag 34621
    for (const auto& [what, content] : {std::pair<std::string, std::string>{"LZW", lzw}, {"no own header", untagged}}) {
        SCOPED_TRACE(what);
        write_bytes("f.x", content);
        clear_window();
        const auto before = pixels();
        EXPECT_EQ(restore("f.x"), 1);
        EXPECT_TRUE(shown_line("READ ERROR !! Picture cannot be restored !"));
        settle();
        EXPECT_TRUE(pixels() == before);
    }
    const std::string text = log_text(log);
    std::size_t count = 0;
    // Counts each occurrence by starting the next search one character behind the last hit. Two
    // refused files must leave exactly two such lines.
    for (std::size_t at = text.find("### not readable by GITTRON"); at != std::string::npos;
         at = text.find("### not readable by GITTRON", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 2u) << text;
}

// Other programs pad PCX rows to an even number of bytes; the padding is skipped.
TEST_F(RasterTest, PaddedPcxRowsOfOtherPrograms) {
    // 99 pixels make an odd row, so padding to an even length adds one byte.
    set_area(0, 98, 0, 59);
    paint(pattern);
    const auto picture = pixels();
    ASSERT_EQ(save("n.pcx", 1), 0);
    const std::string ours = bytes("n.pcx");
    // Decode our rows and write them again with one pad byte each.
    std::string padded = ours.substr(0, 128);
    // Sets the bytes per row to 100. Only the low byte needs changing, since the high byte of 99
    // is already 0. The picture limits stay as they are, so the reader still has to show 99
    // pixels.
    padded[66] = 100;
    std::vector<std::uint8_t> code(kCodedRowBytes);
    std::size_t at = 128;
    for (int y = 0; y < 60; ++y) {
        std::vector<int32_t> row;
        while (row.size() < 99) {
            const auto c = static_cast<unsigned char>(ours[at++]);
            // Bytes above 192 carry a count in front of a value. A lone 192 does not occur in our
            // rows, since encode_pcx_row writes it as 193, 192. Each row of the file ends its own
            // runs, so decoding can stop at 99 pixels.
            if (c > 192) {
                row.insert(row.end(), c - 192u, static_cast<unsigned char>(ours[at++]));
            } else {
                row.push_back(c);
            }
        }
        row.push_back(0);
        const int32_t n = encode_pcx_row(row, code);
        padded.append(code.begin(), code.begin() + n);
    }
    // The mark byte and the palette are taken over unchanged behind the new rows.
    padded += ours.substr(ours.size() - 769);
    // The palette is found at the end, or (with bytes behind it) searched for behind the rows.
    for (const std::string& tail : {std::string(), std::string(10, '\0')}) {
        SCOPED_TRACE(tail.size());
        write_bytes("m.pcx", padded + tail);
        clear_window();
        ASSERT_EQ(restore("m.pcx"), 0);
        settle();
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 99; ++x) ASSERT_EQ(pixel(x, y), picture[static_cast<std::size_t>(y * width_ + x)]) << x << ", " << y;
        }
    }
}

// During a Resolution Enhancement a larger file shows the part of its tile.
TEST_F(RasterTest, LargerFilesShowTheirTileDuringAnEnhancement) {
    paint(pattern);
    const auto picture = pixels();
    ASSERT_EQ(save("w.tif", 0), 0);
    set_area(0, 159, 0, 119);
    // With factor 2 the file of 320 x 240 covers two by two areas of 160 x 120. Column 1 and row
    // 1, counted from 0, select the lower right one, so window pixel (0, 0) shows picture pixel
    // (160, 120). Without the enhancement the same file would be thinned to every second pixel.
    panel_state.enhancement_factor = 2;
    panel_state.tile_column = 1;
    panel_state.tile_row = 1;
    clear_window();
    ASSERT_EQ(restore("w.tif"), 0);
    settle();
    for (int y = 0; y < 120; y += 3) {
        for (int x = 0; x < 160; ++x) ASSERT_EQ(pixel(x, y), picture[static_cast<std::size_t>((y + 120) * width_ + x + 160)]) << x << ", " << y;
    }
}

// Tiles of a picture four times the area, saved as own-format or TIFF files, and merged.
class RasterMergeTest : public RasterTest {
protected:
    static constexpr int kW = 64, kH = 48;
    // Palette index of pixel (x, y) of the whole picture (y from the top).
    static int whole(int x, int y) { return 1 + (x / 3 + 2 * (y / 5) + (x * y) % 7) % 240; }
    // Leaves the area at the size of one tile, so a test that needs another size has to set it
    // after this call.
    void save_tiles(int code) {
        set_area(0, kW - 1, 0, kH - 1);
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                // Tile row j counts from the bottom of the picture.
                paint([i, j](int x, int y) { return whole(x + i * kW, y + (1 - j) * kH); });
                ASSERT_EQ(save(tile(i, j), code), 0);
            }
        }
    }
    std::string prefix() const { return (folder_ / "user").string() + "/"; }
    // The name ends in ".tif" for own-format tiles too; the merge has to tell the types apart by
    // their content.
    std::string tile(int i, int j) const { return "gtn99_" + std::to_string(i) + std::to_string(j) + ".tif"; }
    // Reads the merged TIFF with the program's own reader: palette indices, top row first.
    std::vector<int32_t> merged_tiff(const std::string& name, int& w, int& h) {
        const int unit = 40;
        EXPECT_EQ(open_unit(unit, file(name), OpenMode::read_only, Access::direct), Io::ok);
        RecordStream s;
        start_input_stream(s, unit);
        TiffReader r;
        RasterHeader own;
        EXPECT_EQ(read_tiff_directory(s, r, own), kTiffReadable);
        w = r.width;
        h = r.height;
        std::vector<int32_t> out;
        Placement p;
        PixelRow row{};
        for (int y = 0; y < h; ++y) {
            int32_t overlong = 0;
            EXPECT_EQ(read_tiff_row(s, r, w, p, row, overlong), 0);
            out.insert(out.end(), row.data(), row.data() + w);
        }
        close_unit(unit);
        return out;
    }
};

TEST_F(RasterMergeTest, OwnFormatAndTiffTilesMergeIntoTheWholePicture) {
    // Code 1 is left out, because PCX files are refused as tiles.
    for (int code : {0, 2, 3}) {
        SCOPED_TRACE(code);
        save_tiles(code);
        // The merge reads headers and palettes from the tiles, but the palette and colour steps of
        // the running program must come out unchanged.
        const auto palette_before = palette.packed;
        const int32_t steps = parameters.colour_steps;
        take_shown_text();
        MERGER(prefix(), file("big.tif"), 0, 1);
        ASSERT_EQ(control_block.status, 0) << take_shown_text();
        EXPECT_TRUE(palette.packed.data_ == palette_before.data_);
        EXPECT_EQ(parameters.colour_steps, steps);
        int w = 0, h = 0;
        const auto big = merged_tiff("big.tif", w, h);
        ASSERT_EQ(w, 2 * kW);
        ASSERT_EQ(h, 2 * kH);
        std::size_t wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Colours are compared through the palette instead of raw indices, so two indices
                // with the same colour count as equal.
                if (palette_colour(big[static_cast<std::size_t>(y * w + x)]) != palette_colour(whole(x, y))) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_FALSE(fs::exists(file("big.tif.part")));
    }
}

// A merge that fails after it began writing its target leaves an earlier file of that name.
TEST_F(RasterMergeTest, AFailedMergeKeepsTheFileItWouldReplace) {
    save_tiles(0);
    // The earlier content is plain text, so any byte written by the failed merge would show.
    write_bytes("big.tif", "an earlier picture");
    write_bytes(tile(1, 0), bytes(tile(1, 0)).substr(0, 5000));  // cut short: a row cannot be read
    MERGER(prefix(), file("big.tif"), 0, 2);
    EXPECT_NE(control_block.status, 0);
    EXPECT_EQ(bytes("big.tif"), "an earlier picture");
    EXPECT_TRUE(hidden_files(folder_ / "user").empty());
}

TEST_F(RasterMergeTest, PcxTargetEqualsTheTiffTarget) {
    save_tiles(0);
    MERGER(prefix(), file("big.tif"), 0, 2);
    // The third argument chooses the target type, 0 for TIFF and 1 for PCX.
    MERGER(prefix(), file("big.pcx"), 1, 2);
    ASSERT_EQ(control_block.status, 0);
    clear_window();
    const std::string pcx = bytes("big.pcx");
    // 128 bytes per row put 128 into the low byte, which would read as -128 where char is signed;
    // hence the casts.
    EXPECT_EQ(static_cast<unsigned char>(pcx[66]) + 256 * static_cast<unsigned char>(pcx[67]), 2 * kW);
    // Both restored into a window as large as the picture.
    set_area(0, 2 * kW - 1, 0, 2 * kH - 1);
    ASSERT_EQ(restore("big.tif"), 0);
    settle();
    const auto from_tiff = pixels();
    clear_window();
    ASSERT_EQ(restore("big.pcx"), 0);
    settle();
    EXPECT_TRUE(pixels() == from_tiff);
    // Equal pictures could still share an error, so the last pixel, from the lower right tile, is
    // also checked against the pattern: whole(127, 95) is 85.
    EXPECT_EQ(pixel(2 * kW - 1, 2 * kH - 1), palette_colour(whole(2 * kW - 1, 2 * kH - 1)));
}

TEST_F(RasterMergeTest, MissingOrForeignTilesAndTargetsThatNameATile) {
    save_tiles(0);
    const std::string tile_bytes = bytes(tile(1, 1));
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* message;
    };
    // The changes run later, inside the loop, so t.pcx and small.tif may be saved after this list
    // is built. `tile_bytes` is read beforehand and stays intact whatever happens to the tiles.
    // The interrupted tile gets the five letters "ERROR" over its first bytes and keeps its
    // length.
    const std::vector<Case> cases = {
        {"missing tile", [&] { fs::remove(file(tile(1, 0))); }, "Missing file "},
        {"PCX tile", [&] { write_bytes(tile(1, 0), bytes("t.pcx")); }, "is no TIFF file !!"},
        {"interrupted tile", [&] { write_bytes(tile(1, 0), "ERROR" + tile_bytes.substr(5)); }, "is incomplete !!"},
        {"tile of another size", [&] { write_bytes(tile(1, 0), bytes("small.tif")); }, "READ ERROR !!"},
        {"truncated tile", [&] { write_bytes(tile(1, 0), tile_bytes.substr(0, 5000)); }, "READ ERROR !!"},
    };
    set_area(0, kW - 1, 0, kH - 1);
    ASSERT_EQ(save("t.pcx", 1), 0);
    // One column less than a tile, 63 x 48, which is enough to be refused as another size.
    set_area(0, kW - 2, 0, kH - 1);
    ASSERT_EQ(save("small.tif", 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes all four tiles again, since the case before removed or changed one. This also
        // sets the area back to the size of a tile.
        save_tiles(0);
        c.change();
        take_shown_text();
        MERGER(prefix(), file("big.tif"), 0, 2);
        EXPECT_NE(control_block.status, 0);
        EXPECT_NE(take_shown_text().find(c.message), std::string::npos);
        EXPECT_FALSE(fs::exists(file("big.tif")));
        EXPECT_FALSE(fs::exists(file("big.tif.part")));
    }
    save_tiles(0);
    // The target here is one of the four tiles. Writing it would destroy an input, so the merge
    // must refuse the name and leave the bytes of the tile as they were.
    const std::string kept = bytes(tile(1, 1));
    MERGER(prefix(), file(tile(1, 1)), 0, 2);
    EXPECT_NE(control_block.status, 0);
    EXPECT_TRUE(shown_line("Inappropriate file"));
    EXPECT_TRUE(bytes(tile(1, 1)) == kept);
}

}  // namespace
}  // namespace gittron::test

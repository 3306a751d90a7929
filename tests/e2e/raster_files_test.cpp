// Raster files through the command language: quartz drawn shaded on the screen, saved with
// "U S" as TIFF, PCX and the own format, read by libtiff, netpbm and the program itself,
// restored with "U R" (a PCX also in the record-filled layout of earlier versions); a
// Resolution Enhancement whose 2 x 2 tiles "Y J" merges; and a cleared screen saved after
// its text was cleared, with the control panel on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/raster/header.hpp"
#include "devices/raster/records.hpp"
#include "devices/text_area.hpp"
#include "platform/runtime_units.hpp"
#include "app/commands/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron::e2e {
namespace {

// An RGB picture as a P6 PPM reader gives it.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    bool operator==(const Picture&) const = default;
};

bool parse_ppm(const std::string& text, Picture& p) {
    std::size_t at = 0;
    std::vector<int> numbers;
    if (text.compare(0, 2, "P6") != 0) return false;
    at = 2;
    while (numbers.size() < 3 && at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end == at) return false;
        numbers.push_back(std::stoi(text.substr(at, end - at)));
        at = end;
    }
    ++at;
    p.width = numbers[0];
    p.height = numbers[1];
    const std::size_t n = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    if (text.size() < at + 3 * n) return false;
    p.rgb.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = [&](int k) { return static_cast<unsigned char>(text[at + 3 * i + static_cast<std::size_t>(k)]); };
        p.rgb[i] = RGB(c(0), c(1), c(2));
    }
    return true;
}

class RasterSession : public testing_support::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        use_session_folders();
        // The screen as at start-up: a 640 x 480 drawing area on a black background.
        shell_words.window_width = 640;
        shell_words.window_depth = 480;
        SYSCHK();
        select_region(1);
        WSCALC(1);
        SETDEV();
        pen.entry_index = 0;
        pen.entry_r = pen.entry_g = pen.entry_b = 0;
        GRAFTM(GraphicsService::background);
        write("q.cif", read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"));
    }
    // Runs the lines as the session's start-up command file, ending with Q X; the text is
    // then taken off the picture.
    void session(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        write("gtn99.ini", text + "Q X\n");
        // Each session starts as the program does: the start-up file on the first Echo unit.
        close_all_units();
        open_unit(control_block.log_unit, path("gtn99.pro").string(), OpenMode::unknown);
        control_block.next_replay_unit = kBaseReplayUnit;
        control_block.current_input_unit = control_block.keyboard_unit;
        open_unit(kBaseReplayUnit, path("gtn99.ini").string(), OpenMode::old_file);
        control_block.status = 0;
        READCO();
        TXTWDW(1);
    }
    void draw_quartz() { session({"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G S", "X"}); }
    // The drawing area as RGB.
    Picture screen() const {
        Picture p;
        p.width = 640;
        p.height = 480;
        const std::uint32_t* px = region_pixels(1);
        p.rgb.assign(px, px + 640 * 480);
        return p;
    }
    // The screen as a reader of a file sees it: the background's stored substitute reads
    // back as the colour given for it.
    Picture as_read(const Picture& p) const {
        Picture out = p;
        const auto background = static_cast<std::uint32_t>(palette.packed[1]);
        const std::uint32_t given = background == RGB(2, 2, 2) ? RGB(0, 0, 0) : background == RGB(253, 253, 253) ? RGB(255, 255, 255) : background;
        for (auto& c : out.rgb) {
            if (c == background) c = given;
        }
        return out;
    }
    // The picture an outside program decodes from a file (PPM on its standard output).
    bool decode(const std::string& program, const std::string& name, Picture& p) {
        const std::string tool = find_program(program);
        if (tool.empty()) {
            if (std::getenv("CI") != nullptr) ADD_FAILURE() << program << " is missing";
            return false;
        }
        const fs::path out = folder_ / (name + ".ppm");
        EXPECT_EQ(run_program({tool, path(name).string()}, out, false), 0) << program << " refused " << name;
        return parse_ppm(read_text_file(out), p);
    }
    std::string tool_output(const std::vector<std::string>& words) {
        const fs::path out = folder_ / "tool.txt";
        run_program(words, out);
        return read_text_file(out);
    }
};

TEST_F(RasterSession, QuartzSavedInEveryTypeReadsBackAsTheScreen) {
    draw_quartz();
    session({"U S 0 \"q0.tif\"", "U S 1 \"q1.pcx\"", "U S 2 \"q2.gvr\"", "U S 3 \"q3.gvr\""});
    const Picture picture = screen();
    const auto colours = palette.packed;
    const int32_t steps = parameters.colour_steps, mains = parameters.main_colour_count;
    // Not a blank screen: the balls and sticks are drawn in many colours.
    std::set<std::uint32_t> seen(picture.rgb.begin(), picture.rgb.end());
    ASSERT_GT(seen.size(), 40u);

    Picture decoded;
    if (decode("tifftopnm", "q0.tif", decoded)) {
        EXPECT_TRUE(decoded == as_read(picture));
    }
    if (decode("pcxtoppm", "q1.pcx", decoded)) {
        EXPECT_TRUE(decoded == as_read(picture));
    }
    const std::string tiffinfo = find_program("tiffinfo");
    if (!tiffinfo.empty()) {
        const std::string info = tool_output({tiffinfo, "-s", path("q0.tif").string()});
        for (const char* line : {"Image Width: 640 Image Length: 480", "Resolution: 93, 93 pixels/inch", "Bits/Sample: 8",
                                 "Compression Scheme: PackBits", "Photometric Interpretation: palette color",
                                 "Rows/Strip: 7", "Color Map: (present)", "Software: GITTRON99", "DateTime: 2026:12:16 05:30:00",
                                 "Tag 34620: 71,84,78,57,57,83,0,0,2,127,0,0,1,223,19,13", "69 Strips:"}) {
            EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
        }
    }
    // Each file restored into a cleared window: the same screen and colour words.
    for (const char* name : {"q0.tif", "q1.pcx", "q2.gvr", "q3.gvr"}) {
        SCOPED_TRACE(name);
        session({"K S", std::string("U R 0 \"") + name + "\""});
        EXPECT_TRUE(screen() == picture);
        EXPECT_TRUE(palette.packed.data_ == colours.data_);
        EXPECT_EQ(parameters.colour_steps, steps);
        EXPECT_EQ(parameters.main_colour_count, mains);
    }
    // A file saved with other colour steps brings them back with message 324.
    session({"G P 10 8", "X", "U S 0 \"k.tif\"", "G P 19 13", "X"});
    take_shown_text();
    session({"U R 0 \"k.tif\""});
    EXPECT_NE(take_shown_text().find("New Colour Palette: 10 steps per  8 main colours"), std::string::npos);
    EXPECT_EQ(parameters.colour_steps, 10);
}

// PCX files of earlier versions fill the last rows' record with zero bytes so that the marker
// and the palette end a 1024-byte record; they restore as the screen they were saved from.
TEST_F(RasterSession, PcxWithItsPaletteEndingARecordIsRestored) {
    draw_quartz();
    session({"U S 1 \"q.pcx\""});
    const Picture picture = screen();
    const std::string ours = read_text_file(path("q.pcx"));
    ASSERT_GT(ours.size(), 769u);
    ASSERT_EQ(ours[ours.size() - 769], 12);
    const std::string rows = ours.substr(0, ours.size() - 769);
    const std::size_t used = rows.size() % 1024;
    const std::size_t fill = used <= 255 ? 255 - used : 1279 - used;
    const std::string earlier = rows + std::string(fill, '\0') + ours.substr(ours.size() - 769);
    ASSERT_EQ(earlier.size() % 1024, 0u);
    write("r.pcx", earlier);
    session({"K S", "U R 0 \"r.pcx\""});
    EXPECT_TRUE(screen() == picture) << fill << " zero bytes before the palette";
}

// T O x y shifts a restored picture by x pixels to the right and y pixels down.
TEST_F(RasterSession, ShiftSlotMovesARestoredPicture) {
    draw_quartz();
    session({"U S 2 \"q.gvr\""});
    const Picture picture = screen();
    session({"K S", "T O 20 10", "U R 0 \"q.gvr\""});
    const Picture moved = screen();
    const std::uint32_t background = static_cast<std::uint32_t>(palette.packed[1]);
    int wrong = 0;
    for (int y = 10; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t want = x < 20 ? background : picture.rgb[static_cast<std::size_t>((y - 10) * 640 + x - 20)];
            wrong += moved.rgb[static_cast<std::size_t>(y * 640 + x)] == want ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(moved == picture);
}

// An own-format file 50 pixels wide and 10 high whose packed rows (each coded bytes, stored
// bottom row first) are drawn in palette index 7.
std::string own_file_of_rows(const std::vector<std::vector<std::uint8_t>>& rows) {
    RasterHeader h = header_of_colour_set_up(0, 49, 0, static_cast<int32_t>(rows.size()) - 1, 0);
    std::array<std::uint8_t, kOwnHeaderBytes> header{};
    encode_raster_header(h, header);
    std::string bytes(header.begin(), header.end());
    std::string colours(3 * kPaletteEntries, '\0');
    colours.replace(3 * 7, 3, "\xc8\x1e\x28");  // 200, 30, 40
    bytes += colours;
    for (const auto& code : rows) {
        bytes += static_cast<char>(code.size() % 256);
        bytes += static_cast<char>(code.size() / 256);
        bytes.append(code.begin(), code.end());
    }
    bytes.resize((bytes.size() / kRecordBytes + 1) * kRecordBytes, '\0');
    return bytes;
}

// Packed rows that run past the width of their file. Repetitions past it are drawn as far as
// the width goes. A pixel of its own past it stops the restore as Esc does: the rows before
// it stay, no read error is given, and the restore ends as usual with its time.
TEST_F(RasterSession, PackedRowsThatRunPastTheWidth) {
    const std::vector<std::uint8_t> past = {7, 255, 63}, exact = {7, 255, 49}, literal = {7, 255, 48, 8, 9};
    const struct {
        const char* what;
        std::vector<std::vector<std::uint8_t>> rows;
        int drawn_from;  // the first window row drawn; the rows below it to row 9 are drawn
    } cases[] = {
        {"repetitions past the width", std::vector<std::vector<std::uint8_t>>(10, past), 0},
        {"a pixel past the width in the sixth row",
         {exact, exact, exact, exact, exact, literal, exact, exact, exact, exact},
         5},
    };
    const std::uint32_t seven = RGB(200, 30, 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("w.gvr", own_file_of_rows(c.rows));
        session({"K S"});
        take_shown_text();
        session({"U R 0 \"w.gvr\""});
        const std::string text = take_shown_text();
        EXPECT_EQ(text.find("READ ERROR"), std::string::npos) << text;
        EXPECT_NE(text.find("A    50 x    10 .gvr file is loaded!)"), std::string::npos) << text;
        EXPECT_NE(text.find("Complete"), std::string::npos) << text;
        const Picture shown = screen();
        const auto at = [&](int x, int y) { return shown.rgb[static_cast<std::size_t>(y * 640 + x)]; };
        int wrong = 0;
        for (int y = 0; y <= 10; ++y) {
            for (int x = 0; x <= 50; ++x) {
                const bool drawn = x < 50 && y < 10 && y >= c.drawn_from;
                wrong += (at(x, y) == seven) == drawn ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The tiles of a picture twice the screen's size, merged.
class RasterEnhancement : public RasterSession {
protected:
    void draw_tiles(const std::string& save, const std::vector<std::pair<int, int>>& tiles = {{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        // Each tile on a cleared screen (K S 1), not over the tile before.
        std::string file = "G D 1 2\nK S 1\n";
        for (const auto& [i, j] : tiles) {
            const std::string t = std::to_string(i) + std::to_string(j);
            file += "G T " + std::to_string(i) + " " + std::to_string(j) + "\nX\n" + save + " \"gtn99_" + t + "\"\n";
        }
        write("tiles.gtm", file + "Y R\n");
        session({"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G S", "U C \"tiles.gtm\""});
    }
    void merge(const std::string& target) {
        write("merge.gtm", "Y J \"" + target + "\"\nY R\n");
        session({"U C \"merge.gtm\""});
    }
    // The 2 x 2 mosaic of the tiles as tifftopnm decodes them (tile row 1 on top).
    bool mosaic(Picture& m) {
        Picture t[2][2];
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                if (!decode("tifftopnm", "gtn99_" + std::to_string(i) + std::to_string(j) + ".tif", t[i][j])) return false;
            }
        }
        const int w = t[0][0].width, h = t[0][0].height;
        m.width = 2 * w;
        m.height = 2 * h;
        m.rgb.assign(static_cast<std::size_t>(4 * w * h), 0);
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        m.rgb[static_cast<std::size_t>(((1 - j) * h + y) * 2 * w + i * w + x)] =
                            t[i][j].rgb[static_cast<std::size_t>(y * w + x)];
                    }
                }
            }
        }
        return true;
    }
};

// Pixels that are not the (black) background.
std::vector<bool> ink_of(const Picture& p) {
    std::vector<bool> ink(p.rgb.size());
    for (std::size_t k = 0; k < p.rgb.size(); ++k) ink[k] = p.rgb[k] != RGB(0, 0, 0) && p.rgb[k] != RGB(2, 2, 2);
    return ink;
}

// The ink of a picture twice the size, halved: a pixel is inked when at least two of its
// four pixels are.
std::vector<bool> halved_ink(const Picture& big) {
    const std::vector<bool> ink = ink_of(big);
    const int w = big.width / 2, h = big.height / 2;
    std::vector<bool> small(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) n += ink[static_cast<std::size_t>((2 * y + dy) * big.width + 2 * x + dx)] ? 1 : 0;
            }
            small[static_cast<std::size_t>(y * w + x)] = n >= 2;
        }
    }
    return small;
}

// Inked in both over inked in either.
double ink_agreement(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::size_t both = 0, either = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        both += a[k] && b[k] ? 1 : 0;
        either += a[k] || b[k] ? 1 : 0;
    }
    return either == 0 ? 0.0 : static_cast<double>(both) / static_cast<double>(either);
}

// The share of inked pixels, of both masks of a w-wide picture, that have ink in the other
// mask within one pixel: edges half a pixel apart still agree.
double ink_agreement_within_a_pixel(const std::vector<bool>& a, const std::vector<bool>& b, int w) {
    const int h = static_cast<int>(a.size()) / w;
    const auto near = [&](const std::vector<bool>& m, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && u < w && v >= 0 && v < h && m[static_cast<std::size_t>(v * w + u)]) return true;
            }
        }
        return false;
    };
    std::size_t inked = 0, matched = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t k = static_cast<std::size_t>(y * w + x);
            if (a[k]) ++inked, matched += near(b, x, y) ? 1 : 0;
            if (b[k]) ++inked, matched += near(a, x, y) ? 1 : 0;
        }
    }
    return inked == 0 ? 0.0 : static_cast<double>(matched) / static_cast<double>(inked);
}

TEST_F(RasterEnhancement, TwoByTwoTilesMergeIntoTiffAndPcx) {
    draw_quartz();
    const std::vector<bool> single = ink_of(screen());
    draw_tiles("U S 0");
    Picture whole;
    if (!mosaic(whole)) GTEST_SKIP() << "tifftopnm is missing";
    // Each quarter shows its own part of the picture: all four differ, each holds a part of
    // the model, and halved they give the picture the single-size screen shows.
    std::vector<std::vector<bool>> quarters(4);
    for (int q = 0; q < 4; ++q) {
        std::set<std::uint32_t> seen;
        for (int y = 0; y < 480; ++y) {
            const auto row = whole.rgb.begin() + ((q / 2) * 480 + y) * 1280 + (q % 2) * 640;
            seen.insert(row, row + 640);
            for (auto c = row; c != row + 640; ++c) quarters[static_cast<std::size_t>(q)].push_back(*c != RGB(0, 0, 0));
        }
        EXPECT_GT(seen.size(), 20u) << q;
        for (int other = 0; other < q; ++other) {
            EXPECT_LT(ink_agreement(quarters[static_cast<std::size_t>(q)], quarters[static_cast<std::size_t>(other)]), 0.5)
                << q << " " << other;
        }
    }
    const std::vector<bool> halved = halved_ink(whole);
    const double exact = ink_agreement(halved, single), near = ink_agreement_within_a_pixel(halved, single, 640);
    std::printf("ink of the halved enhanced picture and the single-size one: %.3f the same, %.3f within a pixel\n", exact, near);
    std::fflush(stdout);
    EXPECT_GT(exact, 0.85);
    EXPECT_GT(near, 0.99);
    const auto colours = palette.packed;
    const int32_t steps = parameters.colour_steps, code = device_table.entry[1].colour_code;
    merge("big.tif");
    EXPECT_TRUE(palette.packed.data_ == colours.data_);
    EXPECT_EQ(parameters.colour_steps, steps);
    EXPECT_EQ(device_table.entry[1].colour_code, code);
    Picture big;
    ASSERT_TRUE(decode("tifftopnm", "big.tif", big));
    EXPECT_EQ(big.width, 1280);
    EXPECT_EQ(big.height, 960);
    EXPECT_TRUE(big == whole);
    const std::string info = tool_output({find_program("tiffinfo"), path("big.tif").string()});
    EXPECT_NE(info.find("Rows/Strip: 15"), std::string::npos) << info;
    // With the PCX default (the SaveImg extension ".pcx") the target is a PCX file.
    session({"U S -1 \"./ .pcx\""});
    merge("big");
    Picture pcx;
    if (decode("pcxtoppm", "big.pcx", pcx)) {
        EXPECT_TRUE(pcx == whole);
    }
}

TEST_F(RasterEnhancement, OwnFormatTilesMergeTheSameWay) {
    draw_tiles("U S 0");
    Picture whole;
    if (!mosaic(whole)) GTEST_SKIP() << "tifftopnm is missing";
    draw_tiles("U S 2");
    EXPECT_EQ(read_text_file(path("gtn99_11.tif")).substr(0, 6), "GTN99S");
    merge("own.tif");
    Picture own;
    ASSERT_TRUE(decode("tifftopnm", "own.tif", own));
    EXPECT_TRUE(own == whole);
}

TEST_F(RasterEnhancement, AMissingTileGivesItsMessageAndNoFile) {
    draw_tiles("U S 0", {{0, 0}, {1, 0}, {1, 1}});
    take_shown_text();
    merge("big.tif");
    EXPECT_NE(take_shown_text().find("Missing file gtn99_01.tif !"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("big.tif")));
}

// Own-format tiles whose packed rows run past their width, merged by the real program.
// Repetitions past the width are cut at it, as a restore draws them. A pixel of its own past
// the width stops the merge as Esc does, without the read error; the target is not written,
// and the run ends with status 2 naming it.
TEST(RasterRun, MergedTileRowsThatRunPastTheWidth) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const std::vector<std::uint8_t> past = {7, 255, 63}, exact = {7, 255, 49}, literal = {7, 255, 48, 8, 9};
    const std::vector<std::vector<std::uint8_t>> plain(10, exact);
    std::vector<std::vector<std::uint8_t>> one_literal = plain;
    one_literal[5] = literal;
    const struct {
        const char* what;
        std::vector<std::vector<std::uint8_t>> tile_10;
        bool merged;
    } cases[] = {
        {"repetitions past the width", std::vector<std::vector<std::uint8_t>>(10, past), true},
        {"a pixel past the width in the sixth row", one_literal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        for (const char* tile : {"gtn99_00.tif", "gtn99_01.tif", "gtn99_11.tif"}) options.files[tile] = own_file_of_rows(plain);
        options.files["gtn99_10.tif"] = own_file_of_rows(c.tile_10);
        options.files["merge.gtm"] = "Y J \"big.tif\"\nY R\n";  // Y J runs from command files
        const RunResult run = run_gittron({"G D 1 2", "U C \"merge.gtm\"", "Q"}, options);
        EXPECT_EQ(run.stdout_text.find("READ ERROR"), std::string::npos) << run.describe();
        EXPECT_EQ(run.has_file("big.tif"), c.merged) << run.describe();
        EXPECT_EQ(run.exit_code, c.merged ? 0 : 2) << run.describe();
        EXPECT_EQ(run.stderr_text.find("big.tif") != std::string::npos, !c.merged) << run.stderr_text;
        Picture big;
        if (c.merged && find_program("tifftopnm").size() > 0) {
            const fs::path out = run.user_folder() / "big.ppm";
            ASSERT_EQ(run_program({find_program("tifftopnm"), (run.user_folder() / "big.tif").string()}, out, false), 0);
            ASSERT_TRUE(parse_ppm(read_text_file(out), big));
            EXPECT_EQ(big.width, 100);
            EXPECT_EQ(big.height, 20);
            EXPECT_EQ(std::count(big.rgb.begin(), big.rgb.end(), RGB(200, 30, 40)), 100 * 20);
        }
    }
}

// A picture whose pixels take palette index 254 (restored from a plain own-format file whose
// palette gives that index a colour of its own) cannot be saved packed: the save stops with
// its message, a new file is marked "ERROR" (never restored), an old file of the name stays as
// it was, and the run ends with status 2 naming the file as not written.
TEST(RasterRun, APictureOfIndex254IsNotSavedPacked) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    RasterHeader h = header_of_colour_set_up(0, 49, 0, 9, 1);
    std::array<std::uint8_t, kOwnHeaderBytes> header{};
    encode_raster_header(h, header);
    std::string plain(header.begin(), header.end());
    std::string colours(3 * kPaletteEntries, '\0');
    colours.replace(3 * 254, 3, "\x0a\xc8\x5a");  // 10, 200, 90: no other index has it
    plain += colours + std::string(50 * 10, '\xfe');
    plain.resize((plain.size() / kRecordBytes + 1) * kRecordBytes, '\0');
    for (const bool old_file : {false, true}) {
        SCOPED_TRACE(old_file ? "over an old file" : "a new file");
        RunOptions options;
        options.files["w.gvr"] = plain;
        if (old_file) options.files["x.gvr"] = "an old file\n";
        const RunResult run = run_gittron({"U R 0 \"w.gvr\"", "U S 2 \"x.gvr\"", "Q"}, options);
        EXPECT_NE(run.stdout_text.find("Colour > 253 detected; picture cannot be packed !"), std::string::npos)
            << run.describe();
        EXPECT_EQ(run.exit_code, 2) << run.describe();
        EXPECT_NE(run.stderr_text.find("x.gvr"), std::string::npos) << run.stderr_text;
        EXPECT_EQ(run.file("x.gvr").substr(0, old_file ? std::string::npos : 5), old_file ? "an old file\n" : "ERROR");
    }
}

// A screen cleared (K S 1), then written on (L A) and its text cleared (P C) is saved blank,
// with the control panel on as without it: clearing the text puts back the cleared screen,
// not the picture drawn before.
TEST(RasterRun, ClearedPictureStaysBlankWhenItsTextIsCleared) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const std::string pcxtoppm = find_program("pcxtoppm");
    GITTRON_NEEDS(!pcxtoppm.empty(), "pcxtoppm is missing");
    for (const bool panel : {true, false}) {
        SCOPED_TRACE(panel ? "panel on" : "panel off");
        RunOptions options;
        options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples" / "nacl.dat");
        std::vector<std::string> lines = {"U I \"nacl.dat\"", "G S", "X", "K S 1", "L A", "P C", "U S 1 \"x.pcx\"", "Q"};
        if (panel) lines.insert(lines.begin(), "Z M 0");
        const RunResult run = run_gittron(lines, options);
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        const fs::path out = run.user_folder() / "x.ppm";
        ASSERT_EQ(run_program({pcxtoppm, (run.user_folder() / "x.pcx").string()}, out, false), 0);
        Picture saved;
        ASSERT_TRUE(parse_ppm(read_text_file(out), saved));
        const auto drawn = std::count_if(saved.rgb.begin(), saved.rgb.end(), [](std::uint32_t c) { return c != RGB(0, 0, 0); });
        EXPECT_EQ(drawn, 0) << "pixels not of the black background in " << saved.width << " x " << saved.height;
    }
}

}  // namespace
}  // namespace gittron::e2e

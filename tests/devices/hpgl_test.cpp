// HP-GL, PCL 5 and HP-GL/2 plot files: the writers' records, marks, erasing, continuing,
// begin files, the read-back onto the screen, and what hp2xx makes of the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/palette.hpp"
#include "devices/hpgl_reader.hpp"
#include "devices/hpgl_writer.hpp"
#include "devices/pen_plot.hpp"
#include "devices/polyline_encoding.hpp"
#include "plot_file_fixture.hpp"
#include "support/pixel_difference.hpp"

namespace gittron::test {
namespace {

const std::string kEsc(1, '\x1b');

class HpglTest : public PlotFileTest {
protected:
    // Colours of the pictures: pens on the plotter, palette entries elsewhere.
    static int first_colour(int device, int n) { return device == 3 ? n : 16 + 19 * (n - 1); }
    static int second_colour(int device, int n) { return device == 3 ? n + 3 : 40 + 19 * (n - 1); }
    static float side(int device) { return device == 4 ? 500.0f : 1700.0f; }
    void pictures(int device, int from, int to) {
        for (int n = from; n <= to; ++n) picture(n, first_colour(device, n), second_colour(device, n), side(device));
    }
    // hp2xx's log for the file (empty when it is not installed).
    std::string hp2xx_log(const std::string& file, const std::string& hp2xx) {
        std::string output;
        const std::string png = (folder_ / "hp2xx.png").string();
        EXPECT_EQ(run_reader({hp2xx, "-m", "png", "-f", png, file}, output), 0) << output;
        EXPECT_TRUE(fs::exists(png)) << output;
        return output;
    }
    static std::string lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
};

TEST_F(HpglTest, PolylineEncodingOfNumbers) {
    struct Case {
        int64_t value;
        std::string text;
    };
    const Case cases[] = {
        {5, std::string("I") + '\xbf'},
        {-5, std::string("J") + '\xbf'},
        {64, std::string("?") + '\xc1'},
        {0, std::string("?") + '\xbf'},
        {2048, std::string("?") + '?' + '\xc0'},
    };
    for (const Case& c : cases) {
        std::string text;
        append_pe_number(text, c.value);
        EXPECT_EQ(text, c.text) << c.value;
    }
    // Every number reads back; a reader takes at most six digits of a number.
    PeNumberReader reader;
    for (int64_t v : {0LL, 1LL, -1LL, 31LL, -32LL, 4095LL, -4096LL, 262143LL, 22680LL, -99999999LL}) {
        std::string text;
        append_pe_number(text, v);
        int64_t back = 0;
        bool ended = false;
        for (unsigned char c : text) ended = reader.take(c, back);
        EXPECT_TRUE(ended);
        EXPECT_EQ(back, v);
    }
    int64_t back = 0;
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(reader.take('~', back));
    EXPECT_TRUE(reader.take(191, back));
    EXPECT_LT(std::abs(back), int64_t{1} << 36);
}

TEST_F(HpglTest, ProloguesAndTrailersOfTheDevices) {
    struct Case {
        int device, code, shading;
        std::vector<std::string> first;  // the first lines of the file
        std::string last;
    };
    const Case cases[] = {
        {3, 1, 0, {kEsc + ".(IN", kEsc + ".N;19:" + kEsc + ".M:" + kEsc + ".I100;;17:;", "VS9.;PU;SP1"},
         "SP0;" + kEsc + ".)"},
        {3, 2, 1, {kEsc + "%0A" + kEsc + "%-1B", "BP;IN;PS16158,11040;PW0.36;NP7;TR0;SP1;"},
         "SP0;" + kEsc + ".)"},
        {3, 5, 2, {kEsc + "%0A" + kEsc + "%-1B", "BP;IN;PS11040, 7721;PW0.36;NP7;MT1;TR0;SP1;"},
         "PU;SP0;" + kEsc + "%0A" + kEsc + "E"},
        {4, 11, 0, {kEsc + "E" + kEsc + "&l26a1O" + kEsc + "%1B", "IN;TR0;SP1;SC0,3389,0,2180;IP0,0,11477,7382;PW0.08467"},
         kEsc + "E"},
        {4, 21, 0, {kEsc + "E" + kEsc + "&l26a1O" + kEsc + "%1B", "IN;TR0;SP1;SC0,6778,0,4360;IP0,0,11477,7382;PW0.08467"},
         kEsc + "E"},
        {4, 3, 0, {kEsc + "E" + kEsc + "&l2a1O" + kEsc + "%1B", "IN;TR0;SP1;SC0,3180,0,2250;IP0,0,10769,7620;PW0.16934"},
         kEsc + "E"},
        {5, 1, 0, {kEsc + "%-1B", "BP;IN;PS11340, 7721;PW0.30;NP256;TR0;RO0;SP1;"}, "PU;SP0;" + kEsc + "%0A" + kEsc + "E"},
        {5, 1, 3, {kEsc + "%-1B", "BP;IN;PS11340, 7721;PW0.30;NP256;TR0;RO90;MT1;SP1;"},
         "PU;SP0;" + kEsc + "%0A" + kEsc + "E" + kEsc + "%-12345X"},
    };
    for (const Case& c : cases) {
        select(c.device, c.code, c.shading);
        pictures(c.device, 1, 1);
        INTEP(PictureControl::end);
        const std::vector<std::string> lines = byte_lines(read_bytes(path_));
        ASSERT_GT(lines.size(), c.first.size()) << c.device << " " << c.code;
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(lines[i], c.first[i]) << c.device << " " << c.code;
        EXPECT_EQ(lines.back(), c.last) << c.device << " " << c.code;
        EXPECT_EQ(hpgl.pcl_doubling, c.device == 4 && c.code == 21 ? 1 : 0);
    }
}

TEST_F(HpglTest, FirstHpgl2MarkSendsThePaletteAndOpensThePolylines) {
    select(5);
    pictures(5, 1, 1);
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = byte_lines(read_bytes(path_));
    ASSERT_EQ(lines.size(), 69u);
    // Entries 1 to 249, four to a line; the last line holds entry 249 alone.
    EXPECT_EQ(lines[2].substr(0, 17), "PC  1,255,255,255");
    EXPECT_EQ(lines[2].size(), 68u);
    EXPECT_EQ(lines[3].substr(0, 5), "PC  5");
    EXPECT_EQ(lines[64], "PC249,  0,  0,  0");
    std::string pen = "PE:";
    append_pe_number(pen, plot_file.deferred_colour);
    EXPECT_EQ(lines[65], pen + ";");
    EXPECT_EQ(lines[66], "PU;");
    EXPECT_EQ(lines[67].substr(0, 2), "PE");
    // The first move of the picture is absolute.
    EXPECT_NE(lines[67].find("<="), std::string::npos);
}

TEST_F(HpglTest, MovesAfterTheLimitAreAbsoluteAgain) {
    select(5);
    INTEP(PictureControl::mark);
    move(100, 100);
    for (int i = 0; i < 128; ++i) draw(100.0f + static_cast<float>(i % 7), 100.0f);
    move(500, 600);  // the 129th call since the absolute move
    move(510, 600);
    INTEP(PictureControl::end);
    const std::string bytes = read_bytes(path_);
    std::string absolute = "<=";
    append_pe_number(absolute, 800);
    append_pe_number(absolute, 600);
    EXPECT_NE(bytes.find(absolute), std::string::npos);
    std::string relative = "<";
    append_pe_number(relative, 10);
    append_pe_number(relative, 0);
    EXPECT_NE(bytes.find(absolute + relative), std::string::npos);
}

TEST_F(HpglTest, PlotterPensAndThePenZeroRecord) {
    select(3, 5);  // A3 paper from code 5 on: the pens of that paper are rearranged
    INTEP(PictureControl::mark);
    for (int p : {4, 7, 7, 2, 0}) colour(p);
    pen.pen_word = -10;
    HPCLR();
    HPCLR();
    INTEP(PictureControl::end);
    std::vector<std::string> lines = byte_lines(read_bytes(path_));
    const auto mark = std::find(lines.begin(), lines.end(), "PU;");
    ASSERT_NE(mark, lines.end());
    const std::vector<std::string> after(mark + 1, mark + 6);
    EXPECT_EQ(after, (std::vector<std::string>{"PU;SP5;", "PU;SP6;", "PU;SP2;", "PU;SP0;", "PU;SP0;"}));
}

TEST_F(HpglTest, SegmentsLeavingThePageAreClipped) {
    for (int d : {3, 5}) {
        select(d);
        INTEP(PictureControl::mark);
        move(-300000, 500);
        draw(300000, 500);    // across the whole page
        move(2000, 1000);
        draw(2000, 900000);   // leaves at the top
        move(-5, -5);
        draw(-500, -900);     // never on the page
        draw(100, 200);       // comes in at (0, 0) ... (100, 200)
        INTEP(PictureControl::end);
        const std::string bytes = read_bytes(path_);
        EXPECT_EQ(bytes.find('*'), std::string::npos) << d;
        if (d == 3) {
            const std::vector<std::string> lines = byte_lines(bytes);
            const auto mark = std::find(lines.begin(), lines.end(), "PU;");
            ASSERT_NE(mark, lines.end());
            const std::vector<std::string> drawing(mark + 1, mark + 8);
            EXPECT_EQ(drawing, (std::vector<std::string>{"PU    0,  500", "PD11040,  500", "PU 2000, 1000",
                                                          "PD 2000, 7721", "PU    0,   17", "PD  100,  200",
                                                          "SP0;\x1b.)"}))
                << bytes;
        }
    }
}

// A palette change inside a picture closes the PE instruction first and opens it again
// at the last point; hp2xx reads the file without complaint.
TEST_F(HpglTest, PaletteChangesInsideAPictureStandOutsideThePolylines) {
    REQUIRE_PROGRAM("hp2xx", hp2xx);
    select(5);
    pictures(5, 1, 1);
    move(3000, 3000);
    draw(3500, 3100);
    for (int i = 0; i < 6; ++i) {
        pen.entry_index = 100 + i;
        pen.entry_r = 10 * i, pen.entry_g = 20, pen.entry_b = 30;
        GRAFTM(GraphicsService::palette_entry);
    }
    draw(3900, 3500);
    colour(104);
    draw(4200, 3000);
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = byte_lines(read_bytes(path_));
    const auto mark = std::find(lines.begin(), lines.end(), "PU;");
    const auto palette = std::find_if(mark, lines.end(), [](const std::string& l) { return l.rfind("PC", 0) == 0; });
    ASSERT_NE(palette, lines.end());
    EXPECT_EQ((palette - 1)->back(), ';');  // the open polyline was closed
    EXPECT_EQ(palette->substr(0, 5), "PC100");
    EXPECT_EQ(palette->size(), 17u);  // entries stand four to a line: 100, 101-104, 105
    EXPECT_EQ((palette + 1)->size(), 4u * 17u);
    EXPECT_EQ((palette + 2)->size(), 17u);
    std::string reopen = "PE<=";
    append_pe_number(reopen, 3500 + 300);
    append_pe_number(reopen, 3100);
    EXPECT_EQ((palette + 3)->substr(0, reopen.size()), reopen);
    const std::string log = lower(hp2xx_log(path_, hp2xx));
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// A second begin block in place of the trailer: the last strokes are written and the
// polylines closed before it; "<ESC>" stands for the escape character.
TEST_F(HpglTest, BeginFileBlocksWithEscapesReplacePrologueAndTrailer) {
    std::ofstream(folder_ / "system" / "gtn99.hp2") << "# own blocks\n"
                                                     << "<ESC>E<ESC>%-1B <E and <X stay\n"
                                                     << "BP;IN;PS11340,7721;NP256;SP1;\n"
                                                     << "\n"
                                                     << "PU;SP0;<ESC>E\n";
    select(5);
    pictures(5, 1, 1);
    move(100, 100);
    draw(200, 100);  // pending in the output line when the file is finished
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = byte_lines(read_bytes(path_));
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\x1b" "E\x1b%-1B <E and <X stay");
    EXPECT_EQ(lines[1], "BP;IN;PS11340,7721;NP256;SP1;");
    EXPECT_EQ(lines.back(), "PU;SP0;\x1b" "E");
    const std::string& before = lines[lines.size() - 2];
    EXPECT_EQ(before.back(), ';') << before;
    std::string draw_100;
    append_pe_number(draw_100, 100);
    append_pe_number(draw_100, 0);
    EXPECT_NE(before.find(draw_100 + ";"), std::string::npos);
}

// PCL raster rows hold their bytes as they are, line-end values too; the read-back takes
// exactly the byte count of the row and puts every dot where the preview had it.
TEST_F(HpglTest, PclRasterRowsKeepEveryByte) {
    shell_words.text_area_switch = 0;  // no text lines over the picture
    select(4, 11);
    INTEP(PictureControl::mark);
    INTEP(PictureControl::raster_on);
    const int bytes[] = {10, 13, 26, 255, 1};
    dot_raster.row_start_column = 1;
    dot_raster.row_end_column = 41;
    dot_raster.origin_source = 1;
    for (int column = 1; column <= 40; ++column) {
        dot_raster.raster_column = column;
        dot_raster.dot_x = 1000 + column - 1;
        dot_raster.dot_y = 901;  // a row the preview shows
        plot_layer.pen_flag = (bytes[(column - 1) / 8] >> (7 - (column - 1) % 8)) & 1;
        PLOTTE();
    }
    dot_raster.raster_column = 41;
    PLOTTE();
    INTEP(PictureControl::raster_off);
    INTEP(PictureControl::flush);
    const std::vector<std::uint32_t> drawn = screen();
    const std::string file = file_bytes();
    const std::string row = kEsc + "*p1000x1279Y" + kEsc + "*r1A" + kEsc + "*b0m  5W" + "\n\r\x1a\xff\x01" + kEsc + "*rB\n";
    EXPECT_NE(file.find(row), std::string::npos);
    // Redrawn from the file (as after re-selecting the device): the same dots.
    MONIT(0);
    HPRED(0);
    EXPECT_EQ(screen(), drawn);
    int dots = 0;
    const float f = device_table.preview.factor;
    for (int c = 0; c < 40; ++c) {
        if ((bytes[c / 8] >> (7 - c % 8)) & 1) dots += device_pixel(static_cast<int>((1000 + c) / f), static_cast<int>(901 / f)) != RGB(253, 253, 253);
    }
    EXPECT_GT(dots, 0);
}

TEST_F(HpglTest, ErasingCutsAtTheMarksAndRedrawsWhatRemains) {
    for (int d : {3, 5}) {
        select(d);
        pictures(d, 1, 3);
        INTEP(PictureControl::flush);
        plot_file.erase_count = 2;
        INTEP(PictureControl::erase_last);  // pictures 2 and 3 go
        EXPECT_EQ(plot_file.mark_count, 1) << d;
        EXPECT_EQ(plot_file.output_mode, -2) << d;
        const float f = device_table.preview.factor;
        auto shown = [&](int n) {
            const float x = side(d) * (0.3f + 1.2f * static_cast<float>(n - 1) + 0.5f), y = side(d) * 0.8f;
            return device_pixel(static_cast<int>(x / f), static_cast<int>(y / f)) != RGB(253, 253, 253);
        };
        EXPECT_TRUE(shown(1)) << d;
        EXPECT_FALSE(shown(2)) << d;
        EXPECT_FALSE(shown(3)) << d;
        move(10, 10);  // discarded until the next mark
        draw(20, 20);
        pictures(d, 3, 3);
        // The picture being drawn goes and the file is as before it (its polylines closed).
        INTEP(PictureControl::flush);
        const std::string kept = file_bytes();
        pictures(d, 4, 4);
        INTEP(PictureControl::erase_current);
        EXPECT_EQ(plot_file.mark_count, 2) << d;
        EXPECT_EQ(file_bytes(), kept) << d;
        EXPECT_FALSE(shown(4)) << d;
        INTEP(PictureControl::end);
        const std::vector<std::string> lines = byte_lines(read_bytes(path_));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "PU;"), 2) << d;
        // Erasing every picture leaves the file without a picture.
        begin_new_file("all" + std::to_string(d) + ".hgl");
        pictures(d, 1, 2);
        plot_file.erase_count = 5;
        INTEP(PictureControl::erase_last);
        EXPECT_EQ(plot_file.mark_count, 0) << d;
        INTEP(PictureControl::end);
        const std::vector<std::string> none = byte_lines(read_bytes(path_));
        EXPECT_EQ(std::count(none.begin(), none.end(), "PU;"), 0) << d;
    }
}

// After re-selecting a device the preview is drawn again from its file, pixel for pixel.
TEST_F(HpglTest, PreviewRedrawnFromTheFileMatchesTheOneDrawnWhileWriting) {
    shell_words.text_area_switch = 0;  // no text lines over the picture
    for (int d : {3, 4, 5}) {
        select(d, d == 4 ? 11 : 1);
        pictures(d, 1, 3);
        std::mt19937 random(static_cast<unsigned>(d));
        move(600, 600);
        for (int i = 0; i < 300; ++i) {
            if (i % 37 == 0 && d != 4) colour(d == 3 ? 1 + i % 6 : 2 + i % 240);
            // Inside the page: a segment that leaves it is cut in the file, not on the preview.
            const float y = static_cast<float>(100 + random() % (hpgl.y_max - 200));
            const float x = static_cast<float>(100 + random() % (hpgl.x_max - 200));
            draw(x, y);
        }
        INTEP(PictureControl::flush);
        const std::vector<std::uint32_t> drawn = screen();
        select(d, d == 4 ? 11 : 1);  // unchanged: the file is replayed
        EXPECT_EQ(plot_file.mark_count, 3) << d;
        const PixelDifference difference = pixel_difference(drawn, screen());
        EXPECT_EQ(difference.count, 0) << d << ": " << difference.describe(region_width(1));
        INTEP(PictureControl::end);
    }
}

// hp2xx reads the files of all three devices, also with erased and continued pictures.
TEST_F(HpglTest, Hp2xxReadsEveryDevice) {
    REQUIRE_PROGRAM("hp2xx", hp2xx);
    for (int d : {3, 4, 5}) {
        select(d, d == 4 ? 11 : 1, d == 3 ? 1 : 0);
        pictures(d, 1, 3);
        plot_file.erase_count = 1;
        INTEP(PictureControl::erase_last);
        pictures(d, 3, 3);
        INTEP(PictureControl::end);
        const std::string log = lower(hp2xx_log(path_, hp2xx));
        EXPECT_EQ(log.find("error"), std::string::npos) << d << "\n" << log;
    }
}

// A file finished in one run and continued in the next: old and new pictures, one palette.
TEST_F(HpglTest, ContinuedFilesHoldOldAndNewPicturesWithOnePalette) {
    for (int d : {3, 4, 5}) {
        select(d, d == 4 ? 11 : 1);
        pictures(d, 1, 2);
        fs::path file;
        const std::string first_run = next_run("continued.hgl", file);
        select(d, d == 4 ? 11 : 1);
        continue_file(file);
        ASSERT_EQ(control_block.status, 0) << d;
        EXPECT_EQ(plot_file.mark_count, 2) << d;
        pictures(d, 3, 3);
        INTEP(PictureControl::end);
        const std::string both = read_bytes(file);
        const std::vector<std::string> lines = byte_lines(both);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "PU;"), 3) << d;
        EXPECT_EQ(lines.back(), byte_lines(first_run).back()) << d;
        // Everything of the first run but its trailer stands unchanged at the start.
        const std::size_t trailer = first_run.size() - byte_lines(first_run).back().size() - 1;
        EXPECT_EQ(both.substr(0, trailer), first_run.substr(0, trailer)) << d;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("PC  1,", 0) == 0; }),
                  d == 5 ? 1 : 0);
    }
}

TEST_F(HpglTest, ContinuedHpgl2FilesBringTheirPaletteBack) {
    select(5);
    pictures(5, 1, 1);
    pen.entry_index = 30;  // a colour defined while the device is selected
    pen.entry_r = 12, pen.entry_g = 100, pen.entry_b = 200;
    const int32_t steps = parameters.colour_steps;
    GRAFTM(GraphicsService::palette_entry);
    fs::path file;
    next_run("palette.hgl", file);
    select(5);
    ASSERT_EQ(parameters.colour_steps, steps);
    continue_file(file);
    ASSERT_EQ(control_block.status, 0);
    // The lightening of the file is undone (within its rounding).
    EXPECT_NEAR(palette.red[31], 12, 2);
    EXPECT_NEAR(palette.green[31], 100, 2);
    EXPECT_NEAR(palette.blue[31], 200, 2);
}

TEST_F(HpglTest, TruncatedOrGarbageFilesAreNotContinuedAndStayAsTheyWere) {
    for (int d : {3, 5}) {
        select(d);
        pictures(d, 1, 2);
        INTEP(PictureControl::end);
        const std::string whole = read_bytes(path_);
        std::mt19937 random(11);
        std::string garbage(3000, '\0');
        for (char& c : garbage) c = static_cast<char>(random() & 255);
        const std::size_t second = whole.rfind("PU;\n");
        const std::string cases[] = {
            garbage,
            "",
            "PU;\nPD 100, 200\n",                    // not begun by this program
            whole.substr(0, whole.size() - 3),       // cut inside the trailer
            whole.substr(0, second + 10),            // cut inside a picture
            kEsc + "%-1B\nPE" + std::string(500, '~') + "\n",
        };
        int n = 0;
        for (const std::string& content : cases) {
            const fs::path name = folder_ / "user" / ("bad" + std::to_string(d) + std::to_string(++n) + ".hgl");
            write_bytes(name, content);
            take_shown_text();
            continue_file(name);
            EXPECT_NE(control_block.status, 0) << d << " " << n;
            EXPECT_NE(take_shown_text().find("Inappropriate file"), std::string::npos) << d << " " << n;
            EXPECT_EQ(parameters.open_plot_file_device, 0) << d << " " << n;
            pictures(d, 3, 3);
            INTEP(PictureControl::end);
            EXPECT_EQ(read_bytes(name), content) << d << " " << n;
        }
    }
}

// Read-back of files no one here wrote: bounded numbers, pens and byte counts.
TEST_F(HpglTest, ReadingBackNonsenseIsSafe) {
    select(5);
    std::mt19937 random(5);
    std::string content = kEsc + "%-1B\n";
    const std::string alphabet = std::string("PEUDCS;:<=, 0123456789") + '\x3f' + '\x7e' + '\xbf' + '\xfe' + '\x1b';
    for (int line = 0; line < 300; ++line) {
        std::string text(1 + random() % 150, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        content += text + "\n";
    }
    content += "PC999,999,-12,  x\nPE:" + std::string(50, '\x7e') + '\xbf' + "\n";
    content += kEsc + "*p   1x   1Y" + kEsc + "*r1A" + kEsc + "*b0m999W" + std::string(20, '\xff') + "\n";
    content += "PU;\n";
    const fs::path name = folder_ / "user" / "nonsense.hgl";
    write_bytes(name, content);
    continue_file(name);
    pictures(5, 2, 2);
    INTEP(PictureControl::end);
    // Straight from bytes, as the fuzz target reads them.
    const ByteSource source = [&content](int64_t offset, std::span<char> out) -> int64_t {
        if (offset >= static_cast<int64_t>(content.size())) return 0;
        const std::size_t n = std::min(out.size(), content.size() - static_cast<std::size_t>(offset));
        std::copy_n(content.data() + offset, n, out.data());
        return static_cast<int64_t>(n);
    };
    for (int k : {0, -1, 1}) read_hpgl_file(source, 0, k, false);
}

}  // namespace
}  // namespace gittron::test

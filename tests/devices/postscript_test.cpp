// PostScript and EPS plot files: layout, the compact writer, marks, erasing, continuing,
// begin files, and what Ghostscript makes of the files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "common/shift_slots.hpp"
#include "plot_file_fixture.hpp"
#include "devices/pen_plot.hpp"
#include "devices/plot_file_command.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/postscript.hpp"
#include "platform/runtime_units.hpp"
#include "tests/support/file_size_limit.hpp"
#include "support/png_image.hpp"
#include "support/run_tool.hpp"
#include "shell/file_names.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron::test {
namespace {

// Line ends are dropped, and a last line without one still counts. A file that cannot be opened
// gives an empty vector, so callers check the size or look for a known line before indexing.
std::vector<std::string> read_lines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
}

// Runs a program with an argument vector; standard output and error go to `output`.
int run(const std::vector<std::string>& argv, std::string& output, const fs::path& folder) {
    // The log keeps one fixed name in the folder, so its text is copied into `output` before
    // another run can reuse the name.
    const fs::path log = folder / "run-output.txt";
    const int rc = run_tool(argv, log.string());
    output = read_bytes(log);
    return rc;
}

// Looks at two fixed paths, while the runs start the program as plain "gs". An installation
// elsewhere counts as missing.
bool have_ghostscript() { return fs::exists("/usr/bin/gs") || fs::exists("/usr/local/bin/gs"); }

// Has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, so the test
// itself must contain them, and that function must return void. With CI set, FAIL returns before
// the skip is reached, so a missing program cannot pass unnoticed there.
#define REQUIRE_GHOSTSCRIPT()                                                          \
    do {                                                                               \
        if (!have_ghostscript()) {                                                     \
            if (std::getenv("CI") != nullptr) FAIL() << "Ghostscript is missing in CI"; \
            GTEST_SKIP() << "Ghostscript not installed";                               \
        }                                                                              \
    } while (0)

// Adds the choice of PostScript form and a Ghostscript runner to the plot-file fixture. Its
// picture and begin_new_file hide the base versions of those names: picture takes just a number
// here, and begin_new_file appends ".ps" itself.
class PostScriptTest : public PlotFileTest {
protected:
    // Selects the PostScript device; form 0 plain, 1 EPS turned, -1 EPS upright.
    void select_postscript(int form) {
        // Both settings go in before select_device, which opens the plot file in the chosen form.
        // Form 0 gives shading tens 1; the two EPS forms share 0 and differ in the y shift, 1 for
        // upright and 0 for turned.
        device_table.shading_tens = form == 0 ? 1 : 0;
        shift_slots.y[0] = form < 0 ? 1.0f : 0.0f;
        select_device(6, 1, 3);
        ASSERT_EQ(control_block.status, 0);
        ASSERT_EQ(parameters.open_plot_file_device, 6);
        path_ = unit_path(control_block.plot_file_unit);
        ASSERT_FALSE(path_.empty());
    }
    // Picture n: a box and a cross at a place of its own, in colours of main colour n.
    static void picture(int n) {
        INTEP(PictureControl::mark);
        // Pictures are 900 units wide and start 1100 apart, so they never overlap: picture 1 spans
        // x 400 to 1300, picture 2 1500 to 2400, picture 3 2600 to 3500. Tests tell them apart by
        // their absolute starts, "400 800 P", "1500 800 P" and "2600 800 P".
        const float x0 = 400.0f + 1100.0f * static_cast<float>(n - 1), y0 = 800.0f;
        // Gives 16, 35 and 54 for pictures 1 to 3; the diagonals below use 32, 51 and 70.
        colour((n - 1) * 19 + 1 + 15);
        move(x0, y0);
        draw(x0 + 900, y0);
        draw(x0 + 900, y0 + 900);
        draw(x0, y0 + 900);
        draw(x0, y0);
        // The box ended at its starting corner, so the first diagonal needs no move; the colour
        // changes with the pen in place.
        colour(n * 19 + 1 + 12);
        draw(x0 + 900, y0 + 900);
        move(x0 + 900, y0);
        draw(x0, y0 + 900);
    }
    // Begins a new plot file of that name in the user folder (the plot-file command).
    void begin_new_file(const std::string& name) {
        stand_in_parameters.quoted_text_flag = 1;
        file_name_block.requested_file_name = " " + (folder_ / "user" / (name + ".ps")).string();
        INTEP(PictureControl::begin_file);
        ASSERT_EQ(control_block.status, 0);
        // The unit now belongs to another file, so the remembered path must follow it, or later
        // reads would look at the previous file.
        path_ = unit_path(control_block.plot_file_unit);
    }
    // Works while the plot file is still open, unlike read_lines(path_), which needs the file
    // finished. Lines still pending in the writer are missing until a flush, so tests flush first.
    std::vector<std::string> file_lines() { return byte_lines(file_bytes()); }
    std::string ghostscript_png(const std::string& file, std::string& output, double dpi, bool eps_crop,
                                const std::string& device = "png16m") {
        // The %d becomes the page number, so a one-page file leaves page1 and a second page would
        // leave page2.
        const std::string png = (folder_ / (device == "png16m" ? "page%d.png" : "page%d.ppm")).string();
        std::vector<std::string> argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device,
                                         "-r" + std::to_string(dpi), "-sOutputFile=" + png};
        // Makes the page as large as the EPS bounding box in place of the default paper size.
        if (eps_crop) argv.push_back("-dEPSCrop");
        argv.push_back(file);
        const int rc = run(argv, output, folder_);
        // Gives the path of the first page, or an empty string when Ghostscript ends with an
        // error; callers test for the empty string.
        return rc == 0 ? (folder_ / (device == "png16m" ? "page1.png" : "page1.ppm")).string() : "";
    }
};

TEST_F(PostScriptTest, NewFileStartsWithHeaderPrologAndPaletteBeforeTheFirstMark) {
    select_postscript(1);
    picture(1);
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = read_lines(path_);
    ASSERT_GT(lines.size(), 280u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
    // The turned form is taller than wide, 544 by 778 points; the upright form swaps the two
    // numbers.
    EXPECT_EQ(lines[1], "%%BoundingBox:  0  0  544  778");
    EXPECT_EQ(lines[5], "%%EndComments");
    // The turned EPS maps the paper exactly onto its box: no 1 cm shift.
    const auto turn = std::find(lines.begin(), lines.end(), " -90 rotate -27.460 cm   0.000 cm translate");
    EXPECT_NE(turn, lines.end());
    // Entry 0 is the white paper of the preview.
    const auto first_palette = std::find(lines.begin(), lines.end(), "/AA { 255 255 255 C } def");
    ASSERT_NE(first_palette, lines.end());
    EXPECT_EQ(*(first_palette + 1), "/AB { 255 255 255 C } def");
    EXPECT_EQ((first_palette + 249)->substr(0, 4), "/JP ");
    EXPECT_EQ(*(first_palette + 250), "AL");  // the deferred colour: main colour 1, middle step
    EXPECT_EQ(*(first_palette + 251), "00 00 P 0.028 L");
    // Colour 16 is AQ. The compared text stops after 20 characters, at the first digit of the next
    // step, "900 V".
    EXPECT_EQ((first_palette + 252)->substr(0, 20), "AQ 400 800 P 900 H 9");
    EXPECT_EQ(lines.back(), "%%EOF");
}

TEST_F(PostScriptTest, WriterUsesTheShortestFormsAndShortLines) {
    select_postscript(0);
    INTEP(PictureControl::mark);
    move(1000, 2000);
    draw(1005, 2000);
    draw(1005, 1990);
    draw(1000, 1995);
    // A draw to the point where the pen already is must still be written, as "0 H".
    draw(1000, 1995);
    colour(30);
    colour(30);
    // The first draw repeats the pen position and gives the second "0 H". The others change both
    // coordinates, so they need the longer D form and fill several lines for the length checks
    // below.
    for (int i = 0; i < 40; ++i) draw(1000.0f + 37.0f * i, 1995.0f + (i % 2) * 1234.0f);
    INTEP(PictureControl::flush);
    const std::vector<std::string> lines = file_lines();
    const auto mark = std::find(lines.begin(), lines.end(), "00 00 P 0.028 L");
    ASSERT_NE(mark, lines.end());
    // The chain from (1000, 2000): +5 in x is "5 H", -10 in y is "-10 V", and (-5, +5) needs both
    // numbers, "-5 5 D". The colour selection stands between two zero steps.
    EXPECT_EQ((mark + 1)->substr(0, 49), "1000 2000 P 5 H -10 V -5 5 D 0 H BE 0 H 37 1234 D");
    for (auto it = mark + 1; it != lines.end(); ++it) {
        // Written as soon as it reaches 68 columns: at most one token more.
        EXPECT_LE(it->size(), 75u) << *it;
        EXPECT_NE(it->back(), ' ') << *it;
    }
    // One token for the two selections of colour 30.
    std::string drawing;
    // Lines are rejoined with a blank so that a name at the edge of a line still has a blank on
    // both sides and is found.
    for (auto it = mark + 1; it != lines.end(); ++it) drawing += *it + " ";
    EXPECT_EQ(drawing.find(" BE "), drawing.rfind(" BE "));
}

// Points far off the page (eight-digit steps) make tokens that may not fit the line they
// would end: each stays whole, so the numbers read back lead to the last point.
TEST_F(PostScriptTest, LongPointTokensAreNeverCut) {
    select_postscript(0);
    INTEP(PictureControl::mark);
    // Short steps fill the line to every column before a far point and the way back.
    float x = 1000.0f;
    move(x, 1000.0f);
    // Round n puts n short "1 H" steps before the far point, which shifts the column where the
    // long token begins. Each round returns to the current x, so the last point is 1000 + (0 + 1 +
    // ... + 19) = 1190.
    for (int round = 0; round < 20; ++round) {
        for (int k = 0; k < round; ++k) draw(x += 1.0f, 1000.0f);
        draw(40000000.0f, 30000000.0f);
        draw(x, 1000.0f);
    }
    INTEP(PictureControl::flush);
    const std::vector<std::string> lines = file_lines();
    const auto mark = std::find(lines.begin(), lines.end(), "00 00 P 0.028 L");
    ASSERT_NE(mark, lines.end());
    long long at_x = 0, at_y = 0;
    std::vector<long long> numbers;
    // Reads the drawing back as a small interpreter: numbers collect until an operator letter uses
    // them. It stops at the first "%%" line, where the drawing ends.
    for (auto it = mark + 1; it != lines.end() && it->rfind("%%", 0) != 0; ++it) {
        EXPECT_LE(it->size(), 84u) << *it;
        std::istringstream words(*it);
        for (std::string w; words >> w;) {
            if (w.size() == 1 && std::string("PMDHVWS").find(w[0]) != std::string::npos) {
                // P, M and D take an x and a y; the other letters take one number. A token split
                // inside a number leaves the wrong count here, or a wrong final position below.
                const std::size_t want = w == "P" || w == "M" || w == "D" ? 2 : 1;
                ASSERT_EQ(numbers.size(), want) << "a cut token before " << w << " in " << *it;
                // P sets the position; all other letters add to it. Moves and draws are treated
                // alike because the test follows only where the pen ends.
                if (w == "P") at_x = numbers[0], at_y = numbers[1];
                if (w == "M" || w == "D") at_x += numbers[0], at_y += numbers[1];
                if (w == "W" || w == "H") at_x += numbers[0];
                if (w == "S" || w == "V") at_y += numbers[0];
                numbers.clear();
            } else if (!w.empty() && (std::isdigit(static_cast<unsigned char>(w.back())) != 0)) {
                // The last character is tested, so a number with a minus sign is recognised too.
                numbers.push_back(std::stoll(w));
            } else {
                numbers.clear();  // colour and other tokens
            }
        }
    }
    EXPECT_EQ(at_x, static_cast<long long>(x));
    EXPECT_EQ(at_y, 1000);
}

// Steps of every length and sign, as the plain decimal form of the number writes them.
TEST_F(PostScriptTest, StepsOfEveryLengthAreWrittenAsTheirDecimalNumbers) {
    select_postscript(0);
    INTEP(PictureControl::mark);
    // Covers one to seven digits and both signs, with zero and the places where the length
    // changes, such as 9 to 10 and 99 to 100. The sums stay below 2^24, so the float x holds each
    // of them exactly.
    const int steps[] = {0, 1, -1, 7, -9, 10, -10, 42, -57, 99, -99, 100, -100, 999, -1000, 12345, -98765, 1000000};
    float x = 2000000.0f;
    move(x, 5000);
    std::string expected = "2000000 5000 P";
    for (int step : steps) {
        draw(x += static_cast<float>(step), 5000);
        // y stays at 5000, so each step takes the horizontal form, including the zero step.
        expected += " " + std::to_string(step) + " H";
    }
    INTEP(PictureControl::flush);
    const std::vector<std::string> lines = file_lines();
    const auto mark = std::find(lines.begin(), lines.end(), "00 00 P 0.028 L");
    ASSERT_NE(mark, lines.end());
    std::string drawing;
    // The writer may break a line between any two tokens, so the lines are joined with one blank
    // before comparing. Only the expected length is compared, leaving out whatever follows it.
    for (auto it = mark + 1; it != lines.end(); ++it) drawing += (drawing.empty() ? "" : " ") + *it;
    EXPECT_EQ(drawing.substr(0, expected.size()), expected);
}

TEST_F(PostScriptTest, SegmentsLeavingThePageAreClippedNotBent) {
    select_postscript(0);
    INTEP(PictureControl::mark);
    move(-100, 100);
    draw(100, 300);   // enters at (0, 200)
    draw(300, -100);  // leaves at (250, 0)
    draw(400, -300);  // outside
    draw(500, 100);   // comes back at (475, 0)
    INTEP(PictureControl::flush);
    const std::vector<std::string> lines = file_lines();
    const auto mark = std::find(lines.begin(), lines.end(), "00 00 P 0.028 L");
    ASSERT_NE(mark, lines.end());
    // The move outside the page leaves no token; drawing starts with a P at the entry point (0,
    // 200). The second segment falls 2 for 1, so it is cut at (250, 0), giving "150 -300 D". The
    // segment wholly outside vanishes. The last rises 4 for 1 and crosses y = 0 at 475, so "225 W"
    // moves there from 250 before "25 100 D".
    EXPECT_EQ(*(mark + 1), "0 200 P 100 100 D 150 -300 D 225 W 25 100 D");
}

TEST_F(PostScriptTest, MovesAfterTheLimitAreAbsoluteAgain) {
    select_postscript(0);
    INTEP(PictureControl::mark);
    move(10, 10);
    // The last draw has i = 127, and 127 % 7 = 1, so the pen rests at (11, 10). A relative move to
    // (50, 60) would read "39 50 M", which the search below tells apart from the absolute form.
    for (int i = 0; i < 128; ++i) draw(10.0f + static_cast<float>(i % 7), 10.0f);
    move(50, 60);  // the 129th call: absolute
    INTEP(PictureControl::flush);
    const std::vector<std::string> lines = file_lines();
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("50 60 P"), std::string::npos);
}

TEST_F(PostScriptTest, ErasingTheLastPicturesCutsAtTheirMark) {
    select_postscript(0);
    picture(1);
    picture(2);
    picture(3);
    INTEP(PictureControl::flush);
    // The count must be set before erase_last, which reads it. Three marks less two leave one, and
    // the output mode shows that drawing is now being discarded.
    plot_file.erase_count = 2;
    INTEP(PictureControl::erase_last);  // erases pictures 2 and 3
    EXPECT_EQ(plot_file.mark_count, 1);
    EXPECT_EQ(plot_file.output_mode, -2);
    move(10, 10);  // discarded until the next mark
    draw(20, 20);
    // Its mark ends the discarding. The file then holds the marks of picture 1 and of this one, so
    // the count below is 2, and "10 10 P" must be absent.
    picture(3);
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = read_lines(path_);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "00 00 P 0.028 L"), 2);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_EQ(all.find("10 10 P"), std::string::npos);
    EXPECT_NE(all.find("400 800 P"), std::string::npos);
    EXPECT_NE(all.find("2600 800 P"), std::string::npos);
    EXPECT_EQ(all.find("1500 800 P"), std::string::npos);
    // An erase count beyond the pictures cuts at the first mark.
    begin_new_file("second");
    picture(1);
    picture(2);
    // Three is more than the two pictures present; the mark count must stop at 0 and not go
    // negative.
    plot_file.erase_count = 3;
    INTEP(PictureControl::erase_last);
    EXPECT_EQ(plot_file.mark_count, 0);
}

TEST_F(PostScriptTest, ErasingThePictureBeingDrawnCutsAtItsMarkDespitePaletteLines) {
    select_postscript(0);
    picture(1);
    INTEP(PictureControl::flush);
    // The line count with picture 1 alone, taken after a flush so that nothing is pending. Both
    // erasures below must come back to exactly this count.
    const std::size_t kept = file_lines().size();
    picture(2);
    pen.entry_index = 40;  // a palette line in the middle of the picture
    pen.entry_r = 1, pen.entry_g = 2, pen.entry_b = 3;
    GRAFTM(GraphicsService::palette_entry);
    // Sixty steps make more text than one output line holds, so erasing has to remove lines
    // already written as well as the pending one.
    for (int i = 0; i < 60; ++i) draw(1500.0f + 10.0f * i, 900.0f + (i % 3) * 7.0f);
    INTEP(PictureControl::erase_current);
    EXPECT_EQ(plot_file.mark_count, 1);
    EXPECT_EQ(file_lines().size(), kept);
    // Erasing again with nothing drawn since the mark changes nothing.
    INTEP(PictureControl::erase_current);
    // A second erase must not reach back past the removed mark into picture 1.
    EXPECT_EQ(file_lines().size(), kept);
}

TEST_F(PostScriptTest, BeginFileBlocksReplaceHeaderAndTrailer) {
    // The file has two blocks parted by an empty line: the first replaces the header, the second
    // the trailer. It must exist before the device is selected, because the header is written when
    // the plot file begins.
    std::ofstream(folder_ / "system" / "gtn99.psi") << "# a comment\n"
                                                     << "%!PS-Adobe-3.0\n"
                                                     << "%%Title: own header\n"
                                                     << " gsave /cm { 72 mul 2.54 div } def\n"
                                                     << "\n"
                                                     << " grestore showpage %% own trailer\n";
    select_postscript(0);
    picture(1);
    move(100, 100);
    draw(200, 100);  // pending in the output line when the file is finished
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = read_lines(path_);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0");
    EXPECT_EQ(lines[1], "%%Title: own header");
    // The "#" line is not copied, so the three header lines take indices 0 to 2 and the writer's
    // own definitions follow at 3.
    EXPECT_EQ(lines[3], "/fac { 200 div cm } def");
    EXPECT_EQ(lines.back(), " grestore showpage %% own trailer");
    // Picture 1 ends at (400, 1700), so the move to (100, 100) is relative, "-300 -1600 M", and
    // the draw is "100 H". Finding them just before the trailer shows that the pending line was
    // written first.
    EXPECT_NE(lines[lines.size() - 2].find(" M 100 H"), std::string::npos) << lines[lines.size() - 2];
}

TEST_F(PostScriptTest, BeginFileOfRandomBytesGivesAMessageAndTheOwnHeader) {
    // The fixed seed gives the same bytes on each run and platform, since the standard defines the
    // sequence of mt19937.
    std::mt19937 random(7);
    std::string bytes(4000, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 255);
    std::ofstream(folder_ / "system" / "gtn99.psi", std::ios::binary) << bytes;
    // Empties the collected text so that the message found below comes from this selection.
    take_shown_text();
    select_postscript(0);
    const std::string shown_text = take_shown_text();
    EXPECT_NE(shown_text.find("Inappropriate file"), std::string::npos) << shown_text;
    picture(1);
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = read_lines(path_);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0");
}

TEST_F(PostScriptTest, GhostscriptRendersEveryFormAndFindsTheDrawingInsideTheBox) {
    REQUIRE_GHOSTSCRIPT();
    for (int form : {0, 1, -1}) {
        device_table.shading_tens = form == 0 ? 1 : 0;
        shift_slots.y[0] = form < 0 ? 1.0f : 0.0f;
        select_device(6, 1, 3);
        begin_new_file("form" + std::to_string(form + 1));
        picture(1);
        picture(2);
        picture(3);
        // Erasing and redrawing picture 3 makes Ghostscript read a file that was cut and then
        // carried on, not just one written straight through.
        plot_file.erase_count = 1;
        INTEP(PictureControl::erase_last);
        picture(3);
        // A frame just inside the edges of the paper (by more than half a line width).
        colour(249);
        // With 200 units to the centimetre, 12 units are 0.06 cm or about 1.7 points, and 5480
        // units are about 777 points. The frame thus lies inside the 778 by 544 box yet within the
        // 2 points allowed below.
        move(12, 12);
        draw(5480, 12);
        draw(5480, 3829);
        draw(12, 3829);
        draw(12, 12);
        INTEP(PictureControl::end);
        const std::string file = (folder_ / ("form" + std::to_string(form + 1) + ".ps")).string();
        fs::copy_file(path_, file, fs::copy_options::overwrite_existing);
        std::string output;
        EXPECT_FALSE(ghostscript_png(file, output, 20, false).empty()) << form << "\n" << output;
        EXPECT_EQ(output.find("Error"), std::string::npos) << output;
        // The plain form has no EPS box to compare with, so the check ends here for it.
        if (form == 0) continue;
        // The bbox device draws nothing; it reports the smallest box around the ink as a
        // "%%BoundingBox:" line on standard error, which run() collects together with standard
        // output.
        const int rc = run({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", file}, output, folder_);
        EXPECT_EQ(rc, 0) << output;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const std::size_t at = output.find("%%BoundingBox:");
        ASSERT_NE(at, std::string::npos) << output;
        // Skips the 14 characters of "%%BoundingBox:" to reach the four numbers.
        std::istringstream(output.substr(at + 14)) >> x0 >> y0 >> x1 >> y1;
        const int w = form > 0 ? 544 : 778, h = form > 0 ? 778 : 544;
        EXPECT_GE(x0, 0) << form;
        EXPECT_GE(y0, 0) << form;
        EXPECT_LE(x1, w) << form;
        EXPECT_LE(y1, h) << form;
        // The frame reaches the edges of the box: nothing is shifted.
        EXPECT_LE(x0, 2) << form;
        EXPECT_LE(y0, 2) << form;
        EXPECT_GE(x1, w - 2) << form;
        EXPECT_GE(y1, h - 2) << form;
    }
}

TEST_F(PostScriptTest, GhostscriptPictureMatchesTheScreenPreview) {
    REQUIRE_GHOSTSCRIPT();
    // The upright form has the same orientation as the screen, so pixels can be compared without
    // turning the picture.
    select_postscript(-1);
    picture(1);
    picture(2);
    INTEP(PictureControl::end);
    // The preview: device units per pixel F; Ghostscript at the same scale.
    const float f = device_table.preview.factor;
    // 200 units per cm times 2.54 is 508 units per inch; divided by f units per pixel this gives
    // pixels per inch. With f = 4, for example, it would be 127.
    const double dpi = 200.0 * 2.54 / f;
    std::string output;
    const std::string ppm = ghostscript_png(path_, output, dpi, true, "ppmraw");
    ASSERT_FALSE(ppm.empty()) << output;
    RgbImage rendered;
    ASSERT_TRUE(test::read_ppm(ppm, rendered));
    auto inked_preview = [&](int x, int y) {
        const std::uint32_t c = device_pixel(x, y);
        // The preview's background grey and palette colour 13 both count as no ink.
        return c != RGB(253, 253, 253) && c != palette_colour(13);
    };
    auto inked_rendered = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= rendered.width || y >= rendered.height) return false;
        // Image rows run from the top while device y runs from the bottom, so the row is flipped.
        // Points outside the image were already answered as blank, which near() relies on at the
        // edges.
        return rendered.pixels[static_cast<std::size_t>(rendered.height - 1 - y) * rendered.width + x] != 0xFFFFFFu;
    };
    // Accepts ink anywhere in the 5 by 5 pixels around the point, because the two renderers round
    // line positions and widths differently.
    auto near = [](auto inked, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (inked(x + dx, y + dy)) return true;
        return false;
    };
    int preview_ink = 0, matched = 0;
    for (int y = 0; y < rendered.height; ++y) {
        for (int x = 0; x < rendered.width; ++x) {
            if (!inked_preview(x, y)) continue;
            ++preview_ink;
            matched += near(inked_rendered, x, y);
        }
    }
    // The same comparison the other way round: the first pass finds preview ink missing from the
    // file's picture, this one finds ink the preview lacks.
    int rendered_ink = 0, found = 0;
    for (int y = 0; y < rendered.height; ++y) {
        for (int x = 0; x < rendered.width; ++x) {
            if (!inked_rendered(x, y)) continue;
            ++rendered_ink;
            found += near(inked_preview, x, y);
        }
    }
    // Without this, an empty preview would pass the first ratio as 0 >= 0.
    ASSERT_GT(preview_ink, 1000);
    EXPECT_GE(matched, preview_ink * 98 / 100);
    EXPECT_GE(found, rendered_ink * 98 / 100);
}

// A file finished in one run and continued in the next shows all pictures on one page.
TEST_F(PostScriptTest, ContinuedFileShowsOldAndNewPicturesOnOnePage) {
    select_postscript(0);
    picture(1);
    INTEP(PictureControl::end);
    // The copy lies outside the fixture's folder so that it outlives TearDown and SetUp; the
    // process id keeps test processes running at the same time apart.
    const fs::path kept = fs::temp_directory_path() / ("gtdev-kept-" + std::to_string(::getpid()) + ".ps");
    fs::copy_file(path_, kept, fs::copy_options::overwrite_existing);
    // The next run.
    close_all_units();
    DeviceTest::TearDown();
    DeviceTest::SetUp();
    const std::string first = (folder_ / "user" / "first.ps").string();
    fs::copy_file(kept, first);
    fs::remove(kept);
    device_table.shading_tens = 1;
    select_device(6, 1, 3);
    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = " " + first;
    INTEP(PictureControl::continue_file);
    ASSERT_EQ(control_block.status, 0);
    ASSERT_EQ(unit_path(control_block.plot_file_unit), first);
    // The mark count starts afresh in this run, so 1 means that picture 1 was recognised from the
    // file's content.
    EXPECT_EQ(plot_file.mark_count, 1);
    picture(2);
    INTEP(PictureControl::end);
    const std::vector<std::string> lines = read_lines(first);
    // The old trailer has to be removed before picture 2 is added; a second showpage would put the
    // pictures on separate pages.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " grestore showpage"), 1);
    EXPECT_EQ(lines.back(), " quit");
    if (!have_ghostscript()) return;
    std::string output;
    ASSERT_FALSE(ghostscript_png(first, output, 30, false).empty()) << output;
    EXPECT_FALSE(fs::exists(folder_ / "page2.png"));
}

// A continuation that cannot be written (the disk is full before the old pictures are
// copied into the new content beside the name) leaves the file as it was, with nothing left
// beside it.
TEST_F(PostScriptTest, ContinuationThatCannotBeWrittenLeavesTheFileAsItWas) {
    select_postscript(0);
    picture(1);
    fs::path file;
    const std::string first_run = next_run("first.ps", file);
    device_table.shading_tens = 1;
    select_device(6, 1, 3);
    {
        // Half the old size is too little even for the old pictures, so the copy cannot be
        // completed. The limit ends with this block, before the checks read the folder.
        const testing_support::FileSizeLimit limit(first_run.size() / 2);
        continue_file(file);
        picture(2);
        INTEP(PictureControl::end);
    }
    // Compared inside EXPECT_TRUE so that a failure does not print both files in full.
    EXPECT_TRUE(read_bytes(file) == first_run);
    // A name starting with a dot would be new content left behind beside the file.
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

TEST_F(PostScriptTest, GarbageOrTruncatedFilesAreNotContinued) {
    select_postscript(0);
    picture(1);
    picture(2);
    INTEP(PictureControl::end);
    const std::string whole = read_bytes(path_);
    std::mt19937 random(11);
    std::string garbage(3000, '\0');
    for (char& c : garbage) c = static_cast<char>(random() & 255);
    // The third case ends 24 characters into the first drawing line: the mark line has 15
    // characters and a line end, and 40 - 16 = 24. The fourth is an EPS header while the plain
    // form is selected.
    const std::string cases[] = {
        garbage,
        whole.substr(0, 200),                           // inside the prolog
        whole.substr(0, whole.find("00 00 P") + 40),    // inside a drawing line
        "%!PS-Adobe-3.0 EPSF-3.0\n",                     // another form
        "",
    };
    int n = 0;
    for (const std::string& content : cases) {
        const std::string name = (folder_ / "user" / ("bad" + std::to_string(++n) + ".ps")).string();
        std::ofstream(name, std::ios::binary) << content;
        take_shown_text();
        stand_in_parameters.quoted_text_flag = 1;
        file_name_block.requested_file_name = " " + name;
        INTEP(PictureControl::continue_file);
        EXPECT_NE(control_block.status, 0) << n;
        EXPECT_NE(take_shown_text().find("Inappropriate file"), std::string::npos) << n;
        // No plot file is attached after the refusal, so the picture and the end below have
        // nothing to write to.
        EXPECT_EQ(parameters.open_plot_file_device, 0) << n;
        // Drawing goes on on the screen; the file stays as it was.
        picture(3);
        INTEP(PictureControl::end);
        EXPECT_EQ(read_bytes(name), content) << n;
    }
}

TEST_F(PostScriptTest, PlotFileCommandBeginsOrContinuesOnFileDevicesOnly) {
    take_shown_text();
    plot_file_command(0);  // the screen has no plot file
    EXPECT_NE(take_shown_text().find("Inappropriate device"), std::string::npos);
    select_postscript(0);
    picture(1);
    const std::string name = (folder_ / "user" / "next.ps").string();
    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = " " + name;
    plot_file_command(0);
    EXPECT_EQ(unit_path(control_block.plot_file_unit), name);
    EXPECT_EQ(plot_file.mark_count, 0);
    picture(2);
    // The name is given again for this command, although it is that of the file now open.
    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = " " + name;
    plot_file_command(1);  // finishes next.ps and continues it at once
    EXPECT_EQ(plot_file.append_mark, 1);
    EXPECT_EQ(plot_file.mark_count, 1);
    // 2 sends the closed file to the printer port of the device (here a file) and goes on.
    const std::string port = (folder_ / "user" / "port.out").string();
    // Puts a file path in place of the device's port, so what is sent can be read back and
    // compared line by line with the plot file.
    file_name_block.printer_port_texts[4] = port;
    plot_file_command(2);
    const std::vector<std::string> sent = read_lines(port);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().substr(0, 4), "%!PS");
    EXPECT_EQ(sent, read_lines(name));
    EXPECT_EQ(unit_path(control_block.plot_file_unit), name) << "the plot file is open again";
}

TEST_F(PostScriptTest, ContinuedFilesDefinePaletteEntriesByTheirNames) {
    select_postscript(0);
    picture(1);
    INTEP(PictureControl::end);
    // A long continued file holds palette lines out of order and with odd names.
    std::vector<std::string> lines = read_lines(path_);
    const auto mark = std::find(lines.begin(), lines.end(), "00 00 P 0.028 L");
    // Inserted before the first mark, where palette lines are read. BE is 1 * 26 + 4 = 30, ZZ
    // would be 675, far past the palette, Ab has a small letter, and AC (entry 2) has values out
    // of range and one that is no number.
    lines.insert(mark, {"/BE {   1   2   3 C } def", "/ZZ {   9   9   9 C } def", "/JV {   7   7   7 C } def",
                        "/Ab {   5   5   5 C } def", "/AC { 999  -4   x C } def"});
    {
        std::ofstream out(path_);
        for (const std::string& l : lines) out << l << "\n";
    }
    const std::string name = path_;
    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = " " + name;
    INTEP(PictureControl::continue_file);
    ASSERT_EQ(control_block.status, 0);
    // The palette arrays hold entry n at index n + 1.
    EXPECT_EQ(palette.red[30 + 1], 1);
    EXPECT_EQ(palette.green[30 + 1], 2);
    EXPECT_EQ(palette.blue[30 + 1], 3);
    EXPECT_EQ(palette.red[255 + 1], 7);  // JV = 9 * 26 + 21 = 255
    EXPECT_NE(palette.red[2 + 1], 999);
}

TEST_F(PostScriptTest, ErasingRedrawsWhatRemainsOnThePreview) {
    select_postscript(0);
    picture(1);
    picture(2);
    INTEP(PictureControl::flush);
    const float f = device_table.preview.factor;
    // Turns device units into preview pixels by dividing by the factor and cutting off the
    // fraction, then asks whether the pixel differs from the background grey.
    auto shown = [&](float x, float y) {
        return device_pixel(static_cast<int>(x / f), static_cast<int>(y / f)) != RGB(253, 253, 253);
    };
    EXPECT_TRUE(shown(400 + 450, 800));   // bottom edge of picture 1
    EXPECT_TRUE(shown(1500 + 450, 800));  // of picture 2
    plot_file.erase_count = 1;
    INTEP(PictureControl::erase_last);
    // Picture 1 must still be visible after the erasure, so clearing the preview alone would not
    // be enough.
    EXPECT_TRUE(shown(400 + 450, 800));
    EXPECT_FALSE(shown(1500 + 450, 800));
}

TEST_F(PostScriptTest, ReadingBackNonsenseDrawingLinesIsSafe) {
    select_postscript(0);
    picture(1);
    INTEP(PictureControl::end);
    std::string content = read_bytes(path_);
    // Cuts off the trailer so that the random lines follow straight after the real drawing.
    content = content.substr(0, content.find(" \n grestore showpage"));
    std::mt19937 random(3);
    const std::string alphabet = "0123456789-PMWSDHVAZ  /%@:~";
    for (int line = 0; line < 400; ++line) {
        std::string text(1 + random() % 120, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        // A line starting with "00" could pass for a mark line, so the second zero is changed.
        if (text[0] == '0' && text.size() > 1 && text[1] == '0') text[1] = '1';
        content += text + " P\n";
    }
    // The first number has twenty digits and does not fit 64 bits; the others exceed 32 bits or
    // come close to it.
    content += "99999999999999999999 -99999999999999 P 123456789012 999999999 D\n";
    const std::string name = (folder_ / "user" / "nonsense.ps").string();
    std::ofstream(name) << content;
    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = " " + name;
    INTEP(PictureControl::continue_file);
    // Odd drawing lines do not make the file unfit to continue. It lacks a trailer too, but unlike
    // the truncated cases it has a whole prolog and ends with a complete line.
    EXPECT_EQ(control_block.status, 0);
    picture(2);
    INTEP(PictureControl::end);
}

}  // namespace
}  // namespace gittron::test

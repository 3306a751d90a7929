// The forms of the plot files, chosen from typed lines: the shading code of "G D n r s"
// (plain or upright PostScript, the HP-GL+ pens, HP-GL/2 turned or with MT1, the grey
// palettes, the one pen of the grey digit on the plotter), the PostScript shift slots of
// "T O" (the page offsets and the orientation switch), and where a picture of a fixed scale
// stands on the page. Each file is checked in its text and read by Ghostscript or hp2xx.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

std::string sample(const std::string& name) { return read_text_file(source_data_folder() / "samples" / name); }

// A PostScript bounding box as Ghostscript's bbox device finds it.
struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class PlotFileForms : public ::testing::Test {
protected:
    void SetUp() override { GITTRON_NEEDS(gittron_is_built(), "gittron is not built"); }

    // The salt drawn as an outline picture (or in the given mode) into `file` after the
    // given lines.
    RunResult draw(const std::vector<std::string>& before, const std::string& file, const char* mode = "G O") {
        RunOptions options;
        options.files["nacl.dat"] = sample("nacl.dat");
        std::vector<std::string> lines = {"U I \"nacl.dat\""};
        lines.insert(lines.end(), before.begin(), before.end());
        for (const char* line : {mode, "X", "Q"}) lines.emplace_back(line);
        RunResult run = run_gittron(lines, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_TRUE(run.has_file(file)) << run.describe();
        EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
        return run;
    }
    std::string tool(const std::string& name) {
        const std::string path = find_program(name);
        if (path.empty() && std::getenv("CI") != nullptr) ADD_FAILURE() << name << " is missing in CI";
        return path;
    }
    // Ghostscript reads the file without an error; the bounding box of what it paints.
    bool ghostscript_box(const RunResult& run, const std::string& file, Box& box) {
        const std::string gs = tool("gs");
        if (gs.empty()) return false;
        const fs::path log = run.user_folder() / "gs.log";
        const int status = run_program({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", (run.user_folder() / file).string()}, log);
        const std::string text = read_text_file(log);
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(text.find("Error"), std::string::npos) << text;
        const std::size_t at = text.find("%%HiResBoundingBox:");
        if (at == std::string::npos) {
            ADD_FAILURE() << text;
            return false;
        }
        std::istringstream in(text.substr(at + 19));
        in >> box.x1 >> box.y1 >> box.x2 >> box.y2;
        return true;
    }
    // hp2xx reads the file without an error.
    void hp2xx_reads(const RunResult& run, const std::string& file) {
        const std::string hp2xx = tool("hp2xx");
        if (hp2xx.empty()) return;
        const fs::path log = run.user_folder() / "hp2xx.log";
        EXPECT_EQ(run_program({hp2xx, "-m", "png", "-f", (run.user_folder() / "out.png").string(),
                               (run.user_folder() / file).string()},
                              log),
                  0)
            << read_text_file(log);
        EXPECT_EQ(read_text_file(log).find("rror"), std::string::npos) << file << "\n" << read_text_file(log);
    }
};

// Line typed -> what the file holds (and does not hold).
struct FormCase {
    const char* line;
    const char* file;
    std::vector<std::string> holds;
    std::vector<std::string> lacks;
};

TEST_F(PlotFileForms, ShadingCodeOfTheDeviceChoiceShowsInTheFile) {
    const std::vector<FormCase> cases = {
        // PostScript: the tens digit 0 turned EPS, 1 the plain landscape page, 2 upright EPS.
        {"G D 6 1 0 \"f.ps\"", "f.ps", {"%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox:  0  0  544  778", " -90 rotate"}, {}},
        {"G D 6 1 10 \"f.ps\"", "f.ps",
         {"%!PS-Adobe-3.0\n gsave", " -90 rotate -28.5 cm   1.0 cm translate", " grestore showpage\n quit"}, {"EPSF", "%%EOF"}},
        {"G D 6 1 20 \"f.ps\"", "f.ps", {"%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox:  0  0  778  544", "%%EOF"}, {"rotate"}},
        // The plain page moved by the PostScript offsets of the shift slots.
        {"T O 6 1 6: G D 6 1 10 \"f.ps\"", "f.ps", {" -90 rotate -22.5 cm   2.0 cm translate"}, {"EPSF"}},
        // The units digit: the grey palette.
        {"G D 6 1 1 \"f.ps\"", "f.ps", {"/AA  { ", " F } def\n"}, {" C } def"}},
        // HP-GL: the HP-GL+ pen set with its own set-up, with MT1 from the digit 2.
        {"G D 3 1 10 \"f.hgl\"", "f.hgl", {"BP;IN;PS11040, 7721;PW0.36;NP7;TR0;SP1;", "New Device: HPGL+ A4"}, {"VS9."}},
        {"G D 3 1 20 \"f.hgl\"", "f.hgl", {";NP7;MT1;TR0;SP1;"}, {"VS9."}},
        {"G D 3 1 \"f.hgl\"", "f.hgl", {"VS9.;PU;SP1", "New Device: HP-GL A4"}, {"BP;IN"}},
        // HP-GL/2: turned (RO90), MT1, both; and the grey palette (the first ramp and black).
        {"G D 5 1 \"f.hp2\"", "f.hp2", {";NP256;TR0;RO0;SP1;", "PC 30,"}, {"RO90", "MT1"}},
        {"G D 5 1 10 \"f.hp2\"", "f.hp2", {";NP256;TR0;RO90;SP1;"}, {"MT1"}},
        {"G D 5 1 20 \"f.hp2\"", "f.hp2", {";NP256;TR0;RO0;MT1;SP1;"}, {"RO90"}},
        {"G D 5 1 30 \"f.hp2\"", "f.hp2", {";NP256;TR0;RO90;MT1;SP1;"}, {}},
        {"G D 5 1 1 \"f.hp2\"", "f.hp2", {"PC 20,", "PC249,"}, {"PC 22,", "PC 30,"}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.line);
        const RunResult run = draw({c.line}, c.file);
        const std::string text = run.file(c.file) + run.stdout_text;
        for (const std::string& s : c.holds) EXPECT_NE(text.find(s), std::string::npos) << s;
        for (const std::string& s : c.lacks) EXPECT_EQ(text.find(s), std::string::npos) << s;
        Box box;
        if (std::string(c.file) == "f.ps") {
            ghostscript_box(run, c.file, box);
        } else {
            hp2xx_reads(run, c.file);
        }
    }
}

// The file's lines without its creation date (which changes from run to run).
std::string without_date(const std::string& text) {
    std::string kept;
    for (const std::string& line : split_lines(text))
        if (line.rfind("%%CreationDate", 0) != 0) kept += line + "\n";
    return kept;
}

// A new PostScript file of another form: the file open before is finished in its own form
// (plain page or EPS, turned or upright), exactly as when it ends the run, and Ghostscript
// reads both files.
TEST_F(PlotFileForms, NewPostScriptFileOfAnotherFormEndsTheOldOneInItsOwnForm) {
    const struct Form {
        const char* shading;
        const char* end;
    } forms[] = {{"10", " grestore showpage\n quit\n"}, {"0", "%%Trailer\n%%EOF\n"}, {"20", "%%Trailer\n%%EOF\n"}};
    const auto device = [](const Form& f, const char* file) { return std::string("G D 6 1 ") + f.shading + " \"" + file + "\""; };
    for (const Form& first : forms) {
        const RunResult alone = draw({device(first, "a.ps")}, "a.ps");
        for (const Form& second : forms) {
            if (&first == &second) continue;
            SCOPED_TRACE(device(first, "a.ps") + " then " + device(second, "b.ps"));
            const RunResult run = draw({device(first, "a.ps"), "G O", "X", device(second, "b.ps")}, "b.ps");
            const std::string a = run.file("a.ps");
            ASSERT_GE(a.size(), std::string(first.end).size());
            EXPECT_EQ(a.substr(a.size() - std::string(first.end).size()), first.end);
            EXPECT_TRUE(without_date(a) == without_date(alone.file("a.ps"))) << "a.ps is not the file that Q ends";
            Box box;
            for (const char* file : {"a.ps", "b.ps"}) {
                SCOPED_TRACE(file);
                ghostscript_box(run, file, box);
            }
        }
    }
}

// A new plot file begun while an HP-GL, PCL 5 or HP-GL/2 file is open (another code of the
// same device, another device, or the screen and then the end of the run): the old file is
// finished in the form it was begun in, byte for byte the file the end of the run makes.
TEST_F(PlotFileForms, NewPlotFileEndsTheOpenHpglFamilyFileInItsOwnForm) {
    const std::string plotter_end = "\nSP0;\x1b.)\n", page_end = "\nPU;SP0;\x1b%0A\x1b" "E\n";
    const std::string job_end = "\nPU;SP0;\x1b%0A\x1b" "E\x1b%-12345X\n";
    const auto pictured = [](const std::string& line) { return std::vector<std::string>{line, "G O", "X"}; };
    const struct Case {
        std::vector<std::string> old_file;  // lines that leave the old file open
        std::string old_name, end;          // and how it ends
        std::string next;                   // the line that begins the next file
        std::string new_name;               // "" when no file is begun
    } cases[] = {
        {pictured("G D 3 1 \"a.hgl\""), "a.hgl", plotter_end, "G D 3 5 \"b.hgl\"", "b.hgl"},
        {pictured("G D 3 5 \"a.hgl\""), "a.hgl", page_end, "G D 3 1 \"b.hgl\"", "b.hgl"},
        {pictured("G D 3 1 \"a.hgl\""), "a.hgl", plotter_end, "G D 4 11 \"b.pcl\"", "b.pcl"},
        {pictured("G D 3 5 \"a.hgl\""), "a.hgl", page_end, "G D 6 \"b.ps\"", "b.ps"},
        {pictured("G D 3 1 \"a.hgl\""), "a.hgl", plotter_end, "G D 7 5 \"b.wmf\"", "b.wmf"},
        {pictured("G D 3 5 \"a.hgl\""), "a.hgl", page_end, "G D 1", ""},
        {pictured("G D 5 1 10 \"a.hp2\""), "a.hp2", job_end, "G D 5 1 0 \"b.hp2\"", "b.hp2"},
        {pictured("G D 5 1 0 \"a.hp2\""), "a.hp2", page_end, "G D 5 1 10 \"b.hp2\"", "b.hp2"},
        {pictured("G D 5 1 10 \"a.hp2\""), "a.hp2", job_end, "G D 4 \"b.pcl\"", "b.pcl"},
        {pictured("G D 5 1 10 \"a.hp2\""), "a.hp2", job_end, "G D 6 \"b.ps\"", "b.ps"},
        // A continued file still waiting for its next picture drops its pending line.
        {{"G D 5 \"a.hp2\"", "G O", "X", "U P 1 \"a.hp2\""}, "a.hp2", page_end, "U P 0 \"b.hp2\"", "b.hp2"},
    };
    const auto run = [](std::vector<std::string> lines) {
        RunOptions options;
        options.files["nacl.dat"] = sample("nacl.dat");
        lines.insert(lines.begin(), "U I \"nacl.dat\"");
        lines.emplace_back("Q");
        RunResult result = run_gittron(lines, options);
        EXPECT_EQ(result.exit_code, 0) << result.describe();
        return result;
    };
    const auto ends_with = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old_file.front() + " then " + c.next);
        const RunResult alone = run(c.old_file);
        std::vector<std::string> lines = c.old_file;
        for (const std::string& line : {c.next, std::string("G O"), std::string("X")}) lines.push_back(line);
        const RunResult both = run(lines);
        const std::string old_file = both.file(c.old_name);
        EXPECT_TRUE(ends_with(old_file, c.end));
        EXPECT_TRUE(old_file == alone.file(c.old_name)) << c.old_name << " is not the file that Q ends";
        hp2xx_reads(both, c.old_name);
        if (c.new_name.empty()) continue;
        ASSERT_TRUE(both.has_file(c.new_name));
        const std::string kind = c.new_name.substr(2);
        Box box;
        if (kind == "pcl") {
            EXPECT_TRUE(ends_with(both.file(c.new_name), "\n\x1b" "E\n"));
        } else if (kind == "ps") {
            ghostscript_box(both, c.new_name, box);
        } else if (kind != "wmf") {
            hp2xx_reads(both, c.new_name);
        }
    }
}

// The pens an HP-GL file selects (SP n).
std::set<int> pens_selected(const std::string& text) {
    std::set<int> pens;
    for (std::size_t at = text.find("SP"); at != std::string::npos; at = text.find("SP", at + 2)) {
        std::size_t end = at + 2;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end > at + 2) pens.insert(std::stoi(text.substr(at + 2, end - at - 2)));
    }
    return pens;
}

// On the pen plotter the units digit of the shading code (the grey palette) draws every
// shaded object with pen 1; without it the salt's two kinds of atoms take pens of their own.
TEST_F(PlotFileForms, GreyDigitDrawsEveryObjectWithPenOne) {
    const struct {
        const char* line;
        std::set<int> pens;
    } cases[] = {
        {"G D 3 1 1 \"f.hgl\"", {0, 1}},
        {"G D 3 1 0 \"f.hgl\"", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const RunResult run = draw({c.line}, "f.hgl", "G S");
        EXPECT_EQ(pens_selected(run.file("f.hgl")), c.pens);
        hp2xx_reads(run, "f.hgl");
    }
}

// A refused device choice leaves the shading code of the device selected before.
TEST_F(PlotFileForms, RefusedDeviceChoiceKeepsTheShadingCode) {
    const RunResult run = draw({"G D 5 1 \"f.hp2\"", "G D 9 1 1"}, "f.hp2");
    EXPECT_NE(run.stdout_text.find("Device  9 not installed"), std::string::npos) << run.stdout_text;
    EXPECT_NE(run.file("f.hp2").find("PC 30,"), std::string::npos);
}

// T O x y 6 moves the PostScript page by x, y cm (up the turned page for a negative x);
// T O ! 6 turns EPS upright, T O ! 6 1 turns it back.
TEST_F(PlotFileForms, ShiftSlotsMoveAndTurnThePostScriptPage) {
    const RunResult plain = draw({"G D 6 \"p.ps\""}, "p.ps");
    const RunResult moved = draw({"T O -2 1 6", "G D 6 \"p.ps\""}, "p.ps");
    EXPECT_NE(moved.file("p.ps").find(" -90 rotate -29.460 cm   1.000 cm translate"), std::string::npos) << moved.file("p.ps").substr(0, 400);
    Box a, b;
    if (ghostscript_box(plain, "p.ps", a) && ghostscript_box(moved, "p.ps", b)) {
        // Turned by -90 degrees: x0 moves the picture down the page, y0 to the right.
        const double cm = 72.0 / 2.54;
        EXPECT_NEAR(b.x1 - a.x1, 1.0 * cm, 1.0);
        EXPECT_NEAR(b.x2 - a.x2, 1.0 * cm, 1.0);
        EXPECT_NEAR(b.y1 - a.y1, 2.0 * cm, 1.0);
        EXPECT_NEAR(b.y2 - a.y2, 2.0 * cm, 1.0);
    }

    const RunResult upright = draw({"T O ! 6", "G D 6 \"e.eps\""}, "e.eps");
    const std::string eps = upright.file("e.eps");
    EXPECT_NE(eps.find("%%BoundingBox:  0  0  778  544"), std::string::npos) << eps.substr(0, 300);
    EXPECT_EQ(eps.find("rotate"), std::string::npos);
    Box box;
    if (ghostscript_box(upright, "e.eps", box)) {
        // Upright: the picture is wider than high, within the box the file declares.
        EXPECT_GT(box.x2 - box.x1, box.y2 - box.y1);
        EXPECT_LE(box.x2, 778.5);
        EXPECT_LE(box.y2, 544.5);
    }
    const RunResult turned = draw({"T O ! 6", "T O ! 6 1", "G D 6 \"e.eps\""}, "e.eps");
    EXPECT_NE(turned.file("e.eps").find("%%BoundingBox:  0  0  544  778"), std::string::npos);
    EXPECT_NE(turned.file("e.eps").find(" -90 rotate"), std::string::npos);
}

// A picture of a fixed scale stands where the device choice says: its origin is the centre of
// the page, as "S O 1000" puts it, the parameter listing gives it, and nothing of the model is
// cut off at the page's edges.
TEST_F(PlotFileForms, FixedScalePictureStandsAtTheCentreTheDeviceReports) {
    const auto quartz = [&](const std::vector<std::string>& before_picture) {
        RunOptions options;
        options.files["q.cif"] = sample("SiO2-Quartz-alpha.cif");
        std::vector<std::string> lines = {"U X 6 \"q.cif\"", "G D 6 \"f.ps\"", "M M 1"};
        lines.insert(lines.end(), before_picture.begin(), before_picture.end());
        for (const char* line : {"X", "L P", "Q"}) lines.emplace_back(line);
        RunResult run = run_gittron(lines, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        return run;
    };
    const RunResult reported = quartz({});
    const RunResult centred = quartz({"S O 1000"});
    EXPECT_NE(reported.stdout_text.find("Origo positioned at 13.73  9.60 (for fixed scale factor only)"), std::string::npos)
        << reported.stdout_text;
    for (const RunResult* run : {&reported, &centred}) {
        EXPECT_NE(run->stdout_text.find("Origin:      13.73     9.60"), std::string::npos) << run->stdout_text;
    }
    Box a, b;
    if (ghostscript_box(reported, "f.ps", a) && ghostscript_box(centred, "f.ps", b)) {
        EXPECT_NEAR(a.x1, b.x1, 0.5);
        EXPECT_NEAR(a.y1, b.y1, 0.5);
        EXPECT_NEAR(a.x2, b.x2, 0.5);
        EXPECT_NEAR(a.y2, b.y2, 0.5);
        // The turned A4 page is 544 x 778 points; the model lies well inside it.
        EXPECT_GT(a.x1, 100.0);
        EXPECT_GT(a.y1, 100.0);
        EXPECT_LT(a.x2, 444.0);
        EXPECT_LT(a.y2, 678.0);
    }
}

// Slots exist for the device numbers 1 to 9 only.
TEST_F(PlotFileForms, ShiftSlotOutsideTheDevicesIsRefused) {
    RunOptions options;
    const RunResult run = run_gittron({"T O 1 2 10", "T O 1 2 -1", "T O 1 2 9", "Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    std::size_t refused = 0;
    for (std::size_t at = run.stdout_text.find("Shift slot not from 1 to 9"); at != std::string::npos;
         at = run.stdout_text.find("Shift slot not from 1 to 9", at + 1)) {
        ++refused;
    }
    EXPECT_EQ(refused, 2u) << run.stdout_text;
}

}  // namespace
}  // namespace gittron::e2e

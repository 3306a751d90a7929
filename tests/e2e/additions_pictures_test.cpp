// 2-D additions through the built program into PostScript: a frame with ticks, a title
// with a subscript and a Greek letter, an arrow, dashed lines and a filled quadrilateral
// over a model. Ghostscript renders the page, which must match the reviewed picture
// tests/golden/additions_page.png (rewrite it for review with
//   GITTRON_UPDATE_GOLDEN=1 <build>/tests/test_e2e --gtest_filter='AdditionPictures.*');
// two runs write the same file byte for byte but for its creation date. An Echo file with
// cursor lines replays the cursor forms to the same PostScript in every fresh run, with the
// lines of the same points typed as arguments. Texts: scripts rise and drop further while the
// control panel is shown, and only a text on the next line moves the text position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "stick_pictures_support.hpp"
#include "support/postscript_drawing.hpp"
#include "support/postscript_page.hpp"

namespace gittron::e2e {
namespace {

const std::vector<std::string> kPage = {
    "U I \"nacl.dat\"",
    "G D 6 \"pic.ps\"",
    "MGN Modl 0.7",
    "S O 14 10",
    "X",
    "X A 1 1 -1",                         // frame 1 cm beyond the model, ticks every cm
    "U T \"H_2_O and &a\"",
    "B T 1 1",
    "W T 20 3",
    "X F 2 2",                            // a filled quadrilateral
    "X G 6 3",
    "X G 6 6",
    "X R 2 6",
    "S D 60 30",                          // dashed from here on
    "X F 21 6",
    "X G 25 6",
    "X G 25 16",
    "S D 0 0",
    "B L 3 4",                            // three parallel lines, a wider head
    "X F 2 16",                           // an arrow
    "X E 5 12",
    "Q",
};

class AdditionPictures : public PictureRunTest {
protected:
    RunResult run_page() {
        RunOptions options;
        options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples" / "nacl.dat");
        return run_gittron(kPage, options);
    }
};

TEST_F(AdditionPictures, FrameTitleArrowDashesAndFilledQuadrilateral) {
    const RunResult first = run_page();
    check_picture(first, "pic.ps", "additions_page", 60);
    for (const char* line : {"X A 1 1 -1", "W T 20 3", "X R 2 6", "X E 5 12"}) {
        EXPECT_EQ(answer_to(first.stdout_text, line), "") << line;
    }
    ASSERT_TRUE(first.has_file("pic.ps"));
    const RunResult second = run_page();
    ASSERT_TRUE(second.has_file("pic.ps"));
    EXPECT_EQ(without_date(first.file("pic.ps")), without_date(second.file("pic.ps")));
}

// The lines a PostScript file draws, each from its lower end, in order.
std::vector<std::vector<long>> drawn_lines(const std::string& ps) {
    std::vector<std::vector<long>> out;
    for (const DrawnLine& l : postscript_lines(ps)) {
        std::vector<long> v = {l.x1, l.y1, l.x2, l.y2};
        if (std::make_pair(l.x2, l.y2) < std::make_pair(l.x1, l.y1)) v = {l.x2, l.y2, l.x1, l.y1};
        out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Replaces the cursor line that follows `command` in an Echo file with `points`.
std::string with_cursor_lines(std::string echo, const std::string& command, const std::string& points) {
    const std::size_t at = echo.find("\n" + command + "\n");
    if (at == std::string::npos) return echo;
    const std::size_t line = at + command.size() + 2;
    const std::size_t end = echo.find('\n', line);
    return echo.replace(line, end - line + 1, points);
}

TEST_F(AdditionPictures, RecordedCursorListsReplayToTheSamePicture) {
    // A recording without a display: its cursors end at once, each with one cursor line.
    const RunResult recorded = run_gittron({"U E", "rec.gtm", "G D 6 \"pic.ps\"", "X G", "X E", "U E 1", "Q"});
    ASSERT_TRUE(recorded.has_file("rec.gtm")) << recorded.describe();
    // The points a user gave there (device units of the PostScript device, 200 per cm):
    // a line of three points ended by the right button (13), an arrow of two.
    std::string echo = recorded.file("rec.gtm");
    echo = with_cursor_lines(echo, "X G", "#   600   400 12\n#  2000   400 12\n#  2000  1600 13\n");
    echo = with_cursor_lines(echo, "X E", "#  3000  3000 12\n#  2400  2200 13\n");
    ASSERT_NE(echo.find("#  2400  2200 13"), std::string::npos) << echo;
    RunOptions options;
    options.files["rec.gtm"] = echo;
    const RunResult replayed = run_gittron({"U C", "rec.gtm", "Q"}, options);
    const RunResult again = run_gittron({"U C", "rec.gtm", "Q"}, options);
    const RunResult typed = run_gittron({"U C \"$reset 1\"", "G D 6 \"pic.ps\"", "X F 3 2", "X G 10 2", "X G 10 8",
                                         "X F 15 15", "X E 12 11", "Q"});
    for (const RunResult* r : {&replayed, &again, &typed}) ASSERT_TRUE(r->has_file("pic.ps")) << r->describe();
    const std::string picture = without_date(replayed.file("pic.ps"));
    EXPECT_EQ(picture, without_date(again.file("pic.ps")));
    // The same lines as typed with arguments (each typed point also sets a picture mark).
    const std::vector<std::vector<long>> lines = drawn_lines(picture);
    EXPECT_EQ(lines, drawn_lines(typed.file("pic.ps")));
    EXPECT_GT(lines.size(), drawn_lines(recorded.file("pic.ps")).size() + 3);
}

// "T T" without arguments places the text line with the cursor: each left click moves it
// (the copy before is taken back out of the plot file), the right button leaves it and
// starts another copy, the end of the cursor leaves the last one.
TEST_F(AdditionPictures, TextPlacedWithTheCursorReplaysToTheSamePicture) {
    RunOptions options;
    // The frame begins the picture that the text is added to.
    const std::vector<std::string> start = {"G D 6 \"pic.ps\"", "X A 1 1 -1", "U T \"H_2_O &a\""};
    std::vector<std::string> recording = {"U E", "rec.gtm"};
    recording.insert(recording.end(), start.begin(), start.end());
    for (const char* line : {"T T", "U E 1", "Q"}) recording.push_back(line);
    const RunResult recorded = run_gittron(recording, options);
    ASSERT_TRUE(recorded.has_file("rec.gtm")) << recorded.describe();
    std::string echo = recorded.file("rec.gtm");
    // Moved from (3, 2) cm to (10, 2), left there with the right button; a second copy at
    // (15, 12), where the cursor ends.
    echo = with_cursor_lines(echo, "T T", "#   600   400 12\n#  2000   400 13\n#  3000  2400 12\n#  3000  2400  1\n");
    ASSERT_NE(echo.find("#  2000   400 13"), std::string::npos) << echo;
    options.files["rec.gtm"] = echo;
    const RunResult replayed = run_gittron({"U C", "rec.gtm", "Q"}, options);
    const RunResult again = run_gittron({"U C", "rec.gtm", "Q"}, options);
    std::vector<std::string> typed_lines = {"U C \"$reset 1\""};
    typed_lines.insert(typed_lines.end(), start.begin(), start.end());
    for (const char* line : {"W T 10 2", "W T 15 12", "Q"}) typed_lines.push_back(line);
    const RunResult typed = run_gittron(typed_lines, options);
    for (const RunResult* r : {&replayed, &again, &typed}) ASSERT_TRUE(r->has_file("pic.ps")) << r->describe();
    const std::string picture = without_date(replayed.file("pic.ps"));
    EXPECT_EQ(picture, without_date(again.file("pic.ps")));
    // The two copies where they were left, as if typed there; nothing of the first place.
    // (A replay fits the frame to the recorded window: only the texts' area is compared.)
    const auto texts = [](const std::string& ps) {
        std::vector<std::vector<long>> out;
        for (const auto& l : drawn_lines(ps)) {
            if (std::min(l[0], l[2]) >= 400 && std::max(l[0], l[2]) <= 5000 && std::min(l[1], l[3]) >= 300 &&
                std::max(l[1], l[3]) <= 3000) {
                out.push_back(l);
            }
        }
        return out;
    };
    const std::vector<std::vector<long>> lines = texts(picture);
    EXPECT_EQ(lines, texts(typed.file("pic.ps")));
    EXPECT_GT(lines.size(), 20u);
    EXPECT_TRUE(texts(recorded.file("pic.ps")).empty());
}

// With the control panel on, "X G ! 1 Ca" fills the convex outline of the calcium atoms of
// gypsum: the filled area (drawn after the last picture mark of the plot file) lies over the
// model that the picture drew, and is of the model's size, not a point at the page corner.
TEST(AtomGroupOutline, TheOutlineOfSelectedAtomsLiesOverThePicture) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    RunOptions options;
    options.files["g.cif"] =
        read_text_file(source_data_folder().parent_path() / "tests/structure/fixtures/foreign/cif/CaSO4-2H2O-Gypsum.cif");
    const RunResult run = run_gittron({"Z M 0", "U X 6 \"g.cif\"", "G D 6 \"g.ps\"", "X", "X G ! 1 Ca", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string ps = run.file("g.ps");
    const std::size_t mark = ps.rfind("\n00 ");
    ASSERT_NE(mark, std::string::npos);
    struct Box {
        long x0 = 1L << 30, y0 = 1L << 30, x1 = -(1L << 30), y1 = -(1L << 30);
        void add(long x, long y) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    };
    Box model, outline;
    for (const DrawnLine& l : postscript_lines(ps.substr(0, mark))) model.add(l.x1, l.y1), model.add(l.x2, l.y2);
    const std::vector<DrawnLine> fill = postscript_lines(ps.substr(mark + 1));
    ASSERT_GT(fill.size(), 20u);
    for (const DrawnLine& l : fill) outline.add(l.x1, l.y1), outline.add(l.x2, l.y2);
    EXPECT_GE(outline.x0, model.x0);
    EXPECT_GE(outline.y0, model.y0);
    EXPECT_LE(outline.x1, model.x1);
    EXPECT_LE(outline.y1, model.y1);
    EXPECT_GT(outline.x1 - outline.x0, (model.x1 - model.x0) / 4);
    EXPECT_GT(outline.y1 - outline.y0, (model.y1 - model.y0) / 4);
}

// A subscript drops and a superscript rises 28 units of its glyph size, times 0.7 while the
// control panel is off. A superscript 2 and a subscript 2 at text size 3 (glyph unit
// 3 x 0.6 / 56 cm) so reach 2 x 28 x 0.3 units = 0.54 cm further across the base line with the
// panel shown than without it; along the base line the text is as long.
class TextPictures : public PostScriptPageTest {};

TEST_F(TextPictures, ScriptsRiseAndDropFurtherWhileThePanelIsShown) {
    constexpr int kDpi = 100;
    auto box = [&](const char* panel) {
        const PostScriptPage page = draw({panel, "G D 6 \"t.ps\"", "M T 3 3", "W T 3 5 \"|2|_2_\""}, {}, "t.ps", kDpi);
        return ink_box(page.image);
    };
    const InkBox off = box("Z M 1"), on = box("Z M 0");
    ASSERT_TRUE(off.found && on.found);
    const int dw = std::abs(on.width() - off.width()), dh = std::abs(on.height() - off.height());
    EXPECT_LE(std::min(dw, dh), 1) << "along the base line";
    EXPECT_NEAR(std::max(dw, dh), 2.0 * 28.0 * 0.3 * 3.0 * 0.6 / 56.0 / 2.54 * kDpi, 2.0) << "across the base line";
}

// A text at given points leaves the text position where "T T" put it: a text on the next
// line after it goes there, not under it. The lines of a Writing text file drawn from given
// points follow each other as texts typed on the next line from there do.
TEST_F(TextPictures, OnlyATextOnTheNextLineMovesTheTextPosition) {
    const std::map<std::string, std::string> files = {{"w.txt", "abc\ndef\n"}};
    auto page = [&](const std::vector<std::string>& texts) {
        std::vector<std::string> lines = {"G D 6 \"t.ps\"", "M T 2 2"};
        lines.insert(lines.end(), texts.begin(), texts.end());
        return draw(lines, files, "t.ps").image;
    };
    struct Case {
        const char* name;
        std::vector<std::string> one, other;
    };
    const Case cases[] = {
        {"next line after a text at given points",
         {"T T 10 12", "W T 3 5 \"abc\"", "W T -3 \"def\""},
         {"W T 3 5 \"abc\"", "W T 10 12 \"def\""}},
        {"Writing text file from given points",
         {"U W 3 5 \"w.txt\""},
         {"T T 3 5", "W T -3 \"abc\"", "W T -3 \"def\""}},
    };
    for (const Case& c : cases) {
        const test::RgbImage one = page(c.one), other = page(c.other);
        ASSERT_GT(inked_pixels(one), 50u) << c.name;
        EXPECT_TRUE(one.pixels == other.pixels)
            << c.name << ": " << differently_inked_pixels(one, other) << " pixels differ in ink";
    }
}

}  // namespace
}  // namespace gittron::e2e

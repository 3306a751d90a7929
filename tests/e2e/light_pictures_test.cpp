// The light angles through the command language, on rock salt drawn to PostScript and
// rendered by Ghostscript. S L sets angles 1 to 3, the first two turning the light; S A sets
// angles 4 and 5, which turn the second direction: the axis of grid balls. The highlight of
// shaded balls lies along the line of sight, whatever angles 3 to 5 say. The quarter turns
// of label word 2 turn the second direction about the line of sight as angle 5 does.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/postscript_page.hpp"

namespace gittron::e2e {
namespace {

class LightPictures : public PostScriptPageTest {};

TEST_F(LightPictures, TheSecondLightAnglesTurnTheGridAxisAndLeaveTheHighlightAlone) {
    const std::map<std::string, std::string> files = {
        {"nacl.dat", read_text_file(source_data_folder() / "samples" / "nacl.dat")}};
    auto page = [&](const std::vector<std::string>& settings) {
        std::vector<std::string> lines = {"U I \"nacl.dat\"", "G D 6 \"p.ps\""};
        lines.insert(lines.end(), settings.begin(), settings.end());
        lines.push_back("X");
        return draw(lines, files, "p.ps").image;
    };
    struct Case {
        const char* name;
        std::vector<std::string> one, other;
        bool same;
    };
    const Case cases[] = {
        {"grid axis tilted by angle 4", {"G G 2", "S A 0 0"}, {"G G 2", "S A 70 0"}, false},
        {"a quarter turn adds to angle 5", {"G G 2", "S A 70 0", "S Q 10"}, {"G G 2", "S A 70 90"}, true},
        {"angle 3 moves no highlight", {"G S", "S L 0 0 0"}, {"G S", "S L 0 0 60"}, true},
        {"angle 4 moves no highlight", {"G S", "S A 0 0"}, {"G S", "S A 70 0"}, true},
    };
    for (const Case& c : cases) {
        const test::RgbImage one = page(c.one), other = page(c.other);
        ASSERT_FALSE(one.pixels.empty() || other.pixels.empty()) << c.name;
        ASSERT_GT(inked_pixels(one), 1000u) << c.name;
        const std::size_t differing = differently_inked_pixels(one, other);
        if (c.same) EXPECT_TRUE(one.pixels == other.pixels) << c.name << ": " << differing << " pixels differ in ink";
        else EXPECT_GT(differing, 100u) << c.name;
    }
}

}  // namespace
}  // namespace gittron::e2e

// The parameter listing: values at their columns of the full and the short form, the words
// of the choices, the pause in place of line 22, and the template file against its source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/parameter_changer.hpp"
#include "analysis/parameter_listing.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/scale_words.hpp"
#include "platform/headless.hpp"
#include "tests/analysis/parameter_fixture.hpp"
#include "tests/support/headless_session.hpp"
#include "tests/support/run_tool.hpp"

namespace gittron {
namespace {

class ParameterListingTest : public testing_support::ParameterFixture {
protected:
    void SetUp() override {
        ParameterFixture::SetUp();
        testing_support::use_source_system_folder();
        atom("C", 0, 0, 0);
        atom("O", 1.2f, 0, 0);
        scale_factor() = 2.0f;  // a fixed scale
    }
    // The form as shown, each line with the blank of column 1 put back (the text echo
    // drops it), so that template column k is index k of the string.
    std::vector<std::string> form(int32_t code, const std::vector<std::string>& answers = {""}) {
        for (const auto& a : answers) headless::type_line(a);
        take_shown_text();
        LISTP(code);
        std::vector<std::string> lines;
        for (const std::string& l : shown_lines()) lines.push_back(" " + l);
        return lines;
    }
    // Line n of the form (1-based, after the leading empty line; full form lines after the
    // pause come after its prompt line and two empty lines).
    static std::string line(const std::vector<std::string>& form, int n) {
        const std::size_t at = static_cast<std::size_t>(n) + (n > 22 ? 3 : 0);
        return at < form.size() ? form[at] + std::string(80, ' ') : std::string(80, ' ');
    }
    static std::string at(const std::string& shown, int column, int width) {
        return shown.substr(static_cast<std::size_t>(column), static_cast<std::size_t>(width));
    }
};

TEST_F(ParameterListingTest, FullFormMarksTheChoicesInTheirColumns) {
    parameters.model_code = 0;
    parameters.shading_switch = 0;
    parameters.shading_code = 17;
    parameters.hatch_style = 2;
    parameters.stereo_code = -11;
    parameters.stereo_angle = 0.05f;
    auto f = form(0);
    ASSERT_GT(f.size(), 40u) << testing::PrintToString(f);
    EXPECT_NE(line(f, 1).find("Device"), std::string::npos) << "the template reads back as text";
    EXPECT_EQ(at(line(f, 2), 51, 2), "**");
    EXPECT_EQ(at(line(f, 2), 56, 2), "**");
    EXPECT_EQ(at(line(f, 2), 71, 3), " 17");
    for (int n : {3, 4}) {
        EXPECT_EQ(at(line(f, n), 51, 2), "  ") << n;
        EXPECT_EQ(at(line(f, n), 56, 2), "  ") << n;
    }
    EXPECT_EQ(at(line(f, 10), 24, 6), "3*long");
    EXPECT_EQ(at(line(f, 13), 54, 1), "2");
    EXPECT_EQ(at(line(f, 13), 65, 4), " 2.9");
    EXPECT_EQ(at(line(f, 13), 71, 4), "Righ");
    EXPECT_EQ(at(line(f, 28), 71, 5), "39999");
    // Line 22 is never shown: the pause stands in its place, and two empty lines follow it.
    EXPECT_EQ(f[22], " ");
    EXPECT_EQ(f[23].rfind(" continue ? ", 0), 0u) << f[23];
    EXPECT_EQ(f[24], " ");
    EXPECT_EQ(f[25], " ");
    EXPECT_NE(f[26].find("Scale:"), std::string::npos) << f[26];

    parameters.hatch_style = 4;
    scale_factor() = 0.0f;  // fitted to the model
    parameters.clear_switch = 1;
    device_table.output_class = 1;
    f = form(0);
    EXPECT_EQ(at(line(f, 10), 24, 6), "1*long");
    EXPECT_EQ(at(line(f, 13), 71, 4), "Both");
    EXPECT_EQ(at(line(f, 17), 71, 4), "  no") << "a plot file fills no background";
}

TEST_F(ParameterListingTest, WordsOfDotPatternsAndLabelLayouts) {
    struct Case {
        int32_t pattern, placement;
        const char* pattern_word;
        const char* layout_word;
    };
    const Case cases[] = {
        {0, 0, "random", "both"},   {2, 100, "regA 1", "horz"}, {6, 2200, "regB 2", "[] V"},
        {8, 300, "regD 2", "lay3"}, {9, 5100, "regE 2", "b5 H"}, {7, 3400, "regC 2", "{} 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern_word);
        parameters.dot_pattern = c.pattern;
        parameters.label_placement_word = c.placement;
        const auto f = form(0);
        EXPECT_EQ(at(line(f, 10), 35, 6), c.pattern_word);
        EXPECT_EQ(at(line(f, 21), 29, 4), c.layout_word);
        EXPECT_EQ(parameters.label_placement_word, c.placement) << "the placement word is put back";
    }
}

TEST_F(ParameterListingTest, AnswerNoAtThePauseEndsTheFullForm) {
    const auto f = form(0, {"n"});
    EXPECT_EQ(f.back(), " continue ? >>> n");
    EXPECT_EQ(f.size(), 24u);
}

TEST_F(ParameterListingTest, ShortFormShowsSectionsAndGrids) {
    struct Case {
        int32_t shading_switch;
        const char* word;
        const char* value;  // columns 57-63
    };
    parameters.section_offset = -12.5f;
    parameters.shading_code = 5;
    const Case cases[] = {{-120, "INTR", "  -12.5"}, {-1, "GRID", "  5    "}, {-12, "LINE", "  5    "},
                          {-3, "MERI", "  5    "}, {2, "SHAD", "  5    "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        parameters.shading_switch = c.shading_switch;
        const auto f = form(1);
        ASSERT_EQ(f.size(), 23u) << testing::PrintToString(f);
        EXPECT_EQ(at(line(f, 1), 53, 4), c.word);
        EXPECT_EQ(at(line(f, 1), 57, 7), c.value);
    }
}

TEST(ParameterFormTemplate, ScrambledFileMatchesItsSource) {
    const std::filesystem::path tool = std::filesystem::path(GITTRON_SOURCE_DATA) / ".." / "tools" / "make_parameter_form.py";
    if (!std::filesystem::exists("/usr/bin/python3")) {
        if (std::getenv("CI") != nullptr) FAIL() << "python3 is missing in CI";
        GTEST_SKIP() << "python3 not installed";
    }
    EXPECT_EQ(test::run_tool({"/usr/bin/python3", tool.string(), "--check"}), 0)
        << "data/gtn99.gwy is not what tools/make_parameter_form.py makes";
}

}  // namespace
}  // namespace gittron

// Tables of the rotation mode that stand on their own: the frame-file names and the action
// codes of the rotation panel's fields.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include <utility>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "panel/frame_files.hpp"
#include "panel/panel_help.hpp"
#include "panel/panel_menu.hpp"
#include "panel/rotation_actions.hpp"
#include "panel/rotation_clicks.hpp"
#include "panel/rotation_words.hpp"

namespace gittron {
namespace {

class RotationTables : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    void TearDown() override { reset_all_blocks(); }
};

std::string name_of(int32_t n) {
    frame_name(n);
    const FixedText<kFileNameWidth>& t = file_name_block.requested_file_name;
    return std::string(t.slice(1, t.length()));
}

TEST_F(RotationTables, FrameNamesFromTheSaveImgName) {
    struct Case {
        const char* stored;  // "" : no SaveImg name chosen
        int32_t system_code;
        const char* first;
        const char* seventh;
    };
    const Case cases[] = {
        {"", 5, "g99__001", "g99__007"},
        {"C:\\pics\\mol.pcx", 5, "mol_001", "mol_007"},
        {"/home/u/frames/spin.tif", 10, "spin_001", "spin_007"},
        {"molecule.pcx", 3, "mole_001", "mole_007"},
        {"d:pic.pcx", 5, "pic_001", "pic_007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        reset_all_blocks();
        control_block.system_code = c.system_code;
        if (*c.stored != '\0') {
            control_block.category_name_flags[kSaveImg] = 1;
            file_name_block.full_names[kSaveImg] = c.stored;
        }
        ANIFIL(0);
        EXPECT_EQ(rotation_words.frame_counter, 0);
        EXPECT_EQ(name_of(1), c.first);
        EXPECT_EQ(name_of(7), c.seventh);
        EXPECT_EQ(name_of(999).substr(name_of(999).size() - 4), "_999");
    }
}

// The field map of the rotation panel: direction and switch fields in half columns 1-5,
// the four groups' buttons and sliders, and the leave fields.
TEST_F(RotationTables, PanelFieldCodes) {
    const int32_t direction[4][5] = {
        {20, 8, 5, 6, 18}, {21, 3, 10, 2, 19}, {22, 7, 4, 9, 155}, {15, 11, 14, 16, 17}};
    for (int32_t r = 1; r <= 4; ++r) {
        for (int32_t c = 1; c <= 5; ++c) EXPECT_EQ(rotation_field_code(r, c), direction[r - 1][c - 1]);
        EXPECT_EQ(rotation_field_code(r, 9), 100 + 10 * r + 1);
        for (int32_t c = 10; c <= 12; ++c) EXPECT_EQ(rotation_field_code(r, c), 100 + 10 * r + 2);
        EXPECT_EQ(rotation_field_code(r, 13), 100 + 10 * r + 3);
        EXPECT_EQ(rotation_field_code(r, 16), 100 + 10 * r + 4);
        for (int32_t c : {6, 7, 8, 14, 15, 17}) EXPECT_EQ(rotation_field_code(r, c), 0);
    }
    EXPECT_EQ(rotation_field_code(1, 18), 115);
    EXPECT_EQ(rotation_field_code(3, 18), 135);
    EXPECT_EQ(rotation_field_code(4, 18), 1);  // leaves instead of switching group 4
    EXPECT_EQ(rotation_field_code(0, 7), 1);   // row 4 of panel column 3
    EXPECT_EQ(rotation_field_code(5, 1), 0);
}

// Which fields refuse a left press: the display state, a fixed magnification, motion, and a
// held group each close their own set.
TEST_F(RotationTables, DisabledFields) {
    using Fields = std::set<std::pair<int32_t, int32_t>>;
    auto span = [](Fields& f, std::initializer_list<int32_t> rows, int32_t c1, int32_t c2) {
        for (int32_t r : rows)
            for (int32_t c = c1; c <= c2; ++c) f.insert({r, c});
    };
    auto disabled = [](const RotationClickState& s) {
        Fields f;
        for (int32_t r = 0; r <= 5; ++r)
            for (int32_t c = 0; c <= 19; ++c)
                if (rotation_field_disabled(r, c, s)) f.insert({r, c});
        return f;
    };
    Fields line_drawing;  // display state 0
    span(line_drawing, {3}, 5, 5);
    span(line_drawing, {3}, 9, 16);
    span(line_drawing, {1, 2, 3}, 18, 18);
    Fields turning;  // moving with a step
    span(turning, {1, 2, 3, 4}, 9, 9);
    span(turning, {1, 2, 3, 4}, 13, 13);
    span(turning, {3}, 1, 1);
    span(turning, {1}, 2, 2);
    span(turning, {3}, 4, 4);
    span(turning, {4}, 9, 13);
    Fields turning_lines = turning;
    span(turning_lines, {1, 2, 3, 4}, 9, 13);
    turning_lines.insert(line_drawing.begin(), line_drawing.end());
    Fields holding_2;  // moving with group 2 held: continuous and stop stay open
    span(holding_2, {1, 3}, 2, 4);
    span(holding_2, {2}, 2, 2);
    span(holding_2, {2}, 4, 4);
    span(holding_2, {3}, 1, 1);
    span(holding_2, {1, 3, 4}, 9, 18);

    struct Case {
        const char* what;
        RotationClickState state;
        Fields want;
    };
    const Case cases[] = {
        {"line drawing at rest", {0, 0, false, 0.0f, 0}, line_drawing},
        {"fixed magnification", {1, 1, false, 0.0f, 0}, Fields{{3, 18}}},
        {"turning, full redraw", {1, 0, true, 0.01f, 0}, turning},
        {"turning, line drawing", {0, 0, true, 0.01f, 0}, turning_lines},
        {"a step not moving", {2, 0, false, 0.01f, 0}, Fields{}},
        {"group 2 held", {1, 0, true, 0.0f, 2}, holding_2},
        {"group held, nothing moving", {1, 0, false, 0.01f, 2}, Fields{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(disabled(c.state), c.want);
    }
}

// Help topics of the rotation panel's fields: 3700 + 10 r + h, the right block counted as
// rows 5-8 with its buttons as fields 1-5.
TEST_F(RotationTables, HelpTopicsOfTheRotationPanel) {
    struct Case {
        int32_t row, half, topic;
    };
    for (const Case& c : {Case{2, 3, 3723}, Case{1, 13, 3753}, Case{4, 5, 3745}, Case{1, 9, 3751},
                          Case{3, 11, 3772}, Case{2, 16, 3764}, Case{4, 18, 3785}, Case{2, 14, 3774},
                          Case{5, 3, 0}, Case{2, 19, 0}}) {
        PanelClick k;
        k.row = c.row;
        k.half = c.half;
        int32_t part = 0;
        EXPECT_EQ(help_topic(k, 1, part), c.topic) << c.row << " " << c.half;
    }
}

// Every field of the rotation panel has its own help text in the shipped menu file: the
// left block's cells and each group's down, slider, up, reset and switch fields.
TEST_F(RotationTables, EveryRotationPanelFieldHasItsOwnHelpText) {
    std::vector<std::string> lines;
    ASSERT_TRUE(read_menu_lines(std::string(GITTRON_SOURCE_DATA) + "/gtn99.mn0", lines));
    std::set<std::string> texts;
    int fields = 0;
    for (int32_t row = 1; row <= 4; ++row) {
        for (int32_t half : {1, 2, 3, 4, 5, 9, 10, 13, 16, 18}) {
            PanelClick k;
            k.row = row;
            k.half = half;
            int32_t part = 0;
            const int32_t topic = help_topic(k, 1, part);
            const std::vector<std::string> text = help_text(lines, topic, part, 0);
            ASSERT_FALSE(text.empty()) << topic;
            texts.insert(text.front());
            ++fields;
        }
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(fields));
}

}  // namespace
}  // namespace gittron

// Label layout: the glyphs of each line, their advances, brackets, the chosen layout, the
// five-place number overflow, and the strokes of a laid-out label.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/label/atom_labels.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/addition/stroke_font.hpp"

namespace gittron {
namespace {

std::vector<int32_t> line(int first, int last) {
    std::vector<int32_t> out;
    for (int k = first; k <= last; ++k) out.push_back(label_record.glyphs[k + 1]);
    return out;
}

class AtomLabelLayout : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    // Lays out a label of `kind` for atom 1 with unit label size and no pen width.
    void lay_out(int32_t kind, int32_t element, int32_t label_code, int32_t value = 0) {
        atom_table.atom_count = 1;
        atom_table.element_code[1] = element;
        atom_table.label_code[1] = label_code;
        LabelInputs in;
        in.size = 1.0f / parameters.line1_glyph_scale;  // unit 1 = 1
        in.line_width_dots = 0;
        in.value = value;
        begin_picture_settings();
        lay_out_label(kind, 1, in);
    }
};

TEST_F(AtomLabelLayout, LinesHoldSymbolNumberSuffixAndGroupMark) {
    const LabelRecord& r = label_record;
    const int32_t na = 14 + 100 * 1, cla = 3 + 100 * 12 + 10000 * 1;  // "Na", "Cla"
    struct Case {
        const char* what;
        int32_t kind, element, label_code, value;
        std::vector<int32_t> first, second;
    };
    const Case cases[] = {
        {"symbol and serial", 1, na, 12, 0, {30024, 30041}, {30001, 30002}},
        {"three letters", 3, cla, 12, 0, {30013, 30052, 30041}, {}},
        {"serial 0 with group 3: mark on the first line", 2, na, 3000000, 0, {30024, 30041, 30072}, {}},
        {"suffix letter and group mark", 5, na, 2050007, 0, {}, {30007, 30015, 30071}},
        {"group above 7 counts as 8", 5, na, 9000001, 0, {}, {30001, 30077}},
        {"group number", 6, na, 9000001, 0, {}, {30009}},
        {"negative coordinate", 8, na, 1, label_hundredths(-0.495f), {}, {30079, 30004, 30009}},
        {"five digits", 13, na, 1, 99999, {}, {30009, 30009, 30009, 30009, 30009}},
        {"six digits show five stars", 13, na, 1, 123456, {}, {30104, 30104, 30104, 30104, 30104}},
        {"negative overflow", 14, na, 1, -1234567, {}, {30079, 30104, 30104, 30104, 30104, 30104}},
    };
    for (const Case& c : cases) {
        lay_out(c.kind, c.element, c.label_code, c.value);
        EXPECT_EQ(line(0, r.first_count - 1), c.first) << c.what;
        EXPECT_EQ(line(r.second_first, r.second_last), c.second) << c.what;
    }
}

TEST_F(AtomLabelLayout, NarrowGlyphsTakeHalfTheAdvanceAndLinesAreCentred) {
    const LabelRecord& r = label_record;
    lay_out(1, 14 + 100 * 1, 12, 0);  // "Na" / "12"
    // Second line: '1' half advance 4, '2' 8, gap 8: centres -12 and 8 (x unit 2 = 0.75).
    EXPECT_FLOAT_EQ(r.positions[3], -12.0f * 0.75f);
    EXPECT_FLOAT_EQ(r.positions[4], 8.0f * 0.75f);
    EXPECT_FLOAT_EQ(r.half_width2, 16.0f * 0.75f);
    // First line "Na": both 8, gap 6: centres -11 and 11.
    EXPECT_FLOAT_EQ(r.positions[1], -11.0f);
    EXPECT_FLOAT_EQ(r.positions[2], 11.0f);
    EXPECT_FLOAT_EQ(r.half_width1, 19.0f);
}

TEST_F(AtomLabelLayout, BracketsAndForcedLayouts) {
    const LabelRecord& r = label_record;
    parameters.label_placement_word = 2113;
    lay_out(1, 6, 12, 0);
    EXPECT_EQ(line(r.second_first, r.second_last), (std::vector<int32_t>{30116, 30001, 30002, 30117}));
    EXPECT_EQ(r.layout, 0);
    EXPECT_LT(r.positions[2], r.positions[3]);
    EXPECT_GT(r.positions[5], r.positions[4]);
    parameters.label_placement_word = 213;
    lay_out(1, 6, 12, 0);
    EXPECT_EQ(r.layout, 1);
    // Chosen: "C" over "12" is narrower stacked than side by side, and taller.
    parameters.label_placement_word = 13;
    lay_out(1, 6, 12, 0);
    EXPECT_EQ(r.layout, r.stacked_half_height < r.side_half_width ? 1 : 0);
}

TEST_F(AtomLabelLayout, DrawnStrokesFollowTheLayout) {
    const auto owned = std::make_unique<DrawingContext>();
    DrawingContext& cx = *owned;
    lay_out(1, 6, 1, 0);  // "C" and "1"
    label_record.layout = 1;
    cx.ball.x = cx.ball.y = 0.0f;
    cx.ball.r2 = 1.0e6f;
    stroke_text.fit_mode = 1;
    stroke_text.scratch_count = 0;
    label_record.draw_mode = -3;  // collect the points instead of drawing
    const auto hiding = std::make_unique<OccluderList>();
    INSCHR(cx, *hiding, 1);
    const StrokeText& t = stroke_text;
    ASSERT_GT(t.scratch_count, 0);
    float top = -1.0e9f, bottom = 1.0e9f;
    for (int k = 1; k <= t.scratch_count; ++k) {
        top = std::max(top, t.scratch_y[k]);
        bottom = std::min(bottom, t.scratch_y[k]);
    }
    // Stacked: "C" rises by rise 1 above the centre, "1" drops by drop 2 below it.
    EXPECT_FLOAT_EQ(top, label_record.rise1 + 14.0f);
    EXPECT_FLOAT_EQ(bottom, -label_record.drop2 - 14.0f * label_record.unit2);
}

}  // namespace
}  // namespace gittron

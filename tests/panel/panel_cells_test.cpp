// The fields of the rotation panel and the status row: labels and colours that follow the
// rotation words, how much a status value repaints, answer keys, phases and user fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "panel/rotation_panel.hpp"
#include "panel/status_row.hpp"
#include "panel/user_fields.hpp"

namespace gittron::test {
namespace {

// Asks for the cells of the rotation panel and the fields of the status row and checks their
// labels, colours and fills without painting them. A status value chooses what is built, and a
// words struct carries the state it is built from. The rotation panel also calls back for the
// value of each rotation group and compares it with what it gave out before, so the order of calls
// within a test matters. This function and changed_value are the two sets of values used for that.
RotationGroupValue fixed_value(int32_t g) {
    RotationGroupValue v;
    v.fraction = 0.25f * static_cast<float>(g);
    v.text = g == 2 ? " 50.0" : " 1.00";
    v.inactive = g == 4;
    return v;
}
// Differs from fixed_value in two places, the text of group 1 and the activity of group 4, so a
// repaint of more cells than these account for stands out.
RotationGroupValue changed_value(int32_t g) {
    RotationGroupValue v = fixed_value(g);
    if (g == 1) v.text = " 2.00";
    if (g == 4) v.inactive = false;
    return v;
}

// The pointer is into the caller's vector, so the vector must outlive it: keep the cells in a
// variable before calling this. Null means that no cell has that place.
const PanelCell* find(const std::vector<PanelCell>& cells, int row, int column) {
    for (const PanelCell& c : cells) {
        if (c.row == row && c.column == column) return &c;
    }
    return nullptr;
}
std::string label(const std::vector<PanelCell>& cells, int row, int column) {
    const PanelCell* c = find(cells, row, column);
    return c == nullptr ? "<none>" : c->label.str();
}

// Blocks are reset after a test too, since some tests here fill shared words such as user_fields
// that later tests would otherwise see.
class PanelCellsTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    void TearDown() override { reset_all_blocks(); }
};

TEST_F(PanelCellsTest, RotationLabelsFollowMotionContinuousAndDisplayWords) {
    RotationPanelWords w;
    struct Case {
        int motion, continuous, display, quick, disc, model;
        const char *r1c1, *r1c2, *r2c1, *r2c3, *r3c4, *r3c5, *r4c1, *r1c6;
    };
    // The cases run through motion 0, 1, 2 (R, F, T) and continuous 0, 1, 2, where just the middle
    // value shows "a". Model code 1 shows "C", while 10 shows "B" like 0.
    for (const Case& c : std::vector<Case>{{0, 0, 0, 0, 0, 0, "R", "f", "M", "", "s", "n", "D_1_", "B"},
                                           {1, 1, 3, 1, 0, 1, "F", "a", "A", "b", "c", "1", "D_1_", "C"},
                                           {2, 2, 4, 2, 1, 10, "T", "f", "S", "", "s", "n", "D_2_", "B"}}) {
        w.motion_mode = c.motion;
        w.continuous_mode = c.continuous;
        w.display_state = c.display;
        w.quick_view_state = c.quick;
        w.disc_mode = c.disc;
        w.model_code = c.model;
        const auto cells = rotation_panel_cells(999, w, fixed_value);
        EXPECT_EQ(label(cells, 1, 1), c.r1c1);
        EXPECT_EQ(label(cells, 1, 2), c.r1c2);
        EXPECT_EQ(label(cells, 2, 1), c.r2c1);
        EXPECT_EQ(label(cells, 2, 3), c.r2c3);
        EXPECT_EQ(label(cells, 3, 4), c.r3c4);
        EXPECT_EQ(label(cells, 3, 5), c.r3c5);
        EXPECT_EQ(label(cells, 4, 1), c.r4c1);
        EXPECT_EQ(label(cells, 1, 6), c.r1c6);
        for (int col = 1; col <= 5; ++col) {
            // One of the five cells is highlighted, the one after the display state's number:
            // state 3 lights column 4 and state 4 column 5.
            EXPECT_EQ(find(cells, 4, col)->colour, col == c.display + 1 ? 3 : 1) << col;
        }
    }
}

TEST_F(PanelCellsTest, RotationStatusValueChoosesTheRepaint) {
    const RotationPanelWords w;
    EXPECT_EQ(rotation_panel_cells(999, w, fixed_value).size(), 2u + 24u + 24u);
    // Value 5 repaints as much as 999, the whole 50 cells.
    EXPECT_EQ(rotation_panel_cells(5, w, fixed_value).size(), 50u);
    const auto one = rotation_panel_cells(155, w, fixed_value);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].row, 3);
    EXPECT_EQ(one[0].column, 5);
    // These counts fix how far each value reaches; a larger number would mean needless repainting,
    // a smaller one a cell left with its old content.
    EXPECT_EQ(rotation_panel_cells(11, w, fixed_value).size(), 11u);
    EXPECT_EQ(rotation_panel_cells(12, w, fixed_value).size(), 2u);
    EXPECT_EQ(rotation_panel_cells(21, w, fixed_value).size(), 3u);
    EXPECT_EQ(rotation_panel_cells(43, w, fixed_value).size(), 7u);  // row 4 and the two disc-coloured cells
    EXPECT_EQ(rotation_panel_cells(36, w, fixed_value).size(), 1u);
}

TEST_F(PanelCellsTest, RotationRightBlockRepaintsOnlyWhatChanged) {
    const RotationPanelWords w;
    // This full repaint sets the values the later calls compare with, so it has to come first.
    const auto all = rotation_panel_cells(999, w, fixed_value);
    EXPECT_EQ(label(all, 2, 15), "@ 50.0@@");
    EXPECT_EQ(label(all, 4, 16), "*");
    // The row is the group's number: group 3 has the fraction 0.25 * 3 = 0.75, group 2 the text "
    // 50.0", and the inactive group 4 shows "*".
    EXPECT_FLOAT_EQ(find(all, 3, 13)->fill, 0.75f);
    // Group 2 has the same value as in the full repaint, so there is nothing to build.
    EXPECT_TRUE(rotation_panel_cells(121, w, fixed_value).empty());
    // The tens digit names the group. Group 4 has changed too, but this value concerns group 1 and
    // leaves it for the call with 142.
    const auto changed = rotation_panel_cells(111, w, changed_value);
    EXPECT_EQ(changed.size(), 2u);  // slider and value
    EXPECT_EQ(label(changed, 1, 15), "@ 2.00@@");
    const auto activity = rotation_panel_cells(142, w, changed_value);
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_EQ(activity[0].column, 16);
    // The cell is still built with an empty label, because the "*" painted earlier has to be wiped
    // out.
    EXPECT_EQ(activity[0].label.str(), "");
}

// A switch repaints the cell that shows it: row g of the left block's sixth column.
TEST_F(PanelCellsTest, RotationSwitchRepaintsItsColumnSixCell) {
    RotationPanelWords w;
    w.model_code = 1;
    w.cell_display_mode = 1;
    // The tens digit is the row here as well, so 115 asks for row 1 and 125 for the cell display
    // switch.
    const auto model = rotation_panel_cells(115, w, fixed_value);
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].row, 1);
    EXPECT_EQ(model[0].column, 6);
    EXPECT_EQ(model[0].label.str(), "C");
    const auto cell = rotation_panel_cells(125, w, fixed_value);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0].colour, 3);
    EXPECT_FLOAT_EQ(cell[0].shade, 0.33f);
    w.stereo_flag = 0;
    EXPECT_EQ(rotation_panel_cells(135, w, fixed_value)[0].colour, 3);  // the motion colour
}

// The answer keys of row 4 and the half columns a click finds them in: a file-name prompt's
// keys are a column wide, its 'n' and '#' answer at once, '*' and '=' are added to the name.
TEST_F(PanelCellsTest, PromptsShowTheirAnswerKeys) {
    struct Case {
        int32_t status, state;
        bool wildcard, equals;
        std::string keys;         // labels of keys 1, 2, ... ('_' an unlabelled key)
        std::string at_halves;    // the key's label under half columns 5, 6, ... 14 ('.' none)
        std::string replacing;    // 'r' a key whose label replaces the line, 'a' one that adds
    };
    // Reading one case: "n?0" with "nn?0......" means that n covers half columns 5 and 6, "?" has
    // 7, "0" has 8, and 9 to 14 answer nothing. With a file name all keys are two halves wide,
    // hence "nn**##==..".
    for (const Case& c : std::vector<Case>{{-1, 0, false, false, "_?0", "__?0......", "rrr"},
                                           {0, 10, false, false, "n?0", "nn?0......", "rrr"},
                                           {1, 1, false, false, "_?0-<+=>9", "__?0-<+=>9", "rrrrrrrrr"},
                                           {3, 3, false, false, "_", "__........", "r"},
                                           {-3, 0, false, false, "_", "__........", "r"},
                                           {2, 2, false, false, "n*", "nn**......", "ra"},
                                           {2, 2, true, false, "n*#", "nn**##....", "rar"},
                                           {2, 2, false, true, "n*=", "nn**==....", "raa"},
                                           {2, 2, true, true, "n*#=", "nn**##==..", "rara"}}) {
        StatusRowWords w;
        w.status_state = c.state;
        w.wildcard_set = c.wildcard;
        w.equals_offered = c.equals;
        const std::vector<StatusField> fields = status_row_fields(c.status, w);
        std::string keys, replacing, at_halves;
        for (const StatusField& f : fields) {
            // Fields with key 0, such as "Save", are no answer keys and stay out of the strings.
            if (f.key == 0) continue;
            keys += f.label.blank() ? '_' : f.label.at(1);
            replacing += f.replaces ? 'r' : 'a';
        }
        for (int32_t h = 5; h <= 14; ++h) {
            // A half column without a key gives null and is written as ".", distinct from "_", a
            // key that is there without a label.
            const StatusField* k = answer_key_at(fields, h);
            at_halves += k == nullptr ? '.' : k->label.blank() ? '_' : k->label.at(1);
        }
        EXPECT_EQ(keys, c.keys) << c.status;
        EXPECT_EQ(at_halves, c.at_halves) << c.status;
        EXPECT_EQ(replacing, c.replacing) << c.status;
    }
    // The file keys: 'n' dark, the wildcard keys '*' and '#' in the highlight colour.
    StatusRowWords w;
    w.wildcard_set = w.equals_offered = true;
    const std::vector<StatusField> file = status_row_fields(2, w);
    std::vector<int32_t> colours;
    for (const StatusField& f : file)
        if (f.key != 0) colours.push_back(f.colour);
    // The order is that of the keys, n, *, # and =, so the last colour, 3, belongs to "=".
    EXPECT_EQ(colours, (std::vector<int32_t>{2, 5, 5, 3}));
}

// "Save" with the screen selected, "Print" with a plot device; a negative status blanks the
// digit-row half columns and shows "<--" (half columns 31-32) only when the window has them.
TEST_F(PanelCellsTest, TheStatusRowShowsSaveOrPrintAndTheBackspaceField) {
    const auto field_at = [](const std::vector<StatusField>& fields, int32_t h) -> std::string {
        for (const StatusField& f : fields)
            if (f.key == 0 && f.first_half == h) return f.label.blank() ? "_" : f.label.str();
        return "<none>";
    };
    StatusRowWords w;
    EXPECT_EQ(field_at(status_row_fields(0, w), 19), "Save");
    w.saved_device = 6;
    std::vector<StatusField> fields = status_row_fields(-1, w);
    EXPECT_EQ(field_at(fields, 19), "Print");
    EXPECT_EQ(field_at(fields, 21), "_");
    EXPECT_EQ(field_at(fields, 31), "<--");
    // Value -2 (a page closing) leaves the answer keys and "Save" alone.
    fields = status_row_fields(-2, w);
    EXPECT_EQ(field_at(fields, 5), "<none>");
    EXPECT_EQ(field_at(fields, 19), "<none>");
    EXPECT_EQ(field_at(fields, 31), "<--");
    // The field needs half columns 31 and 32, so a window of 31 is one too narrow.
    w.halves = 31;
    EXPECT_EQ(field_at(status_row_fields(-1, w), 31), "<none>");
}

TEST_F(PanelCellsTest, PhasesShowTheirWordThenTheBarThenNothing) {
    StatusRowWords w;
    w.progress = 0.5f;
    // The status is passed by reference and comes back without its tens: 33 as 3, 38 as 8, 39 as
    // 9. It must therefore be set again before another call.
    int32_t s = 33;
    auto cells = status_row_cells(s, w);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(label(cells, 4, 40), "bonds:");
    // The bar starts empty when the word is shown, although progress is already 0.5; value 38 then
    // fills it to that progress.
    EXPECT_FLOAT_EQ(find(cells, 4, 41)->fill, 0.0f);
    s = 38;
    cells = status_row_cells(s, w);
    EXPECT_EQ(s, 8);
    EXPECT_FLOAT_EQ(find(cells, 4, 41)->fill, 0.5f);
    s = 39;
    cells = status_row_cells(s, w);
    EXPECT_EQ(s, 9);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].column, 42);
    // The sign matters as well as the digit: 31 is "save:" but -31 "rest.:", and 33 and -33 differ
    // in the capital letter.
    for (const auto& [code, word] : std::vector<std::pair<int32_t, std::string>>{
             {31, "save:"}, {-31, "rest.:"}, {-33, "Bonds:"}, {34, "group:"}, {-35, "read:"}}) {
        s = code;
        EXPECT_EQ(label(status_row_cells(s, w), 4, 40), word);
    }
}

TEST_F(PanelCellsTest, UserFieldsArePaintedInTheRowsTheirClicksRun) {
    // The two ends of the table: field 1 belongs in row 5 and field 24 in row 28, the field number
    // plus 4.
    user_fields.fields[1] = UserField{FixedText<80>("X"), FixedText<2>("Dp"), 1, 0, 0};
    user_fields.fields[24] = UserField{FixedText<80>("L A"), FixedText<2>("LA"), 1, 3, 19};
    StatusRowWords w;
    w.user_field_limit = 2.4f;
    int32_t s = -99;
    const auto cells = status_row_cells(s, w);
    // The fields left unset give no cells, so two remain.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].row, 5);
    EXPECT_EQ(user_field_of_row(cells[0].row), 1);
    // Field 1 has colour and shade 0, for which colour 1 and the middle shade 0.5 are used. Field
    // 24 keeps its own colour 3, and its shade 19 is divided by the number of colour steps.
    EXPECT_EQ(cells[0].colour, 1);
    EXPECT_FLOAT_EQ(cells[0].shade, 0.5f);
    EXPECT_EQ(cells[1].row, 28);
    EXPECT_EQ(cells[1].colour, 3);
    EXPECT_FLOAT_EQ(cells[1].shade, 19.0f / static_cast<float>(parameters.colour_steps));
    w.user_field_limit = 2.0f;  // no room left of the picture
    EXPECT_TRUE(status_row_cells(s, w).empty());
}

}  // namespace
}  // namespace gittron::test

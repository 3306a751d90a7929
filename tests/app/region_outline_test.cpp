// A region outlined by the 2-D additions while the control panel is on: the outline of the
// selected atoms becomes the region polygon, and the region search then selects the atoms
// inside it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "analysis/selection.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/selection_lists.hpp"
#include "render/addition/additions.hpp"
#include "shell/command_reader.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/picture_scale.hpp"

namespace gittron {
namespace {

TEST(RegionOutline, OutlineOfTheSelectedAtomsSelectsTheAtomsInside) {
    reset_all_blocks();
    control_block.model_scale_factor = 0.5f;
    control_block.picture_origin[0] = 12.0f;
    control_block.picture_origin[1] = 9.0f;
    device_table.picture_scale = 30.0f;
    // A 5 x 5 grid 2 A apart; the outline goes through the four corners of the inner 3 x 3.
    int32_t n = 0;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            ++n;
            atom_table.element_code[n] = 600;
            atom_table.colour_code[n] = 1005;
            atom_table.x[n] = 2.0f * static_cast<float>(col - 2);
            atom_table.y[n] = 2.0f * static_cast<float>(row - 2);
            atom_table.radius[n] = 0.5f;
        }
    }
    atom_table.atom_count = n;
    const int corners[] = {7, 9, 17, 19};
    for (int i : corners) atom_table.element_code[i] = -600;
    // X F ! 1 with those atoms selected, the panel on.
    CommandReaderBlock& r = command_reader;
    r.hide_mark = 1;
    r.command_variant_flag = 1;
    r.integer_arguments[1] = 1;
    r.real_arguments[1] = 1.0f;
    r.argument_count = 1;
    panel_state.panel_active = 1;
    ADDPL(5);
    panel_state.panel_active = 0;
    EXPECT_EQ(region_polygon.count, 4);

    // The region keyword's search: the centre atom and the middles of the inner square's
    // sides lie inside or on it; the outer ring does not.
    for (int i : corners) atom_table.element_code[i] = 600;
    r.hide_mark = 1;
    FINDRG();
    for (int32_t i = 1; i <= n; ++i) {
        const int row = (i - 1) / 5, col = (i - 1) % 5;
        const bool outer = row == 0 || row == 4 || col == 0 || col == 4;
        if (outer) {
            EXPECT_GT(atom_table.element_code[i], 0) << i;
        }
    }
    EXPECT_LT(atom_table.element_code[13], 0);  // the centre
}

}  // namespace
}  // namespace gittron

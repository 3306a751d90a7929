// The shading override (X O) through the command reader: the cell outline alone, unshaded
// without arguments, with the shading words as they were once the picture is done.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/parameter_block.hpp"
#include "app/commands/group_services.hpp"
#include "render/picture/renderer_state.hpp"
#include "tests/app/data_set_session.hpp"

namespace gittron {
namespace {

using testing_support::Point;

struct Drawn {
    std::vector<std::array<float, 3>> points;  // x, y, pen
    int32_t shading_switch = -99, shading_code_flag = -99;  // as the picture began
};
Drawn drawn;

void record(int32_t, float x, float y, int32_t pen) { drawn.points.push_back({x, y, static_cast<float>(pen)}); }

class CellOutlineTest : public testing_support::DrawingDataSetSession {
protected:
    void SetUp() override {
        DrawingDataSetSession::SetUp();
        point_observer = record;
        drawn = Drawn{};
        set_group_call_observer([](std::string_view routine, int32_t) {
            if (routine != "GRAFEX") return;
            drawn.shading_switch = parameters.shading_switch;
            drawn.shading_code_flag = parameters.shading_code_flag;
        });
    }
    void TearDown() override {
        point_observer = nullptr;
        DrawingDataSetSession::TearDown();
    }
    static std::string carbons() {
        return testing_support::carbon_data_set({Point{0, 0, 0}, Point{1.5, 0, 0}, Point{0, 1.5, 0}, Point{0, 0, 1.5}},
                                                6.0);
    }
    static Drawn take() {
        point_observer = record;  // a session start resets the renderer's words
        Drawn d = drawn;
        drawn = Drawn{};
        return d;
    }
    static bool all_shown() {
        for (int32_t i = 1; i <= atom_table.atom_count; ++i)
            if (atom_table.element_code[i] < 0) return false;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b)
            if (bond_table.bond_code[b] < 0) return false;
        return true;
    }
};

TEST_F(CellOutlineTest, TheOverrideDrawsTheCellOutlineAloneUnshadedAndPutsTheShadingBack) {
    run(carbons(), {"GEN Unit 0", "G S"});  // the cell corners and edges shown
    take();
    more({"G S: X O"});
    const Drawn outline = take();
    ASSERT_FALSE(outline.points.empty());
    EXPECT_EQ(outline.shading_switch, 0);
    EXPECT_EQ(parameters.shading_switch, 1);
    EXPECT_TRUE(all_shown());
    // The same picture as the outline form of X S with the cell corners and edges selected.
    more({"G O: X S EDGES: G S"});
    const Drawn edges = take();
    EXPECT_EQ(outline.points, edges.points);
    // The whole model draws more.
    more({"X"});
    EXPECT_GT(take().points.size(), outline.points.size());

    // A shading code flag above 1 (set with the fixed shadow switch) is at most 1 for the
    // picture; with arguments both words stay as they are.
    more({"S S 13: G S: X O"});
    const Drawn latched = take();
    EXPECT_EQ(latched.shading_code_flag, 1);
    EXPECT_EQ(parameters.shading_code_flag, 3);
    more({"X O 1"});
    EXPECT_EQ(take().shading_switch, 1);
}

}  // namespace
}  // namespace gittron

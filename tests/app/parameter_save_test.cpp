// The parameter save (Y K) through the command reader: a command file keeps the drawing
// parameters of a model kind, with the radii or colours of the atoms, and brings them back;
// a slot never saved brings back the start values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/parameter_block.hpp"
#include "tests/app/data_set_session.hpp"

namespace gittron {
namespace {

using testing_support::Point;

class ParameterSaveTest : public testing_support::DataSetSession {
protected:
    static std::string three_carbons() {
        return testing_support::carbon_data_set({Point{0, 0, 0}, Point{1.5, 0, 0}, Point{0, 1.5, 0}}, 20.0);
    }

    // The words of a slot that the commands below change, and the radii.
    struct Kept {
        int32_t model_code, shading_switch;
        float darkness, ball_line_width, stick_line_width;
        std::vector<float> radii;
        int32_t colour;
        bool operator==(const Kept&) const = default;
    };
    static Kept kept() {
        const ParameterBlock& p = parameters;
        Kept k{p.model_code, p.shading_switch, p.darkness, p.ball_line_width, p.stick_line_width, {}, 0};
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (element_of(i) != 1) k.radii.push_back(atom_table.radius[i]);
        }
        k.colour = atom_table.colour_code[1];
        return k;
    }
};

TEST_F(ParameterSaveTest, ASavedSlotBringsBackTheParametersAndTheRadiiOfItsModelKind) {
    // Ball model, shaded, radii 0.3 (0.06 drawn): saved in the first slot with the radii.
    run(three_carbons(), {"G B", "G S", "C R 0.3", "Y K 0 0 1"});
    const Kept ball = kept();
    ASSERT_EQ(ball.model_code % 10, 0);
    // The cup model with other settings and radii, then back.
    more({"G C", "G O", "MDF Dark 0.5", "B W 2.5", "C R 1.7", "C C 5"});
    ASSERT_NE(kept(), ball);
    more({"Y K 1 0 1"});
    EXPECT_EQ(kept().model_code, ball.model_code);
    EXPECT_EQ(kept().shading_switch, ball.shading_switch);
    EXPECT_FLOAT_EQ(parameters.darkness, ball.darkness);
    EXPECT_FLOAT_EQ(parameters.ball_line_width, ball.ball_line_width);
    ASSERT_EQ(kept().radii.size(), ball.radii.size());
    for (std::size_t k = 0; k < ball.radii.size(); ++k) EXPECT_NEAR(kept().radii[k], ball.radii[k], 0.0011f) << k;
    EXPECT_NE(kept().colour, ball.colour);  // radii were kept, not colours

    // The second slot keeps parameters only; colours go with the first slot's colour form.
    more({"C C 7", "Y K 0 0 0", "Y K 0 1", "C C 3", "G C", "Y K 1 1"});
    EXPECT_EQ(parameters.model_code % 10, 0);
    EXPECT_EQ(atom_table.colour_code[1] / 1000, 3);
    more({"Y K 1 0 0"});
    EXPECT_EQ(atom_table.colour_code[1] / 1000, 7);
}

TEST_F(ParameterSaveTest, ASlotNeverSavedBringsBackTheStartValues) {
    const ParameterBlock start;
    run(three_carbons(), {"G S", "MDF Dark 0.5", "B W 2.5", "Y K 5 1 -1"});
    // Form 5 leaves the line widths.
    EXPECT_FLOAT_EQ(parameters.darkness, start.darkness);
    EXPECT_EQ(parameters.shading_switch, start.shading_switch);
    EXPECT_FLOAT_EQ(parameters.ball_line_width, 2.5f);
    const std::vector<float> radii = kept().radii;
    more({"Y K 1 0 1"});
    EXPECT_FLOAT_EQ(parameters.ball_line_width, start.ball_line_width);
    // No radii were ever saved: the atoms keep theirs.
    EXPECT_EQ(kept().radii, radii);
}

}  // namespace
}  // namespace gittron

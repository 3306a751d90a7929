// Bad input to the parameter changer: every code with missing, huge, negative and
// non-numeric arguments, operators and marks either changes something sensible or is
// ignored; nothing crashes or overflows (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/device_parameters.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

using testing_support::ParameterFixture;

class ParameterBadInputTest : public ParameterFixture {};

// Argument tails tried with every code.
const std::vector<std::string> kTails = {
    "",
    "999999999",
    "-999999999",
    "999999999 999999999 999999999",
    "-999999999 -999999999 -999999999",
    "abc def",
    "*0",
    "/0",
    "/-5",
    "+-3 +4",
    "0 0 0",
    "-1 -1 -1",
    "1e30",
    "0.0000001 0.0000001",
    "\"Zz99'9999\" 5",
    "\"\"",
    "?",
};

bool finite_words() {
    const ParameterBlock& p = parameters;
    const float reals[] = {p.viewing_distance, p.width_parameter_1, p.line_width_scale, p.taper_parameter,
                           p.contrast, p.darkness, p.colour_cue_a, p.shadow_depth_limit, p.label_size,
                           p.ball_line_width, p.text_size_x, p.line_work_count, p.window_x_lo, p.window_y_hi};
    for (float r : reals) {
        if (std::isnan(r)) return false;
    }
    return true;
}

TEST_F(ParameterBadInputTest, EveryCodeWithEveryBadTail) {
    device_table.device_count = 8;
    for (int code = -99; code <= 99; ++code) {
        // Device choices other than the ones tried below would open plot files.
        if (code < 0 && code != -49) continue;
        for (const std::string& tail : kTails) {
            // A negative first argument below 9 would choose a plot-file device.
            if (code == -49 && (tail == "/-5" || tail == "+-3 +4")) continue;
            reset_all_blocks();
            device_table.device_count = 8;
            small_model();
            corner(1, 0, 0, 0);
            if ((code + 100) % 3 == 0) mark_atoms({2, 3});
            if ((code + 100) % 5 == 0) mark_bonds({1});
            const std::string line = "X Y " + tail;
            run(line, code);
            ASSERT_TRUE(finite_words()) << "code " << code << " with '" << tail << "'";
            ASSERT_GE(atom_table.atom_count, 0);
            ASSERT_LE(atom_table.atom_count, kAtomLimit);
            ASSERT_GE(bond_table.bond_count, 0);
            for_each_bond([&](int32_t b) {
                const int32_t first = bond_first_atom(bond_table.bond_code[b]);
                const int32_t second = bond_second_atom(bond_table.bond_code[b]);
                ASSERT_TRUE(first >= 1 && first <= atom_table.atom_count) << code << " " << tail;
                ASSERT_TRUE(second >= 1 && second <= atom_table.atom_count) << code << " " << tail;
            });
        }
    }
}

TEST_F(ParameterBadInputTest, DeviceChoiceOfAnUninstalledDeviceKeepsTheScreen) {
    device_table.device_count = 8;
    for (const char* line : {"G D -9", "G D -999999999", "G D 9 1 1", "G D! 999999999 5 5", "G D! -999999999"}) {
        const int32_t before = device_table.device_number;
        run(line, -49);
        EXPECT_EQ(control_block.status, 0) << line;
        EXPECT_LE(device_table.device_number, 8) << line;
        EXPECT_GE(device_table.device_number, before == 0 ? 0 : 1) << line;
    }
}

TEST_F(ParameterBadInputTest, HugeCountsAndIndicesOfTheModelAreBounded) {
    small_model();
    bond_table.bond_code[2] = make_bond_code(39999, 1);  // names an atom beyond the count
    atom_table.label_code[3] = -2147000000;
    run("K B", 8);   // deletes nothing unmarked... all bonds take part
    EXPECT_EQ(bond_table.bond_count, 0);
    small_model();
    bond_table.bond_code[2] = make_bond_code(39999, 1);
    mark_atoms({1, 2});
    run("K A", 72);
    EXPECT_EQ(atom_table.atom_count, 8);
    for_each_bond([&](int32_t b) { EXPECT_LE(bond_first_atom(bond_table.bond_code[b]), 8); });
}

}  // namespace
}  // namespace gittron

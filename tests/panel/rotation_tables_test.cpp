// Tables of the rotation mode that stand on their own: the frame-file names and the action
// codes of the rotation panel's fields.
#include <gtest/gtest.h>

#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "panel/frame_files.hpp"
#include "panel/rotation_actions.hpp"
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

}  // namespace
}  // namespace gittron

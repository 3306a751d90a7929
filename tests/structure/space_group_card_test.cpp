// M4SPGR as the SPGR card handler calls it: gtn99.spg from the system folder, the lines
// on the card scratch file, the lattice code, the status word and the messages.
#include <filesystem>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "shell/text_lines.hpp"
#include "tests/structure/space_group_support.hpp"
#include "tests/support/headless_session.hpp"

namespace gittron {
namespace {

using namespace space_group_test;

// The tests put an SPGR card into the global blocks, call M4SPGR with its first item and then read
// what it left behind: the scratch file, the lattice code, the status word and the shown text.
class SpaceGroupCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The blocks are reset first because the unit numbers used below are read from
        // control_block.
        reset_all_blocks();
        set_text_echo_to_stdout(false);
        set_keep_shown_text(true);
        take_shown_text();
        testing_support::use_source_system_folder();
        scratch_ = ::testing::TempDir() + "/space_group_card_test.sct";
        // A scratch file left by an earlier run would add its lines to the ones compared, so it is
        // removed before the unit is opened.
        std::filesystem::remove(scratch_);
        ASSERT_EQ(open_unit(control_block.card_scratch_unit, scratch_, OpenMode::unknown), Io::ok);
    }
    void TearDown() override {
        close_unit(control_block.card_scratch_unit);
        close_unit(control_block.space_group_unit);
        set_keep_shown_text(false);
    }

    std::vector<std::string> scratch_lines() {
        // After writing, the unit stands behind the last line; without the rewind nothing would be
        // read back.
        rewind_unit(control_block.card_scratch_unit);
        std::vector<std::string> lines;
        std::string line;
        while (read_record(control_block.card_scratch_unit, line) == Io::ok) lines.push_back(line);
        return lines;
    }

    std::string scratch_;
};

TEST_F(SpaceGroupCardTest, FoundSymbolWritesItsCardLines) {
    // The plain look-up supplies the expected lines, so this test covers only what M4SPGR adds to
    // it.
    const std::vector<std::string> expected = look_up("Fd-3m#").lines;
    ASSERT_FALSE(expected.empty());
    const int32_t first = set_spgr_card("Fd-3m#");
    // Line and item count are saved once the card is set, to show that M4SPGR hands them back
    // unchanged.
    const FixedText<80> line = command_reader.card_line;
    const int32_t count = item_list.item_count;
    status_word() = kStatusOk;
    EXPECT_EQ(M4SPGR(first), SpaceGroupResult::found);
    EXPECT_EQ(status_word(), kStatusOk);
    EXPECT_EQ(data_set.lattice_code, 4);
    EXPECT_EQ(scratch_lines(), expected);
    EXPECT_EQ(command_reader.card_line, line);
    EXPECT_EQ(item_list.item_count, count);
    EXPECT_EQ(take_shown_text().find("***"), std::string::npos);
}

TEST_F(SpaceGroupCardTest, FailuresWriteNothingAndSayWhy) {
    const struct {
        const char* card;
        SpaceGroupResult result;
        int32_t lattice_code;
        const char* message;
    } cases[] = {
        {"P 1", SpaceGroupResult::trivial_group, 7, ""},  // lattice code as it was
        {"I 9 9", SpaceGroupResult::unknown_symbol, 2, "*** Spacegroup Symbol not known ***"},
        {"Z 2", SpaceGroupResult::unknown_symbol, 7, "*** Spacegroup Symbol not known ***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        data_set.lattice_code = 7;
        const int32_t first = set_spgr_card(c.card);
        status_word() = kStatusOk;
        EXPECT_EQ(M4SPGR(first), c.result);
        EXPECT_EQ(status_word(), kStatusFailed);
        EXPECT_EQ(data_set.lattice_code, c.lattice_code);
        EXPECT_TRUE(scratch_lines().empty());
        // Without a window, shown lines go to the line buffer.
        std::string shown = take_shown_text();
        for (int r = 1; r <= kLineBufferRows; ++r) shown += text_lines.line_buffer[r].str() + "\n";
        // The buffer is cleared for the next case; otherwise the message of "I 9 9" would also
        // satisfy the check for "Z 2".
        reinitialise(text_lines);
        if (*c.message == '\0') {
            EXPECT_EQ(shown.find("***"), std::string::npos) << shown;
        } else {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        }
    }
}

}  // namespace
}  // namespace gittron

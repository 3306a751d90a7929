// Program defaults and the banner.
#include <gtest/gtest.h>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "platform/system_services.hpp"
#include "shell/character_table.hpp"
#include "shell/startup.hpp"
#include "shell/text_lines.hpp"

namespace gittron {
namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
};

TEST_F(StartupTest, DefaultsAndMachineSpeed) {
    SETPRM();
    EXPECT_EQ(control_block.system_code, 5);
    EXPECT_EQ(control_block.raster_system_word, 1);
    EXPECT_EQ(control_block.panel_system_word, 1);
    EXPECT_GE(control_block.machine_speed, 0);
    EXPECT_EQ(control_block.mouse_pause_switch, 1);
    EXPECT_FLOAT_EQ(control_block.mouse_pause, 0.015f);
    EXPECT_FLOAT_EQ(control_block.rotation_step, 1.0f);
    EXPECT_EQ(device_table.device_count, 8);
    EXPECT_EQ(character_table.chars.at(kQuotePosition), '"');
    EXPECT_EQ(character_table.chars.at(kApostrophePosition), '\'');
    EXPECT_EQ(character_table.chars.at(kContinuationPosition), '\\');
}

// The rate is sines per second whatever the loop length; a clock that stands still gives 0.
TEST_F(StartupTest, MachineSpeedIsZeroWhenTheClockDoesNotAdvance) {
    set_test_clock(12.0);
    SETPRM();
    EXPECT_EQ(control_block.machine_speed, 0);
    use_real_clock();
    SETPRM();
    // A sine takes well under a millisecond and well over a nanosecond on any machine.
    EXPECT_GT(control_block.machine_speed, 1000);
    EXPECT_LT(control_block.machine_speed, 1000000000);
}

TEST_F(StartupTest, BannerFillsTheLineBufferUpToItsEndMarker) {
    FSTPGE();
    EXPECT_EQ(text_lines.line_buffer[1].view(), " G I T T R O N  9 9 / MS-Windows");
    EXPECT_EQ(text_lines.line_buffer[2].view(), " *******************************");
    EXPECT_EQ(text_lines.line_buffer[3].view(), " December, 2004");
    EXPECT_TRUE(text_lines.line_buffer[4].blank());
    EXPECT_EQ(text_lines.line_buffer[5].view(), "$$");
}

}  // namespace
}  // namespace gittron

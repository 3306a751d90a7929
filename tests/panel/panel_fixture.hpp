// Fixture of the panel tests that show text: fresh blocks, a headless window with its text
// area, shown lines kept for the test.
#pragma once

#include <gtest/gtest.h>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "shell/text_lines.hpp"

namespace gittron::test {

class PanelTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        headless::reset();
        set_start_up_characters();
        GraphicsWindowSpec spec;
        open_graphics_window(spec);
        shell_words.input_enable = 1;
        shell_words.text_area_switch = 1;
        set_text_echo_to_stdout(false);
        set_keep_shown_text(true);
        take_shown_text();
    }
    void TearDown() override {
        set_keep_shown_text(false);
        reset_all_blocks();
    }
};

}  // namespace gittron::test

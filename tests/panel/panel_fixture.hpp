// Fixture of the panel tests that show text: fresh blocks, a headless window with its text
// area, shown lines kept for the test.
#pragma once

#include <gtest/gtest.h>

#include "common/blocks.hpp"
#include "shell/text_lines.hpp"
#include "support/headless_session.hpp"

namespace gittron::test {

class PanelTextTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::start_headless_session(); }
    void TearDown() override {
        set_keep_shown_text(false);
        reset_all_blocks();
    }
};

}  // namespace gittron::test

// Fixture for window-layer tests: a fresh headless window system, failures collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "platform/window.hpp"

namespace gittron {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::set_failure_handler([this](const std::string& m) { failures.push_back(m); });
        headless::reset();
    }
    void TearDown() override {
        headless::reset();
        headless::set_failure_handler(nullptr);
    }
    // Opens the graphics window of w x h; events are recorded.
    void open_window(int w, int h) {
        GraphicsWindowSpec spec;
        spec.width = w;
        spec.height = h;
        spec.resizable = true;
        spec.callback = [this](const WindowEvent& e) {
            events.push_back(e);
            return 2;
        };
        ASSERT_TRUE(open_graphics_window(spec));
    }
    std::vector<std::string> failures;
    std::vector<WindowEvent> events;
};

}  // namespace gittron

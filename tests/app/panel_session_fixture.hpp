// Fixture of the control panel sessions: a 1216 x 840 window opened as start-up opens it,
// lines typed into the real command reader, and inputs (clicks, keys) fed one at a time
// whenever the panel waits with nothing queued.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/control_block.hpp"
#include "common/panel_state.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_services.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron {

// Inputs fed one at a time whenever the panel waits with nothing queued.
inline std::deque<std::function<void()>>& pending_inputs() {
    static std::deque<std::function<void()>> inputs;
    return inputs;
}

inline void feed_next_input() {
    if (input_may_come() || pending_inputs().empty()) return;
    auto next = std::move(pending_inputs().front());
    pending_inputs().pop_front();
    next();
}

class PanelSession : public testing_support::CommandSessionFixture {
protected:
    void SetUp() override {
        CommandSessionFixture::SetUp();
        use_session_folders();
        // The scratch files that start-up opens (the data-set reader keeps its cards in the first).
        open_unit(control_block.card_scratch_unit, path("gtn99.sct").string(), OpenMode::unknown);
        open_unit(control_block.second_scratch_unit, path("gtn99.sto").string(), OpenMode::unknown);
        // A window of 1216 x 840 opened as start-up opens it.
        testing_support::open_window_as_at_start_up(1220, 872);
        ASSERT_EQ(graphics_width(), 1216);
        ASSERT_EQ(graphics_depth(), 840);
        ASSERT_EQ(control_block.status, 0);
        GRAFTM(GraphicsService::background);
        MOUSEP(0);
        pending_inputs().clear();
        panel_services.idle = feed_next_input;
        // With no input left a read fails the test, and the line is cancelled.
        headless::set_failure_handler([this](const std::string& why) {
            std::fprintf(stderr, "FAIL %s active=%d\n", why.c_str(), panel_state.panel_active);
                    for (const auto& l : log_lines()) std::fprintf(stderr, "LOG %s\n", l.c_str());
            std::abort();
        });
    }
    void TearDown() override {
        headless::set_failure_handler(nullptr);
        panel_services.idle = no_action;
        pending_inputs().clear();
        CommandSessionFixture::TearDown();
    }

    // Window pixel (x, row from the top) of the middle of half column h, quarter q or cell
    // c of grid row r.
    static void at(int r, int h, int& x, int& y) {
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(r, h, h);
        x = (b.left + b.right) / 2;
        y = window_y_max() - (b.bottom + b.top) / 2;
    }
    static void click_half(int r, int h, int button = 1) {
        pending_inputs().push_back([=] {
            int x = 0, y = 0;
            at(r, h, x, y);
            headless::click_mouse(button, x, y);
        });
    }
    // Quarter q of row r: the middle of its pixels.
    static void click_quarter(int r, int q, int button = 1) {
        pending_inputs().push_back([=] {
            const PanelGeometry& g = panel_block.geometry;
            const int32_t left = g.x0 + (q - 1) * g.column_pixels / 4, right = g.x0 + q * g.column_pixels / 4 - 1;
            const PixelBox b = g.box(r, 1, 1);
            headless::click_mouse(button, (left + right) / 2, window_y_max() - (b.bottom + b.top) / 2);
        });
    }
    static void type(const std::string& line) {
        pending_inputs().push_back([=] { headless::type_line(line); });
    }
    // Runs typed lines first (the panel is not on yet), then the queued panel inputs, then Q.
    void run(const std::vector<std::string>& typed) {
        type("Q");
        write("gtn99.ini", "Y R\n");
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        for (const auto& line : typed) headless::type_line(line);
        READCO();
    }
    bool logged(const std::string& text) {
        const auto lines = log_lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    bool shows(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    static std::uint32_t pixel(int x, int y_up) { return static_cast<std::uint32_t>(get_pixel(x, window_y_max() - y_up)); }
};

// The line the panel has built so far.
inline std::string message_text() {
    return std::string(message_block.message_line.slice(1, message_block.message_length));
}

// Pixels of a box of the window (y upwards).
inline std::vector<std::uint32_t> pixels_of(const PixelBox& b) {
    std::vector<std::uint32_t> out;
    for (int32_t y = b.bottom; y <= b.top; ++y)
        for (int32_t x = b.left; x <= b.right; ++x) out.push_back(static_cast<std::uint32_t>(get_pixel(x, window_y_max() - y)));
    return out;
}

// The shipped menu with some items' codes changed (each replacement keeps the record's
// columns), written where the session reads it.
inline void write_menu_with(const std::filesystem::path& to, const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string menu = testing_support::read_file(std::filesystem::path(GITTRON_SOURCE_DATA) / "gtn99.mn0");
    for (const auto& [from, into] : changes) {
        const std::size_t at = menu.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        menu.replace(at, from.size(), into);
    }
    std::ofstream(to, std::ios::binary) << menu;
}

}  // namespace gittron

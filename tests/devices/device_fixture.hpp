// Test fixture of the device layer: a headless graphics window of 320 x 240 pixels with the
// screen selected as at start-up (SETDEV, then a black background through GRAFTM(background)).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"

namespace gittron::test {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        reset_all_blocks();
        // Plot files and begin files live in a folder of the test's own.
        // (Folder names must fit the 80 columns of the directory table.)
        static int tests_run = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("gtdev-" + std::to_string(::getpid()) + "-" + std::to_string(++tests_run));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "system");
        std::filesystem::create_directories(folder_ / "user");
        use_folders();
        set_text_echo_to_stdout(false);
        set_keep_shown_text(true);
        take_shown_text();
        GraphicsWindowSpec spec;
        spec.width = width_;
        spec.height = height_;
        ASSERT_TRUE(open_graphics_window(spec));
        select_region(1);
        device_table.window_x_limit = width_ - 1;
        device_table.window_y_limit = height_ - 1;
        device_table.entry[1].x_limit = width_ - 1;
        device_table.entry[1].y_limit = height_ - 1;
        device_table.device_count = 8;
        shell_words.input_enable = 1;
        SETDEV();
        ASSERT_EQ(control_block.status, 0);
        pen.entry_index = 0;
        pen.entry_r = pen.entry_g = pen.entry_b = 0;
        GRAFTM(GraphicsService::background);
    }
    void TearDown() override {
        set_keep_shown_text(false);
        close_graphics_window();
        std::filesystem::remove_all(folder_);
    }
    void use_folders() {
        const std::string user = (folder_ / "user").string() + "/";
        set_folder(kSystemFolder, (folder_ / "system").string() + "/");
        set_folder(kUserFolder, user);
        // Plot files without a folder of their own go to the user folder, as ".ps".
        file_name_block.stored_names[5] = user;
        file_name_block.stored_name_lengths[5] = static_cast<int32_t>(user.size());
        file_name_block.stored_extensions[5] = ".ps";
        file_name_block.stored_extension_lengths[5] = 3;
    }
    static void set_folder(int row, const std::string& path) {
        directory_table.rows[row] = path;
        directory_table.lengths[row] = static_cast<int32_t>(path.size());
    }
    // Pixel of the graphics window at device point (x, y), y upwards.
    static std::uint32_t device_pixel(int x, int y) {
        return static_cast<std::uint32_t>(get_pixel(x, window_y_max() - y));
    }
    static std::uint32_t palette_colour(int index) { return static_cast<std::uint32_t>(palette.packed[index + 1]); }
    // Selects device n with resolution code r as the parameter changer does.
    static void select_device(int n, int r = 0, int args = 1);

    std::filesystem::path folder_;
    int width_ = kScreenWidth;
    int height_ = kScreenHeight;
};

// The device fixture on a 1280 x 1024 screen, for plot files: a plot file left open is
// finished at the end.
class PlotDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        width_ = 1280;
        height_ = 1024;
        DeviceTest::SetUp();
    }
    void TearDown() override {
        if (parameters.open_plot_file_device != 0) INTEP(PictureControl::end);
        close_all_units();
        DeviceTest::TearDown();
    }
};

inline void DeviceTest::select_device(int n, int r, int args) {
    command_reader.argument_count = args;
    DeviceChoice choice = choice_in_force(typed_codes(args));
    choice.number = n;
    choice.resolution = r;
    gittron::select_device(choice);
}

}  // namespace gittron::test

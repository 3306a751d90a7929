// Test fixture of whole pictures into PostScript files: a headless 1280 x 1024 screen, and
// for every picture a fresh start with the PostScript device and a new plot file.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "../devices/device_fixture.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_layer.hpp"
#include "platform/runtime_units.hpp"

namespace gittron::test {

class PostScriptPictureTest : public DeviceTest {
protected:
    void SetUp() override {
        width_ = 1280;
        height_ = 1024;
        DeviceTest::SetUp();
    }
    void TearDown() override {
        if (parameters.open_plot_file_device != 0) INTEP(2);
        close_all_units();
        DeviceTest::TearDown();
    }
    // Starts afresh (blocks reset, a new folder) with the PostScript device selected;
    // returns the path of its plot file.
    std::string fresh_postscript_file() {
        TearDown();
        SetUp();
        device_table.shading_tens = 1;
        select_device(6, 1, 3);
        EXPECT_EQ(control_block.status, 0);
        return unit_path(control_block.plot_file_unit);
    }
    // Ends the picture file and returns its text.
    static std::string finish_postscript_file(const std::string& path) {
        INTEP(2);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace gittron::test

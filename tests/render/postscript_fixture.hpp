// Test fixture of whole pictures into PostScript files: a headless 1280 x 1024 screen, and
// for every picture a fresh start with the PostScript device and a new plot file.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_layer.hpp"
#include "platform/runtime_units.hpp"
#include "support/png_image.hpp"
#include "support/run_tool.hpp"

namespace gittron::test {

inline bool ghostscript_present() {
    return std::filesystem::exists("/usr/bin/gs") || std::filesystem::exists("/usr/local/bin/gs");
}

// Renders a PostScript file with Ghostscript at `dpi` and compares it with the reviewed
// picture tests/golden/<name>.png (written for review when missing or when
// GITTRON_UPDATE_GOLDEN is set).
inline void expect_matches_golden(const std::string& ps, const std::string& name, int dpi) {
    const std::string ppm = ps + ".ppm";
    ASSERT_EQ(run_tool({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r" + std::to_string(dpi), "-sDEVICE=ppmraw",
                        "-sOutputFile=" + ppm, ps}),
              0)
        << name;
    RgbImage now;
    ASSERT_TRUE(read_ppm(ppm, now)) << name;
    const std::string golden_path = std::string(GITTRON_TEST_DATA) + "/golden/" + name + ".png";
    if (std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr || !std::filesystem::exists(golden_path)) {
        ASSERT_TRUE(write_png(golden_path, now));
        ADD_FAILURE() << "wrote " << golden_path << ": review it and run again";
        return;
    }
    RgbImage golden;
    ASSERT_TRUE(read_png(golden_path, golden)) << golden_path;
    ASSERT_EQ(golden.width, now.width) << name;
    ASSERT_EQ(golden.height, now.height) << name;
    int differing = 0;
    for (size_t i = 0; i < now.pixels.size(); ++i) differing += now.pixels[i] != golden.pixels[i];
    EXPECT_EQ(differing, 0) << name;
}

class PostScriptPictureTest : public PlotDeviceTest {
protected:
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
        INTEP(PictureControl::end);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace gittron::test

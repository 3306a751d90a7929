// A picture compared with its reviewed PNG in tests/golden/ (GITTRON_UPDATE_GOLDEN=1, or a
// missing file, writes it for review and fails).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/png_image.hpp"

namespace gittron::test {

inline void expect_golden_picture(const RgbImage& now, const std::string& name) {
    const std::string golden_path = std::string(GITTRON_TEST_DATA) + "/golden/" + name;
    if (std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr || !std::filesystem::exists(golden_path)) {
        ASSERT_TRUE(write_png(golden_path, now));
        FAIL() << "wrote " << golden_path << ": review it and run again";
    }
    RgbImage golden;
    ASSERT_TRUE(read_png(golden_path, golden)) << golden_path;
    ASSERT_EQ(golden.width, now.width);
    ASSERT_EQ(golden.height, now.height);
    EXPECT_TRUE(golden.pixels == now.pixels) << "the picture differs from " << golden_path;
}

}  // namespace gittron::test

// The widest free sector around a labelled ball, including intervals that wrap through 0.
#include <gtest/gtest.h>

#include <vector>

#include "common/blocks.hpp"
#include "render/label/label_sectors.hpp"

namespace gittron {
namespace {

// Entries are thousandths of a radian: a negative one opens a blocked interval, the next positive
// one closes it. For {-1000, 3000} the free span runs from 3000 round to 1000 + 6283, and its
// middle, 5141, gives the 5.141 expected. An empty list and a fully blocked turn both give a
// quarter turn, so only no_free_sector tells them apart.
TEST(LabelSectors, WidestFreeSectorBisector) {
    const struct {
        const char* what;
        std::vector<int32_t> entries;
        float angle;
        int32_t no_free;
    } cases[] = {
        {"empty list", {}, 1.5707964f, 0},
        {"one interval", {-1000, 3000}, 5.141f, 0},
        {"single directions", {1000, 3000}, 5.141f, 0},
        {"tags are stripped", {-21000, 33000}, 5.141f, 0},
        {"a tagged start at 0 becomes 1", {-10000, 2000}, 4.142f, 0},
        {"interval through 0 ends", {-5000, 1000}, 3.0f, 0},
        {"interval through 0 from the smallest start", {-1000, 500}, 0.75f, 0},
        {"interval through 0 covering the first direction", {300, -5000, 1000}, 3.0f, 0},
        {"equal ends: the span behind is free", {-1000, 2000, -2000, 3000, -3500, 1000}, 2.5f, 0},
        {"whole turn blocked", {-1000, 1000}, 1.5707964f, 1},
    };
    for (const auto& c : cases) {
        reset_all_blocks();
        LabelSectors& l = label_sectors;
        l.count = static_cast<int32_t>(c.entries.size());
        // The block's entries count from 1, hence the shift from the vector's index.
        for (size_t i = 0; i < c.entries.size(); ++i) l.entries[static_cast<int>(i) + 1] = c.entries[i];
        DELBER();
        EXPECT_FLOAT_EQ(l.label_angle, c.angle) << c.what;
        EXPECT_EQ(l.no_free_sector, c.no_free) << c.what;
    }
}

}  // namespace
}  // namespace gittron

// The label position word: round trips, the cleared offsets, and half diagonals of 1.00 or
// more, which must not spill into the layout and fit digits.
#include <gtest/gtest.h>

#include "render/label/label_position_word.hpp"

namespace gittron {
namespace {

TEST(LabelPositionWord, RoundTripsAndLimits) {
    const struct {
        int32_t fit, layout;
        float d, ox, oy;
        int32_t size;
        float back_x, back_y;
    } cases[] = {
        {0, 0, 0.425f, 1.234f, -0.555f, 42, 1.23f, -0.56f},  // half away from zero
        {-1, 1, 0.05f, -4.99f, 4.99f, 5, -4.99f, 4.99f},
        {1, 1, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f},
        {0, 0, 0.3f, 5.0f, 0.2f, 30, 0.0f, 0.0f},           // one offset too large: both cleared
        {-1, 0, 1.0f, 0.5f, 0.5f, 99, 0.5f, 0.5f},          // D >= 1 keeps two digits
        {0, 1, 7.3f, -0.5f, 0.25f, 99, -0.5f, 0.25f},
        {1, 1, 1.0e9f, 0.1f, 0.1f, 99, 0.1f, 0.1f},         // no overflow of the word
    };
    for (const auto& c : cases) {
        const int32_t w = pack_label_position(c.fit, c.layout, c.d, c.ox, c.oy);
        ASSERT_GT(w, 0) << c.d;
        const LabelPosition p = unpack_label_position(w);
        EXPECT_EQ(p.fit_mode, c.fit) << c.d;
        EXPECT_EQ(p.layout, c.layout) << c.d;
        EXPECT_EQ(p.half_diagonal, c.size) << c.d;
        EXPECT_FLOAT_EQ(p.offset_x, c.back_x) << c.d;
        EXPECT_FLOAT_EQ(p.offset_y, c.back_y) << c.d;
    }
    EXPECT_EQ(pack_label_position(0, 0, 0.0f, 0.0f, 0.0f), 200500500);
}

}  // namespace
}  // namespace gittron

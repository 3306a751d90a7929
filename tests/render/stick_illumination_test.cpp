// Closed-form rules of the stick surface illumination.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <memory>

#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_illumination.hpp"

namespace gittron {
namespace {

class StickIlluminationTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        // Light from the viewer: third light-matrix row and tilted light along +z.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) cx.ball.tilted_light_matrix(i, j) = i == j ? 1.0f : 0.0f;
        cx.ball.tilted_light[1] = 0.0f;
        cx.ball.tilted_light[2] = 0.0f;
        cx.ball.tilted_light[3] = 1.0f;
        cx.colour.shading.diffuse_level = 0.6f;
        cx.colour.shading.base_level = 0.3f;  // edge term m = 0
        cx.colour.shading.peak_level = 0.9f;
        cx.colour.shading.mean_level = 0.5f;
        cx.colour.shading.highlight_level = -1.0f;  // no highlight unless a case asks
        cx.colour.shading.cue_factor = 4.0f;
        stick_light.normal_length = 1.0f;
        stick_light.intensity = 0.123f;
        parameters.outline_line_count = 0;  // no outline emphasis unless a case asks
    }
    float light_point(float nx, float ny, float nz) {
        const float p[3] = {nx, ny, nz}, o[3] = {0, 0, 0};
        begin_picture_settings();
        STABOB(cx, stick_light, shading_code, p, o);
        return stick_light.intensity;
    }
    std::unique_ptr<DrawingContext> owned_ = std::make_unique<DrawingContext>();
    DrawingContext& cx = *owned_;   // the ball's light frame
    StickIllumination stick_light;  // the words of the stick being lit
    int32_t shading_code = 0;       // the device shading code of the ball being drawn
};

TEST_F(StickIlluminationTest, LitAndDarkSides) {
    struct Case {
        float n[3];
        int32_t style;
        float across;
        int32_t shading_code;
        float expect;
        int32_t skip;
    };
    // R = |1 - c/|N||, I = a R + b, times g = (1 - m) contrast f e + m + 0.9 with m = 0.
    const Case cases[] = {
        {{0, 0, 1}, 1, 0.0f, 1, 0.3f * 0.9f, 0},                    // facing the light: R = 0
        {{1, 0, 0}, 1, 0.0f, 1, 0.9f * 0.9f, 1},                    // perpendicular counts as lit
        {{1, 0, 0}, 1, 1.0f, 1, 0.9f * (0.22f + 0.9f), 1},          // edge of the stick
        {{1, 0, 0}, 1, 1.0f, 0, 0.9f * (0.5f + 0.9f), 1},           // shading code 0: factor 0.5
        {{1, 0, 0}, -1, 1.0f, 1, 0.9f, 0},                          // negative style: plain a R + b
        {{0, 0, -1}, 1, 0.0f, 1, 0.9f * 0.9f, 1},                   // dark side
    };
    for (const Case& c : cases) {
        stick_light.signed_style_code = c.style;
        stick_light.across = c.across;
        shading_code = c.shading_code;
        EXPECT_NEAR(light_point(c.n[0], c.n[1], c.n[2]), c.expect, 1e-5) << c.n[0] << c.n[2] << c.style;
        if (c.style >= 0) {
            EXPECT_EQ(stick_light.skip_shadow_test, c.skip) << c.n[0] << c.n[2];
        }
    }
}

TEST_F(StickIlluminationTest, LightingSwitchOffKeepsTheIntensity) {
    stick_light.lighting_switch = 0;
    EXPECT_FLOAT_EQ(light_point(1, 0, 0), 0.123f);
    // The dark side still takes the dark intensity.
    EXPECT_FLOAT_EQ(light_point(0, 0, -1), 0.9f);
}

TEST_F(StickIlluminationTest, HighlightAndOutlineEmphasis) {
    // Reflection vector along the light: q = K - (s - (v.N) c) with s = 1 + 0, v.N = 1, c = 1.
    stick_light.reflection[2] = 1.0f;
    stick_light.reflection_offset = 1.0f;
    cx.colour.shading.highlight_level = 0.5f;  // q = 0.5
    const float base = 0.3f * 0.9f;
    EXPECT_NEAR(light_point(0, 0, 1), 0.3f / (0.25f * 4.0f + 1.0f) * 0.9f, 1e-5);
    cx.colour.shading.highlight_level = -1.0f;
    parameters.outline_line_count = 1;
    stick_light.line_counter = 0;
    EXPECT_NEAR(light_point(0, 0, 1), (1.0f - base) * 0.4f + base, 1e-5);
    EXPECT_GE(stick_light.maximum_intensity, (1.0f - base) * 0.4f + base - 1e-6f);
}

}  // namespace
}  // namespace gittron

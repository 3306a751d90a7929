// Picture scale and page layout: FACBER's fits, kept scales, stereo halves, tiles and
// drawing areas, SIZEXY's perspective failures (messages 305 / -305), the page turn,
// and the guards against extents that are zero.
#include <cmath>
#include <string>

#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/picture_scale.hpp"
#include "tests/structure/view_support.hpp"

namespace gittron {
namespace {

using namespace view_testing;

class PictureScaleTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        device_table.picture_scale = 40.0f;
    }
    // A model whose extent (radii included) is -5..5 in x and -2..2 in y.
    static void load_box_model() {
        add_atom(kCarbon, 1, -4.5, -1.5, 0.0, 0.5f);
        add_atom(kCarbon, 2, 4.5, 1.5, 0.0, 0.5f);
        add_atom(kCarbon, 3, 1.0, 0.0, 0.0, 0.5f);
        add_atom(kCarbon, 4, 30.0, 30.0, 0.0, 0.5f, -1000);  // not drawn: ignored
    }
    // A model whose extent is -10..10 in x and -8..8 in y.
    static void load_large_model() {
        add_atom(kCarbon, 1, -9.0, -7.0, 0.0, 1.0f);
        add_atom(kCarbon, 2, 9.0, 7.0, 0.0, 1.0f);
    }
    static void expect_scale(float f, float x0, float y0) {
        EXPECT_NEAR(scale_factor(), f, 1e-5f);
        EXPECT_NEAR(picture_origin_x(), x0, 1e-4f);
        EXPECT_NEAR(picture_origin_y(), y0, 1e-4f);
    }
};

// F = 0 with the window 24 x 18 and margins 1: ratios 22/10 and 16/4, so F = 2.2,
// x0 = 1 + 5 * 2.2 = 12 and y centred: 4.6 + 2 * 2.2 = 9.
TEST_F(PictureScaleTest, FitAndPlaceExample) {
    load_box_model();
    FACBER(1);
    EXPECT_EQ(status_word(), 0);
    expect_scale(2.2f, 12.0f, 9.0f);
    EXPECT_EQ(scale_words.automatic_scale_flag, 1);
    const FixedArray<float, 5>& e = parameters.model_extent_xy;
    EXPECT_FLOAT_EQ(e[1], -5.0f);
    EXPECT_FLOAT_EQ(e[2], -2.0f);
    EXPECT_FLOAT_EQ(e[3], 5.0f);
    EXPECT_FLOAT_EQ(e[4], 2.0f);
    EXPECT_NEAR(colour_tables.plot_scale, 2.2f * 40.0f, 1e-3f);
    EXPECT_NEAR(colour_tables.plot_origin_x, 12.0f * 40.0f, 1e-2f);
    EXPECT_NEAR(colour_tables.plot_origin_y, 9.0f * 40.0f, 1e-2f);
    // The restore puts back the requested automatic scale and the old origin.
    FACBER(2);
    expect_scale(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(colour_tables.plot_scale, 0.0f);
}

TEST_F(PictureScaleTest, ScreenOffsetsShiftThePlotOrigin) {
    load_box_model();
    control_block.plot_shift[0] = 7.0f;
    control_block.plot_shift[1] = -3.0f;
    FACBER(1);
    EXPECT_NEAR(colour_tables.plot_origin_x, 12.0f * 40.0f - 7.0f, 1e-2f);
    EXPECT_NEAR(colour_tables.plot_origin_y, 9.0f * 40.0f + 3.0f, 1e-2f);
}

TEST_F(PictureScaleTest, NoDrawnAtomGivesSmallestScale) {
    FACBER(1);
    EXPECT_EQ(status_word(), 0);
    EXPECT_FLOAT_EQ(scale_factor(), 0.01f);
    EXPECT_FLOAT_EQ(parameters.model_extent_xy[1], 10000.0f);
    EXPECT_FLOAT_EQ(parameters.model_extent_xy[3], -10000.0f);
}

// F = -1: origin centred in the window, largest factor that keeps the extent inside.
TEST_F(PictureScaleTest, FitAboutCentredOrigin) {
    load_box_model();
    scale_factor() = -1.0f;
    FACBER(1);
    expect_scale(2.2f, 12.0f, 9.0f);
    FACBER(2);
    // F < -1.001 fits about the current origin: (4, 9) leaves 3 cm to the left of x = 0.
    scale_factor() = -2.0f;
    picture_origin_x() = 4.0f;
    picture_origin_y() = 9.0f;
    FACBER(1);
    expect_scale(0.6f, 4.0f, 9.0f);
}

TEST_F(PictureScaleTest, NegativeMarginAllowsFullSizeBalls) {
    load_box_model();
    scale_words.margin_x = -1.0f;
    FACBER(1);
    // Reduced radii (model code 0) counted five times: x from -7 to 7, y from -4 to 4.
    EXPECT_FLOAT_EQ(parameters.model_extent_xy[1], -7.0f);
    EXPECT_FLOAT_EQ(parameters.model_extent_xy[4], 4.0f);
    EXPECT_NEAR(scale_factor(), 22.0f / 14.0f, 1e-5f);
}

TEST_F(PictureScaleTest, FixedScaleIsKeptAndAdapted) {
    load_box_model();
    scale_factor() = 1.5f;
    picture_origin_x() = 3.0f;
    picture_origin_y() = 4.0f;
    FACBER(1);
    expect_scale(1.5f, 3.0f, 4.0f);
    EXPECT_EQ(scale_words.automatic_scale_flag, 0);
    FACBER(2);
    // A replayed window of another size multiplies the fixed scale for the picture only.
    stand_in_parameters.window_adaptation_mark = 26;
    parameters.frame_fit_x = 0.5f;
    FACBER(1);
    expect_scale(0.75f, 3.0f, 4.0f);
    FACBER(2);
    expect_scale(1.5f, 3.0f, 4.0f);
    // A locked computed scale counts as automatic and is not adapted.
    scale_words.scale_lock = 1;
    FACBER(1);
    EXPECT_EQ(scale_words.automatic_scale_flag, 1);
    expect_scale(1.5f, 3.0f, 4.0f);
}

// Stereo halves: code 5 the left half, -5 the right half; orientation code 10 splits
// the window into a bottom and a top half.
TEST_F(PictureScaleTest, StereoHalves) {
    load_box_model();
    struct Case {
        int32_t stereo, orientation;
        float f, x0, y0;
    };
    const Case cases[] = {
        {5, 0, 1.0f, 6.0f, 9.0f},      // window x 1..11: F = 10/10, y centred on 1..17
        {-5, 0, 1.0f, 18.0f, 9.0f},    // window x 13..23
        {5, 10, 1.75f, 12.0f, 4.5f},   // bottom: y 1..8, F = 7/4, x centred
        {-5, 10, 1.75f, 12.0f, 13.5f}, // top: y 10..17
        {5, 20, 1.0f, 18.0f, 9.0f},    // two quarter turns: the halves change sides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stereo << " / " << c.orientation);
        parameters.stereo_code = c.stereo;
        parameters.label_word_2 = c.orientation;
        FACBER(-1);
        expect_scale(c.f, c.x0, c.y0);
        FACBER(-2);
    }
}

// Tiles: the whole picture's origin goes to the frame centre, each tile is shifted.
TEST_F(PictureScaleTest, TilesShiftTheOrigin) {
    load_box_model();
    PictureFrame& frame = device_table.frame;
    frame.lower_left_x = 1.0f;
    frame.lower_left_y = 1.0f;
    frame.upper_right_x = 23.0f;
    frame.upper_right_y = 17.0f;
    panel_state.enhancement_factor = 2;
    panel_state.tile_column = 1;
    panel_state.tile_row = 1;
    scale_words.tile_width = 12.0f;
    scale_words.tile_height = 9.0f;
    scale_words.margin_x = 0.0f;
    scale_words.margin_y = 0.0f;
    FACBER(1);
    // Frame 1..23 x 1..17 without margins: F = 2.2, whole origin (12, 9).
    EXPECT_NEAR(frame.centre_x, 12.0f, 1e-4f);
    EXPECT_NEAR(frame.centre_y, 9.0f, 1e-4f);
    expect_scale(2.2f, 0.0f, 0.0f);
    FACBER(2);
    // With a fixed scale the tile's origin comes from the frame centre.
    scale_factor() = 1.0f;
    panel_state.tile_row = 0;
    FACBER(1);
    expect_scale(1.0f, 0.0f, 9.0f);
}

// A fixed scale with x0 = 1000 centres the origin and keeps the centre after the
// picture; 1001 to 1004 walk the four areas of a 2 x 2 picture.
TEST_F(PictureScaleTest, DrawingAreas) {
    load_large_model();
    scale_factor() = 1.5f;
    picture_origin_x() = 1000.0f;
    FACBER(1);
    expect_scale(1.5f, 12.0f, 9.0f);
    FACBER(2);
    expect_scale(1.5f, 12.0f, 9.0f);

    struct Area {
        float asked, x0, y0;
    };
    // Size 20 * 1.5 + 2 = 32 cm by 16 * 1.5 + 2 = 26 cm: 2 x 2 areas of 24 x 18 cm.
    const Area areas[] = {{1001, 24.0f, 18.0f}, {1002, 0.1f, 18.0f}, {1003, 0.1f, 0.1f}, {1004, 24.0f, 0.1f}};
    for (const Area& a : areas) {
        SCOPED_TRACE(a.asked);
        picture_origin_x() = a.asked;
        picture_origin_y() = 0.0f;
        FACBER(1);
        EXPECT_EQ(status_word(), 0);
        expect_scale(1.5f, a.x0, a.y0);
        EXPECT_EQ(scale_words.area_count, 4);
        FACBER(2);
        EXPECT_FLOAT_EQ(picture_origin_x(), a.asked);
    }
}

TEST_F(PictureScaleTest, AreaNumberIsLoweredToTheCount) {
    add_atom(kCarbon, 1, -20.0, -1.0, 0.0, 1.0f);
    add_atom(kCarbon, 2, 20.0, 1.0, 0.0, 1.0f);
    scale_factor() = 1.5f;  // 42 * 1.5 + 2 = 65 cm: 3 areas across, 1 up
    int n = 7;
    ORGBER(n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(scale_words.area_count, 3);
    // Area 3: the third area of the first row.
    EXPECT_NEAR(picture_origin_x(), 12.0f + 24.0f - 2.0f * 23.9f, 1e-4f);
    EXPECT_NEAR(scale_words.picture_size_x, 65.0f, 1e-4f);
    EXPECT_NEAR(scale_words.picture_size_y, 8.0f, 1e-4f);
    // Layout advice: same count up to (3 * 24 - 2) / 42 * 0.99, one area less at
    // (2 * 24 - 2) / 42 * 0.99 cm per Angstrom.
    EXPECT_NEAR(scale_words.fewer_count_factor, 46.0f / 42.0f * 0.99f, 1e-5f);
    EXPECT_NEAR(scale_words.same_count_factor, 70.0f / 42.0f * 0.99f, 1e-5f);
}

TEST_F(PictureScaleTest, FitAtAnyOrientation) {
    add_atom(kCarbon, 1, 3.0, 0.0, 4.0);
    add_atom(kCarbon, 2, -1.0, 1.0, 1.0);
    FACBER(3);
    EXPECT_EQ(status_word(), 0);
    EXPECT_FLOAT_EQ(parameters.model_extent_xy[5], 5.0f);
    expect_scale(9.0f / 5.0f, 12.0f, 9.0f);
    FACBER(2);
    // In perspective the outline of the sphere seen from D is larger.
    parameters.perspective_flag = 1;
    parameters.viewing_distance = 20.0f;
    FACBER(3);
    const double r = 5.0 / std::sin(std::acos(5.0 / 20.0));
    EXPECT_NEAR(parameters.model_extent_xy[5], r, 1e-5);
    EXPECT_NEAR(scale_factor(), 9.0 / r, 1e-5);
}

// An atom at 95 % of the viewing distance or beyond: message 305, or -305 under
// FACBER(3); F and the origin stay. A fixed scale does not measure the model.
TEST_F(PictureScaleTest, PerspectiveFailureMessages) {
    load_box_model();
    add_atom(kOxygen, 5, 0.0, 0.0, 9.6);
    parameters.perspective_flag = 1;
    parameters.viewing_distance = 10.0f;
    picture_origin_x() = 2.0f;
    FACBER(1);
    EXPECT_EQ(status_word(), 1);
    EXPECT_NE(shown().find("Increase view dist. or use fixed scale factor"), std::string::npos);
    expect_scale(0.0f, 2.0f, 0.0f);
    FACBER(2);

    FACBER(3);
    EXPECT_EQ(status_word(), 1);
    EXPECT_NE(shown().find("Increase view distance"), std::string::npos);
    expect_scale(0.0f, 2.0f, 0.0f);
    FACBER(2);

    scale_factor() = 1.0f;
    FACBER(1);
    EXPECT_EQ(status_word(), 0);
    expect_scale(1.0f, 2.0f, 0.0f);
    FACBER(2);

    // Within the distance the extent is divided by 1 - z/D.
    atom_table.z[5] = 5.0f;
    atom_table.radius[5] = 0.5f;
    atom_table.x[5] = 5.0f;
    scale_factor() = 0.0f;
    FACBER(1);
    EXPECT_EQ(status_word(), 0);
    EXPECT_FLOAT_EQ(parameters.model_extent_xy[3], 11.0f);  // (5 + 0.5) / 0.5
}

// The page turn is applied for the picture and removed afterwards; the model comes
// back exactly, also when the turn code changed in between.
TEST_F(PictureScaleTest, PageTurnIsUndoneAfterThePicture) {
    load_cell(cubic_cell(3.0));
    const std::vector<Vec> before = positions();
    scale_words.page_turn_code = 1;
    FACBER(1);
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        const Vec& p = before[static_cast<std::size_t>(i - 1)];
        expect_near(position(i), Vec{-p[1], p[0], p[2]}, 0.0);
    }
    FACBER(1);  // applying twice has no effect
    EXPECT_EQ(positions(), [&] {
        std::vector<Vec> t;
        for (const Vec& p : before) t.push_back(Vec{-p[1], p[0], p[2]});
        return t;
    }());
    scale_words.page_turn_code = 3;
    FACBER(2);
    expect_model(before, 0.0);
    FACBER(2);  // removing twice has no effect
    expect_model(before, 0.0);

    for (int t = 0; t <= 3; ++t) {
        scale_words.page_turn_code = t;
        FACBER(1);
        FACBER(2);
        expect_model(before, 0.0);
    }
    // A negative mode neither applies nor removes the turn.
    scale_words.page_turn_code = 2;
    FACBER(-1);
    expect_model(before, 0.0);
    FACBER(-2);
    expect_model(before, 0.0);
}

// Zero extents from an empty or flat model or a window without size: the fit does
// nothing (F and origin unchanged), says why, and sets the status word.
TEST_F(PictureScaleTest, ZeroExtentsAreRefused) {
    struct Case {
        const char* name;
        int mode;
        void (*set_up)();
        const char* message;
    };
    const Case cases[] = {
        {"empty model, any orientation", 3, [] {}, "Model has no extent"},
        {"one atom at the origin", 3, [] { add_atom(kCarbon, 1, 0, 0, 0, 0.0f); }, "Model has no extent"},
        {"one point atom", 1, [] { add_atom(kCarbon, 1, 2, 3, 0, 0.0f); }, "Model has no extent"},
        {"point atom at the origin, fit about origin", 1,
         [] {
             add_atom(kCarbon, 1, 0, 0, 0, 0.0f);
             scale_factor() = -1.0f;
         },
         "Model has no extent"},
        {"window without width", 1,
         [] {
             load_box_model();
             parameters.window_x_hi = parameters.window_x_lo;
         },
         "Picture window has no extent"},
        {"window without height, any orientation", 3,
         [] {
             load_box_model();
             parameters.window_y_hi = 0.0f;
         },
         "Picture window has no extent"},
        {"drawing area in a window without size", 1,
         [] {
             load_box_model();
             scale_factor() = 2.0f;
             picture_origin_x() = 1002.0f;
             parameters.window_x_hi = 0.0f;
         },
         "Picture window has no extent"},
        {"perspective without viewing distance", 1,
         [] {
             load_box_model();
             parameters.perspective_flag = 1;
         },
         "Increase view dist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_blocks();
        device_table.picture_scale = 40.0f;
        shown();
        c.set_up();
        const float f = scale_factor(), x0 = picture_origin_x(), y0 = picture_origin_y();
        colour_tables.plot_scale = 123.0f;
        FACBER(c.mode);
        EXPECT_EQ(status_word(), 1);
        EXPECT_NE(shown().find(c.message), std::string::npos);
        EXPECT_EQ(scale_factor(), f);
        EXPECT_EQ(picture_origin_x(), x0);
        EXPECT_EQ(picture_origin_y(), y0);
        EXPECT_EQ(colour_tables.plot_scale, 123.0f);
        EXPECT_TRUE(std::isfinite(parameters.model_extent_xy[1]));
        FACBER(2);
        EXPECT_EQ(scale_factor(), f);
    }
}

// A model without width along one axis is fitted along the other.
TEST_F(PictureScaleTest, FlatModelFitsAlongTheOtherAxis) {
    add_atom(kCarbon, 1, -5.0, 0.0, 0.0, 0.0f);
    add_atom(kCarbon, 2, 5.0, 0.0, 0.0, 0.0f);
    FACBER(1);
    EXPECT_EQ(status_word(), 0);
    expect_scale(2.2f, 12.0f, 9.0f);
    FACBER(2);
    // Fit about the centred origin: the y edges at 0 set no limit.
    scale_factor() = -1.0f;
    FACBER(1);
    EXPECT_EQ(status_word(), 0);
    expect_scale(2.2f, 12.0f, 9.0f);
}

}  // namespace
}  // namespace gittron

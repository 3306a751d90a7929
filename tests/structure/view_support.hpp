// Shared fixture of the view-geometry and picture-scale tests: a headless graphics
// window whose shown lines are collected, a small model filled directly into the atom
// table, and a double-precision oracle of turns about axes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "shell/text_lines.hpp"
#include "support/headless_session.hpp"

namespace gittron::view_testing {

using Vec = std::array<double, 3>;
using Mat = std::array<std::array<double, 3>, 3>;

inline constexpr int32_t kCorner = 1;
inline constexpr int32_t kCarbon = 3;
inline constexpr int32_t kOxygen = 15;

inline Mat identity() { return Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Right-handed turn by angle about screen axis 1, 2, 3 (x, y, z).
inline Mat axis_turn(int axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
        case 1:
            return Mat{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
        case 2:
            return Mat{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
        default:
            return Mat{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
    }
}

inline Vec mat_apply(const Mat& m, const Vec& v) {
    Vec r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

inline Mat multiply(const Mat& a, const Mat& b) {
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// Rodrigues' formula on a vector: v cos + (k x v) sin + k (k . v)(1 - cos), k a unit axis.
inline Vec rodrigues(const Vec& k, double angle, const Vec& v) {
    const double c = std::cos(angle), s = std::sin(angle);
    const Vec cross{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    const double dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    Vec r{};
    for (int i = 0; i < 3; ++i) r[i] = v[i] * c + cross[i] * s + k[i] * dot * (1.0 - c);
    return r;
}

inline Vec position(int32_t i) { return Vec{atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }

inline std::vector<Vec> positions() {
    std::vector<Vec> p;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) p.push_back(position(i));
    return p;
}

inline int32_t add_atom(int32_t element, int32_t label, double x, double y, double z, float radius = 0.3f,
                        int32_t colour = 1000) {
    const int32_t n = ++atom_table.atom_count;
    atom_table.element_code[n] = element;
    atom_table.label_code[n] = label;
    atom_table.colour_code[n] = colour;
    atom_table.flag_word[n] = 90000;
    atom_table.radius[n] = radius;
    atom_table.x[n] = static_cast<float>(x);
    atom_table.y[n] = static_cast<float>(y);
    atom_table.z[n] = static_cast<float>(z);
    return n;
}

// Cell edges a, b, c as Cartesian vectors (rows).
using Cell = std::array<Vec, 3>;

inline Vec cartesian(const Cell& cell, double u, double v, double w) {
    Vec r{};
    for (int k = 0; k < 3; ++k) r[k] = u * cell[0][k] + v * cell[1][k] + w * cell[2][k];
    return r;
}

// The eight corner pseudo-atoms in the builder's order (serials 1..8) and two atoms.
inline void load_cell(const Cell& cell) {
    const double f[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    for (int k = 0; k < 8; ++k) {
        const Vec p = cartesian(cell, f[k][0], f[k][1], f[k][2]);
        add_atom(kCorner, k + 1, p[0], p[1], p[2], 0.05f, 12000);
    }
    Vec p = cartesian(cell, 0.25, 0.25, 0.25);
    add_atom(kCarbon, 1000001, p[0], p[1], p[2], 0.4f);
    p = cartesian(cell, 0.5, 0.1, 0.8);
    add_atom(kOxygen, 1000002, p[0], p[1], p[2], 0.35f);
}

inline Cell cubic_cell(double a) { return Cell{{{a, 0, 0}, {0, a, 0}, {0, 0, a}}}; }

class ViewFixture : public ::testing::Test {
protected:
    // Every block back to its start, with the text lines of the window kept on.
    static void reset_blocks() {
        reset_all_blocks();
        testing_support::keep_shown_lines();
    }
    void SetUp() override { testing_support::start_headless_session(); }
    void TearDown() override {
        testing_support::stop_keeping_shown_lines();
        close_graphics_window();
    }
    std::string shown() { return take_shown_text(); }

    static void expect_near(const Vec& got, const Vec& want, double tolerance = 2e-5) {
        for (int k = 0; k < 3; ++k) {
            const double scale = std::max(1.0, std::fabs(want[k]));
            EXPECT_NEAR(got[k], want[k], tolerance * scale) << "component " << k;
        }
    }
    // Every atom compared with the oracle's positions.
    static void expect_model(const std::vector<Vec>& want, double tolerance = 2e-5) {
        ASSERT_EQ(static_cast<int32_t>(want.size()), atom_table.atom_count);
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("atom " + std::to_string(i + 1));
            expect_near(position(static_cast<int32_t>(i + 1)), want[i], tolerance);
        }
    }
};

}  // namespace gittron::view_testing

// Turn of points about a unit axis through a centre, in the renderer's own buffer (the
// view block's rotation words belong to the view commands and the rotation mode).
#pragma once

#include <cmath>

namespace gittron {

struct Rotation {
    float m[3][3];
    Rotation(const float u[3], float a) {
        const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
        m[0][0] = t * u[0] * u[0] + c;        m[0][1] = t * u[0] * u[1] - s * u[2]; m[0][2] = t * u[0] * u[2] + s * u[1];
        m[1][0] = t * u[0] * u[1] + s * u[2]; m[1][1] = t * u[1] * u[1] + c;        m[1][2] = t * u[1] * u[2] - s * u[0];
        m[2][0] = t * u[0] * u[2] - s * u[1]; m[2][1] = t * u[1] * u[2] + s * u[0]; m[2][2] = t * u[2] * u[2] + c;
    }
    // p := c + R (p - c).
    void apply(const float c[3], float p[3]) const {
        const float v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        for (int i = 0; i < 3; ++i) p[i] = c[i] + m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    }
    // A direction: v := R v.
    void turn(float v[3]) const {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        apply(zero, v);
    }
};

}  // namespace gittron

// Projected geometry of one stick between two balls (BINKR): visible part, end radii,
// end ellipses, outline corners with and without the hiding margin, and the side code
// that tells whether a point lies inside the outline.
#pragma once

#include <cstdint>
#include <memory>

#include "common/fixed_array.hpp"

namespace gittron {

struct DrawingContext;

struct StickPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline constexpr int kStickPoints = 16;

struct StickGeometry {
    // ---- inputs, set by the caller ------------------------------------------------------
    float stick_radius = 0.0f;        // near-end radius (perspective applied)
    float taper_parameter = 1.0f;     // |value| sets the narrowing, sign the visible-part rule
    float taper_ratio = 1.0f;         // ratio of the perspective divisors of the two ends
    float radius_correction = 0.0f;   // subtracted from the far ball's radius
    float hiding_margin = 0.0f;
    int32_t clip_override = 0;        // <0: near corners, >0: far corners at clip_abscissa
    float clip_abscissa = 0.0f;
    float plain_stick_radius = 0.0f;  // stick radius before perspective (light frame)
    int32_t hiding_mode = 0;          // stick hiding mode of the picture
    FixedArray2<float, 3, 3> light_tilt{};  // the ball's tilted light matrix (mode -3 only)
    // ---- outputs -------------------------------------------------------------------------
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;
    float projected_length = 0.0f, length = 0.0f;
    float far_radius = 0.0f, far_half_axis = 0.0f;
    float near_radius = 0.0f, near_half_axis = 0.0f;
    float half_angle = 0.0f;
    int32_t hidden_code = 0;
    int32_t thin_end_code = 0;
    int32_t end_code = 0;
    float near_cap_angle = 0.0f;
    float entry_circle = 0.0f;
    int32_t side_code = 0;
    FixedArray<StickPoint, kStickPoints> point{};
};

// The outlines and cores BINKR made last, kept by the values they were made from: a cache,
// what it gives back is all that making them afresh writes. One per drawing context.
inline constexpr int kRecentOutlineEntries = 1024;

class RecentOutlines {
public:
    // Tables of `entries` outlines and cores each: more entries keep more hits.
    explicit RecentOutlines(int entries = kRecentOutlineEntries);
    ~RecentOutlines();
    RecentOutlines(const RecentOutlines&) = delete;
    RecentOutlines& operator=(const RecentOutlines&) = delete;
    struct Tables;
    Tables& tables() { return *tables_; }

private:
    std::unique_ptr<Tables> tables_;
};

// mode 0 / 1: outline in the view frame (1: only corners 9-12 turned, far corners on the
// far ball); -1: entry point and circle only; -2: light-frame rectangle of another stick;
// -3: light-frame rectangle of a stick of the current atom. p is the nearer atom.
// Into the context's stick words; outlines and cores made recently from the same values are
// taken from the context's tables.
void BINKR(DrawingContext& cx, int mode, int32_t p, int32_t q);
// The same into g instead of the stick words, always made afresh (mode -3 also reads the
// tilted light matrix); threads call it.
void BINKR(StickGeometry& g, int mode, int32_t p, int32_t q);

// Side code of the point (px, py) against the outline corners 9-12 of stick_geometry.
int32_t stick_side_code(const StickGeometry& g, float px, float py);

}  // namespace gittron

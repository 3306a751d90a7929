#include "render/hiding/occluder_candidate_grid.hpp"

#include <algorithm>
#include <cmath>

#include "common/blocks.hpp"
#include "render/hiding/candidate_prefetch.hpp"
#include "render/stick/stick_bond_grid.hpp"

namespace gittron {

namespace {

// floor(v) clamped to 0 .. n - 1 (n at most 4096), without the rounding call: below 1 it is
// 0, from n - 1 on n - 1, and in between the truncation.
inline int32_t clamped_floor(float v, int32_t n) {
    if (!(v >= 1.0f)) return 0;
    if (v >= static_cast<float>(n - 1)) return n - 1;
    return static_cast<int32_t>(v);
}

}  // namespace

OccluderCandidateGrid::Layout OccluderCandidateGrid::layout(const float* x, const float* y, const float* radius,
                                                            const int32_t* colour, int32_t count, bool skip_cell_corners,
                                                            const int32_t* element, const float* z,
                                                            int32_t* cell_at) {
    Layout g;
    float lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
    g.depths = z != nullptr;
    for (int32_t i = 1; i <= count; ++i) {
        if (colour[i - 1] < 0) continue;
        if (skip_cell_corners && (element[i - 1] == 1 || element[i - 1] == -1)) continue;
        if (!std::isfinite(x[i - 1]) || !std::isfinite(y[i - 1])) continue;
        if (cell_at != nullptr) cell_at[static_cast<size_t>(i) - 1] = 0;
        if (g.depths && !std::isfinite(z[i - 1])) g.depths = false;
        if (g.used == 0) {
            lo_x = hi_x = x[i - 1];
            lo_y = hi_y = y[i - 1];
        } else {
            lo_x = std::min(lo_x, x[i - 1]);
            hi_x = std::max(hi_x, x[i - 1]);
            lo_y = std::min(lo_y, y[i - 1]);
            hi_y = std::max(hi_y, y[i - 1]);
        }
        g.largest_radius = std::max(g.largest_radius, std::fabs(radius[i - 1]));
        ++g.used;
    }
    if (g.used == 0) return g;
    // About two atoms per cell, cells no smaller than the largest ball.
    const double area = std::max(1.0e-6, static_cast<double>(hi_x - lo_x) * static_cast<double>(hi_y - lo_y));
    double cell = std::sqrt(area * 2.0 / g.used);
    cell = std::max(cell, static_cast<double>(g.largest_radius));
    cell = std::max(cell, 1.0e-3);
    // At most 4096 cells a side: larger cells rather than atoms outside the grid.
    cell = std::max(cell, static_cast<double>(hi_x - lo_x) / 4000.0);
    cell = std::max(cell, static_cast<double>(hi_y - lo_y) / 4000.0);
    g.cell = static_cast<float>(cell);
    g.x0 = lo_x;
    g.y0 = lo_y;
    g.nx = std::min<int32_t>(4096, static_cast<int32_t>((hi_x - lo_x) / cell) + 1);
    g.ny = std::min<int32_t>(4096, static_cast<int32_t>((hi_y - lo_y) / cell) + 1);
    return g;
}

void OccluderCandidateGrid::reserve(const float* x, const float* y, const float* radius, const int32_t* colour,
                                    int32_t count, bool skip_cell_corners, const int32_t* element) {
    const Layout g = layout(x, y, radius, colour, count, skip_cell_corners, element, nullptr, nullptr);
    const size_t cells = static_cast<size_t>(g.nx) * static_cast<size_t>(g.ny);
    atom_cell_.reserve(static_cast<size_t>(std::max(count, 0)));
    start_.reserve(cells + 1);
    points_.reserve(static_cast<size_t>(g.used));
    cell_box_.reserve(cells);
}

void OccluderCandidateGrid::build(const float* x, const float* y, const float* radius, const int32_t* colour,
                                  int32_t count, bool skip_cell_corners, const int32_t* element, const float* z) {
    valid_ = true;
    count_ = count;
    start_.clear();
    points_.clear();
    depths_ = false;
    // Per atom (0-based) its cell once known; -1 for an atom the grid leaves out.
    std::vector<int32_t>& cell_at = atom_cell_;
    cell_at.assign(static_cast<size_t>(std::max(count, 0)), -1);
    const Layout g = layout(x, y, radius, colour, count, skip_cell_corners, element, z, cell_at.data());
    largest_radius_ = g.largest_radius;
    const bool depths = g.depths;
    const int32_t used = g.used;
    if (used == 0) {
        nx_ = ny_ = 0;
        return;
    }
    cell_ = g.cell;
    x0_ = g.x0;
    y0_ = g.y0;
    nx_ = g.nx;
    ny_ = g.ny;
    const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(ny_);
    start_.assign(cells + 1, 0);
    for (int32_t i = 1; i <= count; ++i) {
        int32_t& c = cell_at[static_cast<size_t>(i) - 1];
        if (c < 0) continue;
        const int32_t cx = std::clamp(static_cast<int32_t>((x[i - 1] - x0_) / cell_), 0, nx_ - 1);
        const int32_t cy = std::clamp(static_cast<int32_t>((y[i - 1] - y0_) / cell_), 0, ny_ - 1);
        c = cy * nx_ + cx;  // below 4096 * 4096
        ++start_[static_cast<size_t>(c)];
    }
    // Each cell's count, then the running sums (where each cell ends), then the atoms from
    // the last back, each put just before the end of its cell: every entry is left at the
    // start of its cell, the atoms of a cell in table order, without a list of places.
    for (size_t c = 1; c < cells; ++c) start_[c] += start_[c - 1];
    start_[cells] = used;
    points_.assign(static_cast<size_t>(used), Point{});
    for (int32_t i = count; i >= 1; --i) {
        const int32_t c = cell_at[static_cast<size_t>(i) - 1];
        if (c < 0) continue;
        points_[static_cast<size_t>(--start_[static_cast<size_t>(c)])] = Point{x[i - 1], y[i - 1], 0.0f, i};
    }
    if (depths) {
        // Each cell by depth, ties in table order: an insertion sort, stable, on the few
        // atoms of a cell.
        Point* const a = points_.data();
        for (size_t c = 0; c < cells; ++c) {
            const int32_t first = start_[c], last = start_[c + 1];
            for (int32_t k = first + 1; k < last; ++k) {
                const Point p = a[k];
                const float zi = z[p.atom - 1];
                int32_t j = k;
                for (; j > first && zi < z[a[j - 1].atom - 1]; --j) a[j] = a[j - 1];
                a[j] = p;
            }
        }
        for (Point& p : points_) p.z = z[p.atom - 1];
        depths_ = true;
    }
    cell_box_.assign(cells, Cell{0.0f, 0.0f, 0.0f, 0.0f, 0, 0});
    for (size_t c = 0; c < cells; ++c) {
        Cell& box = cell_box_[c];
        box.first = start_[c];
        box.last = start_[c + 1];
        for (int32_t k = start_[c]; k < start_[c + 1]; ++k) {
            const float ax = points_[static_cast<size_t>(k)].x, ay = points_[static_cast<size_t>(k)].y;
            if (k == start_[c]) {
                box.lo_x = box.hi_x = ax;
                box.lo_y = box.hi_y = ay;
            } else {
                box.lo_x = std::min(box.lo_x, ax), box.hi_x = std::max(box.hi_x, ax);
                box.lo_y = std::min(box.lo_y, ay), box.hi_y = std::max(box.hi_y, ay);
            }
        }
    }
}

void OccluderCandidateGrid::candidates(float px, float py, float h, std::vector<int32_t>& out,
                                       GridScratch& scratch) const {
    gather(px, py, h, Window{}, out, scratch);
}

void OccluderCandidateGrid::candidates_near(float px, float py, float h, std::vector<int32_t>& out,
                                            GridScratch& scratch) const {
    gather(px, py, h, Window{true, false, 0.0f, 0.0f}, out, scratch);
}

void OccluderCandidateGrid::candidates_in_front(float px, float py, float h, float z, float depth_limit,
                                                std::vector<int32_t>& out, GridScratch& scratch) const {
    gather(px, py, h, Window{true, depths_, z, depth_limit}, out, scratch);
}

void OccluderCandidateGrid::gather(float px, float py, float h, const Window& w, std::vector<int32_t>& out,
                                   GridScratch& scratch) const {
    out.clear();
    if (nx_ == 0 || !std::isfinite(px) || !std::isfinite(py) || !std::isfinite(h)) return;
    // A band of one part in 10^4 (and at least 1e-4) covers the rounding of the callers'
    // own box test.
    const float band = std::max(1.0e-4f, 1.0e-4f * (std::fabs(px) + std::fabs(py) + h));
    gather_box(px - h - band, px + h + band, py - h - band, py + h + band, w, out, scratch);
}

void OccluderCandidateGrid::candidates_in_box(float lo_x, float hi_x, float lo_y, float hi_y,
                                              std::vector<int32_t>& out, GridScratch& scratch) const {
    out.clear();
    if (nx_ == 0 || !std::isfinite(lo_x) || !std::isfinite(hi_x) || !std::isfinite(lo_y) || !std::isfinite(hi_y))
        return;
    const float band =
        std::max(1.0e-4f, 1.0e-4f * (std::fabs(lo_x) + std::fabs(hi_x) + std::fabs(lo_y) + std::fabs(hi_y)));
    gather_box(lo_x - band, hi_x + band, lo_y - band, hi_y + band, Window{true, false, 0.0f, 0.0f}, out, scratch);
}

void OccluderCandidateGrid::candidates_in_box_unordered(float lo_x, float hi_x, float lo_y, float hi_y,
                                                        std::vector<int32_t>& out) const {
    out.clear();
    if (nx_ == 0 || !std::isfinite(lo_x) || !std::isfinite(hi_x) || !std::isfinite(lo_y) || !std::isfinite(hi_y))
        return;
    const float band =
        std::max(1.0e-4f, 1.0e-4f * (std::fabs(lo_x) + std::fabs(hi_x) + std::fabs(lo_y) + std::fabs(hi_y)));
    gather_square(lo_x - band, hi_x + band, lo_y - band, hi_y + band, out);
}

bool OccluderCandidateGrid::gather_square(float lo_x, float hi_x, float lo_y, float hi_y,
                                          std::vector<int32_t>& out) const {
    if (hi_x < x0_ || hi_y < y0_ || lo_x > x0_ + cell_ * static_cast<float>(nx_) + cell_ ||
        lo_y > y0_ + cell_ * static_cast<float>(ny_) + cell_) {
        // Entirely outside: only the clamped border cells could hold anything, and they
        // are farther than h; nothing to visit.
        return false;
    }
    const int32_t cx0 = clamped_floor((lo_x - x0_) / cell_, nx_);
    const int32_t cx1 = clamped_floor((hi_x - x0_) / cell_, nx_);
    const int32_t cy0 = clamped_floor((lo_y - y0_) / cell_, ny_);
    const int32_t cy1 = clamped_floor((hi_y - y0_) / cell_, ny_);
    // The cells of one row are one run of the atoms: each atom of the run is taken when it
    // lies in the square, which is what a cell by cell walk takes (whole cells, no atom of a
    // cell wholly outside, the atoms within of a cell across an edge).
    append_row_runs(
        start_.data(), static_cast<size_t>(nx_), cx0, cx1, cy0, cy1, points_.data(),
        [](const Point& p) { return p.atom; },
        [&](const Point& p) { return !((p.x < lo_x) | (p.x > hi_x) | (p.y < lo_y) | (p.y > hi_y)); }, out);
    return true;
}

void OccluderCandidateGrid::gather_box(float lo_x, float hi_x, float lo_y, float hi_y, const Window& w,
                                       std::vector<int32_t>& out, GridScratch& scratch) const {
    const bool square = w.square;
    if (square && !w.depth) {
        if (!gather_square(lo_x, hi_x, lo_y, hi_y, out)) return;
    } else {
        if (hi_x < x0_ || hi_y < y0_ || lo_x > x0_ + cell_ * static_cast<float>(nx_) + cell_ ||
            lo_y > y0_ + cell_ * static_cast<float>(ny_) + cell_) {
            // Entirely outside: only the clamped border cells could hold anything, and they
            // are farther than h; nothing to visit.
            return;
        }
        const int32_t cx0 = clamped_floor((lo_x - x0_) / cell_, nx_);
        const int32_t cx1 = clamped_floor((hi_x - x0_) / cell_, nx_);
        const int32_t cy0 = clamped_floor((lo_y - y0_) / cell_, ny_);
        const int32_t cy1 = clamped_floor((hi_y - y0_) / cell_, ny_);
        for (int32_t cy = cy0; cy <= cy1; ++cy) {
            for (int32_t cx = cx0; cx <= cx1; ++cx) {
                const Cell& box = cell_box_[static_cast<size_t>(cy) * static_cast<size_t>(nx_) + static_cast<size_t>(cx)];
                int32_t first = box.first, last = box.last;
                if (!square) {
                    for (int32_t k = first; k < last; ++k) out.push_back(points_[static_cast<size_t>(k)].atom);
                    continue;
                }
                // A cell whose atoms all lie in the square is taken whole, one wholly outside
                // skipped; only the cells across its edge are sorted atom by atom.
                if (first == last || box.hi_x < lo_x || box.lo_x > hi_x || box.hi_y < lo_y || box.lo_y > hi_y) continue;
                const bool whole = box.lo_x >= lo_x && box.hi_x <= hi_x && box.lo_y >= lo_y && box.hi_y <= hi_y;
                const Point* const points = points_.data();
                if (w.depth) {
                    // The cell by depth: from the first atom in front of z while within the limit
                    // (z_j - z grows with z_j).
                    first = static_cast<int32_t>(
                        std::upper_bound(points + first, points + last, w.z,
                                         [](float v, const Point& p) { return v < p.z; }) -
                        points);
                    int32_t end = first;
                    while (end < last && points[end].z - w.z <= w.limit) ++end;
                    last = end;
                }
                if (first >= last) continue;
                // Room for the whole run; each atom written and kept or not without a branch.
                const size_t before = out.size();
                out.resize(before + static_cast<size_t>(last - first));
                int32_t* const list = out.data() + before;
                int32_t* kept = list;
                for (int32_t k = first; k < last; ++k) {
                    const Point& p = points[k];
                    *kept = p.atom;
                    kept += (whole | !((p.x < lo_x) | (p.x > hi_x) | (p.y < lo_y) | (p.y > hi_y))) ? 1 : 0;
                }
                out.resize(before + static_cast<size_t>(kept - list));
            }
        }
    }
    if (out.size() * 8 < points_.size()) {
        sort_candidates(out);
        return;
    }
    // A large square (the reach of labels beside the balls): table order by marks, in
    // linear time rather than by sorting.
    std::vector<char>& marks = scratch.marks;
    marks.assign(static_cast<size_t>(count_) + 1, 0);
    for (const int32_t i : out) marks[static_cast<size_t>(i)] = 1;
    out.clear();
    for (int32_t i = 1; i <= count_; ++i)
        if (marks[static_cast<size_t>(i)] != 0) out.push_back(i);
}

namespace {
// The candidate grids of the view frame and of the light frame.
struct OccluderCandidateGrids {
    OccluderCandidateGrid view, light;
};
GITTRON_BLOCK(OccluderCandidateGrids, occluder_candidate_grids);
}  // namespace

OccluderCandidateGrid& view_grid() { return occluder_candidate_grids.view; }
OccluderCandidateGrid& light_grid() { return occluder_candidate_grids.light; }
void invalidate_picture_grids() {
    forget_gathered_candidates();
    occluder_candidate_grids.view.invalidate();
    occluder_candidate_grids.light.invalidate();
    invalidate_bond_grid();
}

}  // namespace gittron
